# BENCH_N new Hash sprites every tick.
def tick args
  n = BENCH_N
  sprites = args.outputs.sprites
  i = 0
  while i < n
    sprites << { x: (i * 7) % 1264, y: (i * 13) % 704, w: 16, h: 16, path: "sprites/dot.png" }
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
