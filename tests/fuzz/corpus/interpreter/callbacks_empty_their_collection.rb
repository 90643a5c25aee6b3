# Callbacks of C methods (eql?, hash, <=>, ==, ===, to_s, to_ary and the
# block) that empty or replace the collection being walked and collect.
$a = (0..5).map { |i| "element #{i} " * 4 }
$h = { a: "x" * 40, b: "y" * 40, c: "z" * 40 }
class Wiper
  attr_reader :id
  def initialize(id) = @id = id
  def wipe; $a.clear; $h.clear; GC.start; end
  def eql?(o) = (wipe; o.is_a?(Wiper) && o.id == id)
  def hash = (wipe; id.hash)
  def ==(o) = (wipe; o.is_a?(Wiper) && o.id == id)
  def <=>(o) = (wipe; 1)
  def ===(o) = (wipe; false)
  def to_s = (wipe; "w#{id}")
  def to_ary = (wipe; [id])
end
r = []
r << $a.group_by { Wiper.new(rand(9)) }
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.max_by { |x| Wiper.new(x.size) }
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.uniq! { Wiper.new(1) }
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.sort_by { |x| Wiper.new(-x.size) }
$a = (0..5).map { |i| Wiper.new(i % 3) }
r << [$a.max, $a.min, $a.minmax, $a.sort, $a.uniq, $a.include?(Wiper.new(9)), $a.hash, $a.count(Wiper.new(1))]
$a = (0..5).map { |i| Wiper.new(i) }
r << ($a == (0..5).map { |i| Wiper.new(i) }) << $a.eql?([Wiper.new(0)])
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.flat_map { |x| Wiper.new(x.size) } << $a.join(Wiper.new(2).to_s)
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.take_while { |x| $a.clear; GC.start; true } << $a.any?(Wiper.new(3))
$a = (0..5).map { |i| "element #{i} " * 4 }
r << $a.zip($a) { |row| $a.replace(["other " * 9]); GC.start } << $a.each_slice(2).map { |s| $a.clear; s }
r << $h.map { |k, v| $h.delete(:b); GC.start; v } << $h.count { |k, v| $h.clear; true }
$h = { a: "x" * 40, b: "y" * 40, c: "z" * 40 }
r << $h.sort_by { |k, v| Wiper.new(v.size) } << $h.min_by { |k, v| $h.delete(:c); v } << $h.sum([]) { |k, v| GC.start; [v] }
r << Struct.new(:p, :q).new("p" * 40, "q" * 40).to_h { |k, v| [Wiper.new(k.size), v] }
r << { Wiper.new(1) => "v" * 40 }.dig(Wiper.new(1)) << { a: { b: 1 } }.dig(:a, Wiper.new(2))
r << [3, 1, 2].sort { |x, y| $a.clear; GC.start; x <=> y } << (1..9).map { |i| GC.start; "#{i}" * 30 }
begin; [1, 2].each { |x| GC.start; raise "out" }; rescue => e; r << e; end
r << [1, 2, 3].each { |x| GC.start; break x }
r.inspect
