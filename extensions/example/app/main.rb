# Loads native/linux-amd64/hello_native.so (README.txt tells how to build it)
# and shows what its C function answers.
def tick args
  if args.tick_count == 0
    $velk.ffi_misc.velk_dlopen("hello_native")
    if FFI.const_defined?(:HelloNative)
      args.state.text = FFI::HelloNative.repeat("hello ", 3)
    else
      args.state.text = "native/linux-amd64/hello_native.so is missing: build it first (README.txt)"
    end
    puts args.state.text
  end
  args.outputs.labels << { x: 640, y: 360, text: args.state.text, alignment_enum: 1 }
end
