GC.generational_mode = true
live = {}
lost = 0
12.times do |round|
  fresh = {}
  20.times { |i| fresh[i] = "r#{round}-#{i}" }
  live.replace(fresh)
  fresh = nil
  live.transform_keys! { |k| k + 100 }
  50.times { |i| "garbage #{i}" }
  lost += 1 unless live.values.each_with_index.all? { |t, i| t == "r#{round}-#{i}" }
end
GC.generational_mode = false
list = []
10.times do |round|
  list.clear
  list.concat((0...20).map { |i| "q#{round}#{i}" })
  50.times { |i| [i] }
  GC.start if round % 5 == 0
end
pool = []
5.times { pool.clear; 100.times { |j| pool << { x: j } } }
[lost, list.size, pool.size, ObjectSpace.count_objects[:TOTAL] > 0]
