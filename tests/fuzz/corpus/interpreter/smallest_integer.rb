a = -9223372036854775808
b = (-2)**63
c = -9223372036854775807 - 1
[[a, b], [a, c], [b, c]].map { |x, y| [x == y, x.eql?(y), [x].include?(y), { x => 1 }[y], x.hash == y.hash] }
[a.to_s, a.inspect, a.abs, -a, a / -1, a.divmod(-1), a.pow(2), a * 2, a - 1] rescue $!
