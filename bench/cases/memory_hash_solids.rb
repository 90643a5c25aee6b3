# BENCH_N new Hash solids pushed into args.outputs every tick, for BENCH_TICKS ticks.
def tick args
  n = BENCH_N
  solids = args.outputs.solids
  i = 0
  while i < n
    solids << { x: (i * 7) % 1264, y: (i * 13) % 704, w: 4, h: 4, r: i % 255, g: 80, b: 160 }
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
