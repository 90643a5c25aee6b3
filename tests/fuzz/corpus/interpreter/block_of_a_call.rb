def drop(&b)
  b = nil
  GC.start
  yield
end
kept = nil
def keep(&b) = b
r = (1..20).map { |i| drop { "v#{i}" } }
kept = keep { |x| x * 2 }
GC.start
list = [1, 2, 3]
blk = proc { |x| x + 1 }
[r.size, kept.call(4), 1000.times.map { list.each(&blk) }.size]
