# BENCH_N persistent attr_sprite objects, pushed every tick.
class BenchSprite
  attr_sprite

  def initialize(i)
    @x = (i * 7) % 1264
    @y = (i * 13) % 704
    @w = 16
    @h = 16
    @path = "sprites/dot.png"
  end
end

def tick args
  $bench_sprites ||= Array.new(BENCH_N) { |i| BenchSprite.new(i) }
  sprites = args.outputs.sprites
  list = $bench_sprites
  i = 0
  n = list.length
  while i < n
    sprites << list[i]
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
