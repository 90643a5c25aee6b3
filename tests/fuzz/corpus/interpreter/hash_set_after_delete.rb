h = {}
17.times { |i| h[i] = i }
h.delete(0)
h[:new] = 1
h[10] = -1
[h.keys.count(10), h.size, h[10]]
s = {}
40.times { |i| s["k#{i}"] = i }
s.delete_if { |k, v| v % 3 == 0 }
s.reject! { |k, v| v == 1 }
3.times { s.shift }
20.times { |i| s["k#{i}"] = -i }
s.rehash
[s.size, s.keys.uniq.size, s.to_a]
