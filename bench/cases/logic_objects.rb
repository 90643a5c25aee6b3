# The game logic alone, on objects: BENCH_N entities with attr_accessor
# x, y, dx, dy, each moved and bounced off 1280x720 every tick, nothing
# drawn. The same file runs as a game (bench/run.sh logic_objects N) and in
# a bare interpreter, ours or CRuby (bench/logic.sh: `mruby FILE N TICKS`,
# prints the median milliseconds of a tick).
class LogicEntity
  attr_accessor :x, :y, :dx, :dy

  def initialize(i)
    @x = (i * 7) % 1280
    @y = (i * 13) % 720
    @dx = (i % 7) - 3 + 0.5
    @dy = (i % 5) - 2 + 0.5
  end
end

def logic_entities(n)
  Array.new(n) { |i| LogicEntity.new(i) }
end

def logic_step(entities)
  entities.each do |e|
    e.x += e.dx
    e.y += e.dy
    e.dx = -e.dx if e.x < 0 || e.x > 1280
    e.dy = -e.dy if e.y < 0 || e.y > 720
  end
end

if Object.const_defined?(:BENCH_TICKS)
  def tick(args)
    $logic_entities ||= logic_entities(BENCH_N)
    logic_step($logic_entities)
    args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
  end
else
  entities = logic_entities((ARGV[0] || 20_000).to_i)
  times = Array.new((ARGV[1] || 100).to_i) do
    started = Time.now
    logic_step(entities)
    (Time.now - started) * 1000
  end
  puts format('%.3f', times.sort[times.length / 2])
end
