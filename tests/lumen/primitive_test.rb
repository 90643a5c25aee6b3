# Primitive conversions: what each form (array of each kind and length, Hash
# with its fallbacks, attr_sprite object) answers for the fields the draw
# walk reads, and how arrays are marked.

class PrimitiveTestSprite
  attr_sprite

  # Defined by a method, never assigned through the accessor.
  def x
    7
  end
end

class PrimitiveTestColor
  def r; 1; end
  def g; 2; end
  def b; 3; end
  def a; 4; end
end

class PrimitiveTestBroken
  def primitive_marker
    raise "no marker here"
  end
end

def primitive_test_error
  yield
  nil
rescue Exception => e
  e
end

def primitive_test_fields(primitive, fields)
  fields.keys.map { |name| [name, primitive.send(name)] }.to_h
end

def test_primitive_array_fields_per_kind_and_length args, assert
  [
    # solids and borders: x y w h r g b a
    [[0, 0, 10, 20].solid, { x: 0, y: 0, w: 10, h: 20, r: nil, g: nil, b: nil, a: nil }],
    [[0, 0, 10, 10, 255, 0, 0].solid, { r: 255, g: 0, b: 0, a: nil }],
    [[1, 2, 3, 4, 5, 6, 7, 8].border, { x: 1, y: 2, w: 3, h: 4, r: 5, g: 6, b: 7, a: 8 }],
    [[0, 0, nil, nil].solid, { w: 0, h: 0 }],
    [[0, 0].solid, { w: 0, h: 0, r: nil }],
    # Written for a sprite: no colour of its own as a solid.
    [[0, 0, 10, 10, "a.png"].solid, { r: 0, g: 0, b: 0, a: 255 }],
    [[0, 0, 10, 10, "a.png", 9, 9, 9].border, { r: 0, g: 0, b: 0, a: 255 }],
    # lines: x y x2 y2 r g b a
    [[1, 2, 3, 4].line, { x: 1, y: 2, x2: 3, y2: 4, r: nil, a: nil }],
    [[1, 2, 3, 4, 10, 20, 30, 40].line, { r: 10, g: 20, b: 30, a: 40 }],
    # labels: short form (3, 6, 7) has no enums, long form (4, 5, 8+) has them
    [[10, 20, "hi"].label, { x: 10, y: 20, text: "hi", size_enum: 0, alignment_enum: 0, r: nil, a: nil, font: nil }],
    [[10, 20, "hi", 2].label, { size_enum: 2, alignment_enum: nil, r: nil }],
    [[10, 20, "hi", 2, 1].label, { size_enum: 2, alignment_enum: 1, r: nil }],
    [[10, 20, "hi", 255, 0, 0].label, { size_enum: 0, alignment_enum: 0, r: 255, g: 0, b: 0, a: nil }],
    [[10, 20, "hi", 255, 0, 0, 128].label, { size_enum: 0, r: 255, a: 128 }],
    [[10, 20, "hi", 3, 2, 1, 2, 3].label, { size_enum: 3, alignment_enum: 2, r: 1, g: 2, b: 3, a: nil }],
    [[10, 20, "hi", 3, 2, 1, 2, 3, 4, "f.ttf"].label, { a: 4, font: "f.ttf" }],
    # A marked label answers w and h by position (the point's readers).
    [[10, 20, "hi"].label, { w: "hi", h: 0 }],
    # sprites: x y w h path angle a r g b tile(4) flips(2) anchors(2) source(4)
    [[0, 0, 10, 10, "p.png"].sprite, { path: "p.png", angle: nil, a: nil, r: nil, tile_w: nil, source_h: nil }],
    [[0, 0, 10, 10, "p.png", 45, 100, 1, 2, 3].sprite, { angle: 45, a: 100, r: 1, g: 2, b: 3, tile_x: nil }],
    [(0..21).to_a.sprite,
     { x: 0, y: 1, w: 2, h: 3, path: 4, angle: 5, a: 6, r: 7, g: 8, b: 9, tile_x: 10, tile_y: 11, tile_w: 12,
       tile_h: 13, flip_horizontally: 14, flip_vertically: 15, angle_anchor_x: 16, angle_anchor_y: 17,
       source_x: 18, source_y: 19, source_w: 20, source_h: 21 }],
  ].each_with_index do |(primitive, fields), i|
    assert.equal!(primitive_test_fields(primitive, fields), fields, "case #{i}: #{primitive}")
  end
end

def test_primitive_hash_fields_and_fallbacks args, assert
  [
    [{ x: 1, y: 2, w: 3, h: 4, r: 5, g: 6, b: 7, a: 8 }, { x: 1, y: 2, w: 3, h: 4, r: 5, g: 6, b: 7, a: 8 }],
    [{ rect: [1, 2, 3, 4] }, { x: 1, y: 2, w: 3, h: 4 }],
    [{ rect: { x: 5, y: 6, w: 7, h: 8 }, x: 9 }, { x: 9, y: 6, w: 7, h: 8 }],
    [{ point: [1, 2], w: 3 }, { x: 1, y: 2, w: 3, h: nil }],
    [{ point: { x: 7, y: 8 } }, { x: 7, y: 8 }],
    [{ rgb: [10, 20, 30] }, { r: 10, g: 20, b: 30, a: nil }],
    [{ rgba: [1, 2, 3, 4] }, { r: 1, a: 4 }],
    # A present 0 wins; :rgb is asked before :rgba.
    [{ r: 0, rgb: [9, 9, 9] }, { r: 0, g: 9 }],
    [{ rgb: [1, 1, 1], rgba: [2, 2, 2, 2] }, { r: 1, a: nil }],
    # A marked primitive or any object with colour readers serves as colour.
    [{ rgb: [0, 0, 0, 0, 50, 60, 70, 80].solid }, { r: 50, g: 60, b: 70, a: 80 }],
    [{ rgba: PrimitiveTestColor.new }, { r: 1, g: 2, b: 3, a: 4 }],
    [{ x: 1, x2: 2, y2: 3 }, { x1: 1, x2: 2, y2: 3 }],
    [{ text: "t", size_enum: 1, alignment_enum: 2, font: "f.ttf" }, { text: "t", size_enum: 1, alignment_enum: 2, font: "f.ttf" }],
    [{ path: "p", angle: 9, tile_x: 1, tile_y: 2, tile_w: 3, tile_h: 4, flip_horizontally: true,
       angle_anchor_x: 0.2, source_w: 5 },
     { path: "p", angle: 9, tile_x: 1, tile_y: 2, tile_w: 3, tile_h: 4, flip_horizontally: true, flip_vertically: nil,
       angle_anchor_x: 0.2, angle_anchor_y: nil, source_w: 5 }],
    [{}, { x: nil, y: nil, w: nil, h: nil, r: nil, path: nil }],
  ].each_with_index do |(hash, fields), i|
    assert.equal!(primitive_test_fields(hash, fields), fields, "case #{i}: #{hash}")
  end
end

def test_primitive_hash_markers_and_writers args, assert
  [
    [{ text: "hi", x: 0, y: 0 }, :label],
    [{ path: "a.png" }, :sprite],
    [{ x2: 5 }, :line],
    [{ x: 0 }, nil],
    [{ text: "hi", primitive_marker: :solid }, :solid],
    [{ text: "hi", path: "p" }, :label],
  ].each { |hash, marker| assert.equal!(hash.primitive_marker, marker, hash.to_s) }

  [:label, :solid, :border, :line, :sprite].each do |kind|
    hash = { x: 1 }
    assert.true!(hash.send(kind).equal?(hash), kind.to_s)
    assert.equal!(hash.primitive_marker, kind)
  end

  hash = {}
  hash.x = 1
  hash.y1 = 2
  hash.x1 = 3
  hash.w = 4
  hash.path = "p"
  assert.equal!(hash, { x: 3, y: 2, w: 4, path: "p" })
end

def test_primitive_attr_sprite_object args, assert
  sprite = PrimitiveTestSprite.new
  sprite.w = 10
  sprite.y = 1
  sprite.h = 2
  assert.equal!(sprite.primitive_marker, :sprite)
  assert.true!(sprite.sprite.equal?(sprite))
  assert.equal!([sprite.left, sprite.right, sprite.bottom, sprite.top], [7, 17, 1, 3])
  sprite.x1 = 100
  assert.equal!(sprite.right, 110, "the instance variable wins once set")
  assert.nil!(sprite.path)
  # The instance macro adds the mixin to the class once.
  klass = Class.new
  object = klass.new
  object.attr_sprite
  assert.true!(object.is_a?(AttrSprite))
  assert.nil!(object.attr_sprite)
  assert.true!(klass.new.is_a?(AttrSprite))
end

def test_primitive_marking_on_first_use args, assert
  flat = [[0, 0], 10, 10].solid
  assert.equal!(flat, [0, 0, 10, 10])
  assert.true!(flat.solid.equal?(flat))
  assert.equal!(flat, [0, 0, 10, 10])

  assert.equal!([10, 20, 30, 40].right, 40)
  line = [10, 20, 30, 40]
  assert.equal!(line.x2, 30)
  assert.equal!(line.primitive_marker, :line)
  assert.equal!([10, 20, 30, 40].tap(&:w).primitive_marker, :pending, "a rect is not a kind")
  assert.equal!([1, 2, "t"].tap(&:text).primitive_marker, :label)
  assert.equal!([1, 2, 3, 4, "p"].tap(&:path).primitive_marker, :sprite)
  assert.equal!([1, 2, 3, 4].width, 3)
  assert.equal!([1, 2, 3, 4, 5, 6].rect, [1, 2, 3, 4])
  assert.equal!([[1, 2], 3, 4].point, [1, 2, 3, 4])
  assert.true!([0, 0, 10, 10].intersect_rect?([5, 5, 10, 10]))
  assert.false!([0, 0, 10, 10].intersect_rect?([50, 5, 10, 10]))
  assert.true!([1, 1, 2, 2].inside_rect?([0, 0, 10, 10]))

  # Later marks are searched first: a solid marked again as a sprite draws
  # as a sprite.
  twice = [0, 0, 1, 1, 5, 6, 7].solid.sprite
  assert.equal!(twice.primitive_marker, :sprite)
end

def test_primitive_hash_forms_of_marked_arrays args, assert
  assert.equal!([0, 0, 10, 10].solid.to_hash, { x: 0, y: 0, w: 10, h: 10, primitive_marker: :rect })
  assert.equal!([1, 2, "t"].label.to_hash, { x: 1, y: 2, primitive_marker: :point })
  assert.equal!([1, 2, 3, 4, 5, 6, 7, 8].line.to_hash,
                { x: 1, y: 2, x2: 3, y2: 4, r: 5, g: 6, b: 7, a: 8, primitive_marker: :line })
  # One Hash at a time: the interpreter's own merge takes a single argument.
  assert.equal!([0, 0, 10, 10, 255].solid.merge(x: 5),
                { x: 5, y: 0, w: 10, h: 10, primitive_marker: :solid })
  assert.equal!([0, 0, 10, 10].sprite.merge({ x: 5 }, { y: 6, z: 1 }),
                { x: 5, y: 6, w: 10, h: 10, primitive_marker: :sprite, z: 1 })
  assert.equal!([1, 2].point.associate(z: 3), { x: 1, y: 2, primitive_marker: :point, z: 3 })
  seen = nil
  [1, 2].point.associate { |h| seen = h }
  assert.equal!(seen, { x: 1, y: 2, primitive_marker: :point })
end

def test_primitive_rect_helpers args, assert
  assert.equal!([0, 0, 10, 10].rect_shift(5, 7)[0, 4], [5, 7, 10, 10])
  assert.equal!([0, 0, 10, 10, 1, 2].shift_rect([5, 7]).flatten, [5, 7, 10, 10, 1, 2])
  assert.equal!([10, 10, 4, 4].rect_shift_left(3)[0, 4], [7, 10, 4, 4])
  assert.equal!([10, 10, 4, 4].rect_shift_down(3)[0, 4], [10, 7, 4, 4])
  centered = [0, 0, 10, 20, 9].center_inside_rect([100, 100, 50, 50])
  assert.equal!(centered, [120.0, 115.0, 10, 20, 9])
  assert.equal!([0, 0, 10, 10].center_inside_rect(0, 0, 15, 15)[0, 2], [2.5, 2.5])
end

def test_primitive_plural_converters args, assert
  one = [[0, 0, 10, 10], [255, 0, 0]].solids
  assert.equal!(one, [[0, 0, 10, 10, 255, 0, 0]])
  assert.equal!(one[0].primitive_marker, :solid)
  two = [[0, 0, 1, 1], [2, 2, 1, 1]].sprites
  assert.equal!(two.map(&:primitive_marker), [:sprite, :sprite])
  assert.equal!([[1, 2, "a"], { text: "b" }].labels.map(&:primitive_marker), [:label, :label])
  assert.equal!([[[0, 0, 1, 1]], nil, [[2, 2, 3, 3]]].borders.length, 2)
  assert.equal!([].lines, [])
  odd = Object.new
  assert.true!([odd].solids[0].equal?(odd), "an object that is no collection is kept as it is")
  e = primitive_test_error { [PrimitiveTestBroken.new].solids }
  assert.true!(e.message.start_with?("* ERROR:\nArray#solids\nFailed to convert "), e.message)
  assert.true!(e.message.end_with?("\nno marker here"), e.message)
end

def test_primitive_errors args, assert
  e = primitive_test_error { [0, 0, 10, 10].a }
  assert.true!(e.message.start_with?("* ERROR:\nThe invocation of :a is ambiguous on [0, 0, 10, 10] "), e.message)
  assert.true!(e.message.end_with?("self.solid.a\nself.label.a\nself.sprite.a\nself.line.a\nself.border.a\n\n"), e.message)
  e = primitive_test_error { [0, 0, 10, 10].to_hash }
  assert.true!(e.message.end_with?("self.border.to_hash\nself.rect.to_hash\nself.point.to_hash\n\n"), e.message)
  e = primitive_test_error { [1, 2].mark_as_common!.merge(x: 1) }
  assert.true!(e.message.include?("The invocation of :to_hash is ambiguous"), e.message)

  short = [10, 10, "hi", 255, 0, 0].label
  [:size_enum=, :alignment_enum=].each do |writer|
    e = primitive_test_error { short.send(writer, 3) }
    assert.equal!(e.message, "* ERROR:\nIt doesn't look like this label is structured in such a way that allows for text_size.\n\n")
  end
  long = [10, 10, "hi", 1, 1].label
  long.size_enum = 3
  assert.equal!(long.size_enum, 3)

  [[[1, 2, 3, 4].line, :w, "Lines do not support :w."],
   [[1, 2, 3, 4].line, :h, "Lines do not support :h."],
   [[1, 2, 3, 4].rect, :w_half, "rect.w_half has been deprecated. Use rect.w.half instead."],
   [[1, 2, 3, 4], :height_half, "rect.height_half has been deprecated. Use rect.h.half instead."]].each do |p, m, text|
    assert.equal!(primitive_test_error { p.send(m) }.message, text)
  end
end

def test_primitive_mark_assert args, assert
  assert.nil!([0, 0, 1, 1].solid.mark_assert!)
  e = primitive_test_error { [0, 0, 10, 10].mark_assert! }
  assert.true!(e.message.include?("Auto-guessing the primitive has been deprecated. You need to mark [0, 0, 10, 10] explicitly"), e.message)
  assert.true!(e.message.end_with?("[0, 0, 10, 10].solid\n[0, 0, 10, 10].label\n[0, 0, 10, 10].sprite\n" \
                                   "[0, 0, 10, 10].line\n[0, 0, 10, 10].border\n\n"), e.message)
  e = primitive_test_error { [1, 2].mark_as_common!.mark_assert! }
  assert.true!(e.message.include?("Auto-guessing"), "a pending array has no kind yet")
  e = primitive_test_error { [:solid, 0, 0, 10, 10].mark_assert! }
  assert.true!(e.message.include?("The symbol marker has been deprecated."), e.message)
  assert.true!(e.message.include?("\n[0, 0, 10, 10].solid\n"), e.message)
end

# The kind modules a marked array searches, first to last, up to Common; the
# same whether the array was fresh or already a common primitive.
def test_primitive_lookup_order_per_mark args, assert
  p = Velk::Primitive
  [
    [:mark_as_common!, [p::Common]],
    [:mark_as_point!, [p::Point, Velk::Geometry, p::Common]],
    [:mark_as_rect!, [p::Rect, p::RectDeprecated, p::Point, Velk::Geometry, p::Common]],
    [:mark_as_solid!, [p::Rect, p::RectDeprecated, p::Point, Velk::Geometry, p::Color, p::Solid, p::Determined, p::Common]],
    [:mark_as_border!, [p::Rect, p::RectDeprecated, p::Point, Velk::Geometry, p::Color, p::Border, p::Determined, p::Common]],
    [:mark_as_line!, [p::Color, p::Line, p::Determined, p::Point, Velk::Geometry, p::Common]],
    [:mark_as_label!, [p::Point, Velk::Geometry, p::Label, p::Determined, p::Common]],
    [:mark_as_sprite!, [p::Rect, p::RectDeprecated, p::Point, Velk::Geometry, p::Sprite, p::Determined, p::Common]],
  ].each do |mark, chain|
    [[[1, 2], 3, 4, 5], [[1, 2], 3, 4, 5].mark_as_common!].each_with_index do |array, i|
      array.send(mark)
      ancestors = array.singleton_class.ancestors
      found = ancestors[1..ancestors.index(p::Common)]
      assert.equal!(found, chain, "#{mark}, #{i == 0 ? 'fresh' : 'already common'}")
      assert.equal!(array, [1, 2, 3, 4, 5], "#{mark} flattens in place")
    end
  end
end
