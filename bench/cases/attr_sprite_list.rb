# BENCH_N persistent attr_sprite objects, pushed every tick as one Array.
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
  args.outputs.sprites << $bench_sprites
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
