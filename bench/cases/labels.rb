# BENCH_N new Hash labels every tick.
def tick args
  n = BENCH_N
  labels = args.outputs.labels
  i = 0
  while i < n
    labels << { x: (i * 7) % 1200, y: (i * 13) % 700, text: "Lumenforge", r: i % 256 }
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
