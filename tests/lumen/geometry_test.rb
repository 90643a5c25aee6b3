# A plain object that answers the rectangle, point and line questions, so
# these tests depend on nothing but the geometry itself.
class GeometryTestShape
  include Velk::Geometry
  attr_accessor :x, :y, :w, :h, :x2, :y2

  def initialize x: 0, y: 0, w: 0, h: 0, x2: 0, y2: 0
    @x = x
    @y = y
    @w = w
    @h = h
    @x2 = x2
    @y2 = y2
  end

  def left
    x
  end

  def right
    x + w
  end

  def bottom
    y
  end

  def top
    y + h
  end

  def shift_rect dx, dy
    GeometryTestShape.new(x: x + dx, y: y + dy, w: w, h: h)
  end

  def values
    [x, y, w, h]
  end
end

def geometry_test_rect x, y, w, h
  GeometryTestShape.new(x: x, y: y, w: w, h: h)
end

def geometry_test_point x, y
  GeometryTestShape.new(x: x, y: y)
end

def geometry_test_line x, y, x2, y2
  GeometryTestShape.new(x: x, y: y, x2: x2, y2: y2)
end

def geometry_test_error
  yield
  nil
rescue => e
  e
end

def geometry_test_near? a, b
  (a - b).abs < 0.0001
end

def test_geometry_intersect_rect args, assert
  box = { x: 0, y: 0, w: 10, h: 10 }
  [
    [{ x: 10, y: 0, w: 10, h: 10 }, 0.1, false],
    [{ x: 9.7, y: 0, w: 10, h: 10 }, 0.1, true],
    [{ x: 9.85, y: 0, w: 10, h: 10 }, 0.1, false],
    [{ x: 10, y: 0, w: 10, h: 10 }, 0, true],
    [{ x: 0, y: 10, w: 10, h: 10 }, 0.1, false],
    [{ x: 0, y: -9.7, w: 10, h: 10 }, 0.1, true],
    [{ x: 2, y: 2, w: 2, h: 2 }, 0.1, true],
    [{ x: -20, y: 0, w: 10, h: 10 }, 0.1, false],
  ].each do |other, tolerance, expected|
    assert.equal!(Velk::Geometry.intersect_rect?(box, other, tolerance), expected, "#{other} tolerance #{tolerance}")
    assert.equal!(other.intersect_rect?(box, tolerance), expected, "reversed #{other}")
  end
  assert.true!(geometry_test_rect(0, 0, 10, 10).intersect_rect?(geometry_test_rect(5, 5, 10, 10)))
end

def test_geometry_intersect_rect_explains_missing_methods args, assert
  e = geometry_test_error { Velk::Geometry.intersect_rect?(Object.new, { x: 0, y: 0, w: 1, h: 1 }) }
  assert.true!(e.message.start_with?("* ERROR:\n:intersect_rect? failed for\n- rect_one: "), e.message)
  assert.true!(e.message.include?("rect_one needs to implement the following methods: [:left, :right, :top, :bottom]\n"), e.message)
  assert.false!(e.message.include?("rect_two needs"), e.message)
end

def test_geometry_inside_rect args, assert
  outer = geometry_test_rect(0, 0, 100, 100)
  [
    [geometry_test_rect(0, 0, 100, 100), 0, true],
    [geometry_test_rect(10, 10, 20, 20), 0, true],
    [geometry_test_rect(-1, 0, 100, 100), 0, false],
    [geometry_test_rect(0, 1, 100, 100), 0, false],
    [geometry_test_rect(-1, 0, 100, 100), 1, true],
  ].each do |inner, tolerance, expected|
    assert.equal!(inner.inside_rect?(outer, tolerance), expected, "#{inner.values} tolerance #{tolerance}")
  end
end

def test_geometry_points_and_angles args, assert
  origin = geometry_test_point(0, 0)
  assert.false!(Velk::Geometry.point_inside_circle?(geometry_test_point(10, 0), origin, 10))
  assert.true!(geometry_test_point(6, 7).point_inside_circle?(origin, 10))
  assert.equal!(Velk::Geometry.distance(origin, geometry_test_point(3, 4)), 5.0)
  [
    [geometry_test_point(0, 10), 90],
    [geometry_test_point(-10, 0), 180],
    [geometry_test_point(10, 0), 360],
    [geometry_test_point(0, -10), 270],
  ].each do |target, expected|
    angle = origin.angle_to(target)
    assert.true!(geometry_test_near?(angle, expected), "angle_to #{target.x}, #{target.y}: #{angle}")
  end
  assert.true!(geometry_test_near?(Velk::Geometry.angle_from(origin, geometry_test_point(10, 0)), 180))
end

def test_geometry_line_slope_and_intercept args, assert
  vertical = geometry_test_line(3, 0, 3, 10)
  [
    [Velk::Geometry.line_slope(vertical), nil],
    [Velk::Geometry.line_slope(vertical, replace_infinity: 99), 99],
    [Velk::Geometry.line_slope(geometry_test_line(0, 0, 2, 4)), 2.0],
    [Velk::Geometry.line_slope(geometry_test_line(0, 0, 4, 2)), 0.5],
    [Velk::Geometry.line_y_intercept(geometry_test_line(0, 1, 1, 3)), 1.0],
    [Velk::Geometry.line_y_intercept(geometry_test_line(2, 5, 4, 5)), 5.0],
    [Velk::Geometry.line_y_intercept(vertical), nil],
    [Velk::Geometry.angle_between_lines(vertical, geometry_test_line(0, 0, 1, 1)), nil],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  angle = Velk::Geometry.angle_between_lines(geometry_test_line(0, 0, 1, 1), geometry_test_line(0, 0, 1, 0))
  assert.true!(geometry_test_near?(angle, 45), angle.to_s)
  angle = Velk::Geometry.angle_between_lines(geometry_test_line(0, 0, 1, 1), geometry_test_line(0, 0, 1, -1))
  assert.true!(geometry_test_near?(angle, 90), angle.to_s)
end

def test_geometry_line_intersect args, assert
  [
    [geometry_test_line(0, 5, 10, 5), geometry_test_line(3, 0, 3, 10), [3, 5]],
    [geometry_test_line(3, 0, 3, 10), geometry_test_line(0, 5, 10, 5), [3, 5]],
    [geometry_test_line(0, 0, 10, 10), geometry_test_line(0, 10, 10, 0), [5, 5]],
    [geometry_test_line(0, 2, 1, 2), geometry_test_line(0, 0, 1, 1), [2, 2]],
    [geometry_test_line(0, 0, 1, 1), geometry_test_line(-4, 0, -4, 1), [-4, -4]],
    [geometry_test_line(0, 1, 2, 5), geometry_test_line(0, 4, 1, 4), [1.5, 4]],
  ].each do |one, two, (x, y)|
    px, py = Velk::Geometry.line_intersect(one, two)
    assert.true!(geometry_test_near?(px, x) && geometry_test_near?(py, y), "expected #{x}, #{y}; got #{px}, #{py}")
  end
  px, py = Velk::Geometry.line_intersect(geometry_test_line(0, 0, 1, 0), geometry_test_line(0, 1, 1, 1))
  assert.true!(!px.finite? && !py.finite?, "parallel: #{px}, #{py}")
end

def test_geometry_ray_test args, assert
  [
    [geometry_test_line(0, 0, 10, 10), [0, 5], :left],
    [geometry_test_line(10, 10, 0, 0), [0, 5], :left],
    [geometry_test_line(0, 0, 10, 10), [5, 0], :right],
    [geometry_test_line(10, 10, 0, 0), [5, 0], :right],
    [geometry_test_line(0, 0, 10, 10), [3, 3], :on],
    [geometry_test_line(0, 0, 0, 10), [-5, 5], :left],
    [geometry_test_line(0, 10, 0, 0), [-5, 5], :left],
    [geometry_test_line(0, 0, 0, 10), [5, 5], :right],
    [geometry_test_line(0, 10, 0, 0), [5, 5], :right],
    [geometry_test_line(0, 0, 0, 10), [0, 20], :on],
    [geometry_test_line(0, 5, 10, 5), [3, 9], :left],
  ].each do |line, (x, y), expected|
    actual = Velk::Geometry.ray_test(geometry_test_point(x, y), line)
    assert.equal!(actual, expected, "(#{x}, #{y}) against #{line.x},#{line.y}-#{line.x2},#{line.y2}")
  end
end

def test_geometry_line_helpers args, assert
  [
    [Velk::Geometry.line_rise_run(geometry_test_line(0, 0, 2, 4)), { x: 0.5, y: 1.0 }],
    [Velk::Geometry.line_rise_run(geometry_test_line(0, 0, 4, 4)), { x: 1.0, y: 1.0 }],
    [Velk::Geometry.line_rise_run(geometry_test_line(0, 0, 0, -3)), { x: 0.0, y: -1.0 }],
    [Velk::Geometry.line_rise_run(geometry_test_line(1, 1, 1, 1)), { x: 0.0, y: 0.0 }],
    [Velk::Geometry.line_rect(geometry_test_line(10, 5, 0, 0)), { x: 0, y: 0, w: 10, h: 5 }],
    [Velk::Geometry.line_rect(geometry_test_line(0, 5, 10, 0)), { x: 0, y: 5, w: 10, h: -5 }],
    [Velk::Geometry.shift_line([0, 0, 10, 10, 255], 1, 2), [1, 2, 11, 12, 255]],
    [Velk::Geometry.shift_line({ x: 0, y: 0, x2: 10, y2: 10 }, 1, 2), { x: 1, y: 2, x2: 11, y2: 12 }],
    [Velk::Geometry.to_square(10, 100, 100), [95.0, 95.0, 10, 10]],
    [10.to_square(100, 100, 0, 1), [100, 90, 10, 10]],
    [Velk::Geometry.cubic_bezier(0.5, 0, 0, 1, 1), 0.5],
    [Velk::Geometry.cubic_bezier(1, 0, 0, 1, 2), 2],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  rise_run = Velk::Geometry.line_rise_run(geometry_test_line(0, 0, -3, 1))
  assert.true!(rise_run[:x] == -1.0 && geometry_test_near?(rise_run[:y], 1.0 / 3), rise_run.to_s)
  e = geometry_test_error { Velk::Geometry.shift_line(5, 1, 1) }
  assert.equal!(e.message, "shift_line for 5 is not supported.")
end

def test_geometry_scale_and_center args, assert
  rect = geometry_test_rect(0, 0, 100, 50)
  [
    [Velk::Geometry.scale_rect(geometry_test_rect(0, 0, 100, 50), 0.5, 0.5).values, [25.0, 12.5, 50.0, 25.0]],
    [Velk::Geometry.scale_rect(geometry_test_rect(0, 0, 100, 50), 0.5).values, [0.0, 0.0, 50.0, 25.0]],
    [Velk::Geometry.scale_rect(geometry_test_rect(0, 0, 100, 50), 2, [1, 0]).values, [-100, 0, 200, 100]],
    [Velk::Geometry.scale_rect_extended(geometry_test_rect(0, 0, 100, 50), percentage_x: 0.5, percentage_y: nil,
                                        anchor_x: 1, anchor_y: nil).values, [50.0, 0, 50.0, 50]],
    [geometry_test_rect(0, 0, 10, 10).center_inside_rect(rect).values, [45.0, 20.0, 10, 10]],
    [geometry_test_rect(0, 0, 10, 10).center_inside_rect_x(rect).values, [45.0, 0, 10, 10]],
    [geometry_test_rect(0, 0, 10, 10).center_inside_rect_y(rect).values, [0, 20.0, 10, 10]],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  assert.equal!(rect.values, [0, 0, 100, 50])
  e = geometry_test_error { Velk::Geometry.scale_rect(Object.new, 2) }
  assert.true!(e.message.start_with?(":scale_rect failed for rect: "), e.message)
  e = geometry_test_error { Velk::Geometry.intersects_rect?(rect, rect) }
  assert.true!(e.message.start_with?("intersects_rect? (with an \"s\") has been deprecated."), e.message)
end

# A Hash point (no w, no h) is a point, as the Array point [x, y] is: far
# outside is outside, for inside_rect? and intersect_rect? alike.
def test_geometry_hash_point_without_size_is_a_point args, assert
  rect = { x: 100, y: 100, w: 50, h: 50 }
  [
    [{ x: 500, y: 125 }, false, false],
    [{ x: 125, y: 500 }, false, false],
    [{ x: 125, y: 125 }, true, true],
    [{ x: 125, y: 125, w: 10 }, true, true],
    [{ x: 145, y: 145, w: 10, h: 10 }, false, true],
    [{ x: 0, y: 0, w: 500, h: 500 }, false, true],
  ].each do |point, inside, intersects|
    assert.equal!(point.inside_rect?(rect), inside, "#{point} inside")
    assert.equal!(Velk::Geometry.intersect_rect?(point, rect), intersects, "#{point} intersects")
    assert.equal!(Velk::Geometry.intersect_rect?(rect, point), intersects, "#{point} intersected")
  end
  [[500, 125], [125, 125]].each do |xy|
    hash = { x: xy[0], y: xy[1] }
    assert.equal!(hash.inside_rect?(rect), xy.inside_rect?(rect), "#{xy} as Array and as Hash")
  end
  # A rectangle that lacks a size is itself a point: nothing but the point is inside.
  assert.false!({ x: 101, y: 101, w: 1, h: 1 }.inside_rect?({ x: 100, y: 100 }))
  assert.true!({ x: 100, y: 100 }.inside_rect?({ x: 100, y: 100 }))
end
