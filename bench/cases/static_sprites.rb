# BENCH_N Hash sprites pushed once into static_sprites, drawn every tick.
def tick args
  if Kernel.tick_count == 0
    sprites = args.outputs.static_sprites
    BENCH_N.times do |i|
      sprites << { x: (i * 7) % 1264, y: (i * 13) % 704, w: 16, h: 16, path: "sprites/dot.png" }
    end
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
