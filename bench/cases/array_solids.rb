# BENCH_N new Array solids every tick.
def tick args
  n = BENCH_N
  solids = args.outputs.solids
  i = 0
  while i < n
    solids << [(i * 7) % 1264, (i * 13) % 704, 16, 16, i % 256, 128, 64]
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
