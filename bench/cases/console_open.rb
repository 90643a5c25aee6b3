# The console open over N log lines: the runtime's tick is the console's own
# tick (input and its drawing into outputs.reserved), the walk draws it.
def tick args
  if Kernel.tick_count == 0
    BENCH_N.times { |i| $console.add_text "log line #{i}: some text of an ordinary length for a log line" }
    $console.show
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
