# BENCH_N persistent Hash sprites, pushed every tick as one Array: the same
# sprites as attr_sprite_list, as Hashes.
def tick args
  $bench_sprites ||= Array.new(BENCH_N) do |i|
    { x: (i * 7) % 1264, y: (i * 13) % 704, w: 16, h: 16, path: "sprites/dot.png" }
  end
  args.outputs.sprites << $bench_sprites
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
