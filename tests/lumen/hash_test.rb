class HashTestPoint
  def initialize x, y
    @x = x
    @y = y
  end

  def to_hash
    { x: @x, y: @y }
  end
end

def test_hash_include args, assert
  [
    [{ a: 1 }, "a", true],
    [{ a: 1 }, "=>1", true],
    [{ a: 1 }, "zzz", false],
    [{ a: 1 }, :a, true],
    [{ a: 1 }, :b, false],
    [{ a: :ready }, :ready, true],
    [{ a: 12 }, 12, true],
  ].each do |hash, arg, expected|
    assert.equal!(hash.include?(arg), expected, "#{hash}.include?(#{arg.inspect})")
  end
end

def test_hash_rect_edges args, assert
  rect = { x: 10, y: 20, w: 100, h: 50, s: :small, id: 7 }
  [
    [rect.left, 10],
    [rect.right, 110],
    [rect.bottom, 20],
    [rect.top, 70],
    [rect.s, :small],
    [rect.id, 7],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  assert.true!(rect.rect.equal?(rect))
  assert.true!(rect.serialize.equal?(rect))
end

def test_hash_anchor_rect args, assert
  rect = { x: 10, y: 20, w: 100, h: 50 }
  [
    [0.5, 0.5, -40, -5],
    [0, 1, 10, -30],
    [1, 0, -90, 20],
  ].each do |ax, ay, x, y|
    anchored = rect.anchor_rect(ax, ay)
    assert.equal!([anchored[:x], anchored[:y], anchored[:w]], [x, y, 100], "anchor #{ax}, #{ay}")
  end
  assert.equal!(rect[:x], 10)
end

def test_hash_associate args, assert
  hash = { a: 1 }
  assert.equal!(hash.associate(b: 2), { a: 1, b: 2 })
  copy = hash.associate
  assert.equal!(copy, { a: 1 })
  assert.false!(copy.equal?(hash))
  assert.equal!(hash.associate(a: 5) { |h| h[:a] * 2 }, 10)
  assert.equal!(hash, { a: 1 })
end

def test_object_associate_without_argument args, assert
  point = HashTestPoint.new(1, 2)
  assert.equal!(point.associate, { x: 1, y: 2 })
  assert.equal!(point.associate(y: 5), { x: 1, y: 5 })
end

def test_hash_pretty_format args, assert
  hash = { a: 1, "b" => :c, d: nil, e: { f: 2, g: "h" } }
  expected = "{\n" \
             "  :a => 1,\n" \
             "    \"b\" => :c,\n" \
             "    :d => nil,\n" \
             "    :e => {\n" \
             "          :f => 2,\n" \
             "            :g => \"h\"\n" \
             "        }\n" \
             "}"
  assert.equal!(hash.pretty_format, expected)
  assert.equal!({ a: 1 }.pretty_format("."), "{\n..:a => 1\n}")
end

def test_hash_pretty_format_cyclic args, assert
  hash = { a: 1 }
  hash[:me] = hash
  text = Hash.pretty_format(hash)
  assert.true!(text.include?(":me => {...}"), text)
  # Shared but not cyclic: written out both times.
  inner = { z: 1 }
  text = { p: inner, q: inner }.pretty_format
  assert.equal!(text.split(":z => 1").length, 3, text)
end
