# Sorting and unshift as a game does them, run by bench/sorting.sh in a bare
# interpreter (ours, and CRuby for reference). Prints one line per case:
# its name and the median of REPS runs in milliseconds. Every run works on
# the same data (a fixed pseudo-random sequence, the same in both
# interpreters); copies are made outside the timed part.
#
#   ruby bench/sorting.rb [REPS]

REPS = (ARGV[0] || 7).to_i

# A linear congruential sequence: the same numbers in every interpreter.
$seed = 12_345
def next_random(limit)
  $seed = ($seed * 1_103_515_245 + 12_345) % 2_147_483_648
  $seed % limit
end

def now_ms
  Time.now.to_f * 1000.0
end

# Median milliseconds of REPS runs of the block; prepare (untimed) makes
# each run's input.
def measure(name, reps = REPS, prepare = nil)
  times = []
  reps.times do
    input = prepare ? prepare.call : nil
    start = now_ms
    yield input
    times << now_ms - start
  end
  times.sort!
  puts format("%-22s %.3f", name, times[times.size / 2])
end

sprites = Array.new(2_000) do
  { x: next_random(1280), y: next_random(720), w: 32, h: 32, path: "sprites/dot.png", z: next_random(8) }
end
integers = Array.new(20_000) { next_random(1_000_000) }
floats = integers.map { |i| i / 7.0 }
strings = integers.map { |i| "sprite_#{i}" }

measure("sprites sort_by -y") { sprites.sort_by { |s| -s[:y] } }
measure("sprites sort block z") { sprites.sort { |a, b| a[:z] <=> b[:z] } }
measure("integers sort") { integers.sort }
measure("integers sort_by") { integers.sort_by { |i| -i } }
measure("integers sort block") { integers.sort { |a, b| b <=> a } }
measure("integers max_by") { integers.max_by { |i| -i } }
measure("integers min_by") { integers.min_by { |i| -i } }
measure("floats sort") { floats.sort }
measure("strings sort") { strings.sort }
measure("integers sort!", REPS, -> { integers.dup }) { |copy| copy.sort! }
[20_000, 80_000].each do |count|
  measure("unshift #{count}") do
    list = []
    i = 0
    while i < count
      list.unshift(i)
      i += 1
    end
  end
end
