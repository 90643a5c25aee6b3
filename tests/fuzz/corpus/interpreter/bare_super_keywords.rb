class Base
  def initialize(x:, y: 0)
    @x = x; @y = y
  end
  def call(p, q: 1) = [p, q]
  def both(a, b = 1, q: 1, **rest) = [a, b, q, rest]
  def pairs(**kw) = kw
  def give(q: 1) = yield(q)
end
class Child < Base
  def initialize(x: 1, y: 5)
    super
  end
  def call(p, q: 2)
    q += 1 if p == 0
    super
  end
  def both(a, b = 2, q: 2, **rest)
    return [1].map { q = 8; super }.first if a == 0
    return super(a) if a == 1
    super
  end
  def pairs(a: 1, **kw)
    kw[:a] = 9
    super
  end
  def give(q: 2)
    super
  end
end
c = Child.new
[c.call(5), c.call(5, q: 7), c.call(0), Child.new(y: 9), c.both(5, 6, q: 3, z: 4), c.both(0, z: 1), c.both(1, q: 9),
 c.pairs(b: 2), c.give { |v| v * 10 }, c.give(q: 4) { |v| v }]
