P = Struct.new(:x, :y) do
  def len = Math.sqrt(x * x + y * y)
end
K = Struct.new(:a, :b, keyword_init: true)
p1 = P.new(3, 4)
[p1.len, p1.to_a, p1 == P.new(3, 4), p1.dup.tap { |d| d.x = 9 }.x, p1.x, K.new(a: 1, b: 2).to_h, P.members,
 [1, 2, 3].pack("C*"), [65, 66].pack("U*"), "AB".unpack("C*"), [1.5].pack("e").unpack1("e"), ["abc"].pack("m").unpack("m"),
 [-1].pack("q>").bytes, "\x01\x02".unpack("n"), [1, 2].pack("s<l>"), ["616263"].pack("H*")]
