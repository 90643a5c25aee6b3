# Blocks that change the Array or Hash they are called for.
a = [17, -6, 5, -6, 17]
r = [a.index { a.pop; false }, a]
b = [-6, 18, -8]
r << b.take_while { b.pop; true }
c = [18, 17, 10, 11]
c.cycle(2) { |x| r << x; c.pop }
d = [8]
d.each_slice(2) { |s| d.push(*s) if d.size < 5 }
e = [8]
r << e.collect! { |x| e << 0 if e.size < 5; -x }
f = [18, 11, 18, -5]
r << f.uniq { |x| f.clear; x % 3 } << f.map! { |x| f.pop; x * 2 }
g = [9, -5, 0, 4]
g.permutation(2) { |p| r << p; g.pop }
g = [1, 2, 3]
g.combination(2) { g.clear }
g = [1, 2, 3]
r << g.product([0]) { g.shift } << g.reverse_each { g.clear } << g.delete_if { |x| g << x if g.size < 9; true }
h = { a: 1, b: 2, c: 3 }
r << h.count { h.clear; true } << h
h = { a: 1, b: 2, c: 3 }
r << h.transform_values { |v| h.clear; v } << h.max_by { |k, v| h.delete(:a); v }
h = { a: 1, b: 2, c: 3 }
r << h.sort_by { |k, v| h.delete(:b); v } << h.each_key { h.delete(:c) } << h.transform_keys { |k| h.clear; k }
h = (1..40).to_h { |i| [i, i] }
r << h.count { |k, v| h.delete(k + 1); true } << h.any? { |k, v| h.delete(k + 2); false }
s = Class.new(Array) { def each; [30, 20, 10].each { |x| yield x }; self; end }.new([1, 2, 3])
r << s.sort_by { |x| x } << s.max_by { |x| x } << s.max(2) << s.min { |p, q| p <=> q }
r.inspect
