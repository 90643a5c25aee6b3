# args.grid: origin modes, the set_grid commands they send, coordinate
# conversions.

# Stands in for FFI::Draw so a test can see which grid commands were sent.
class GridTestDraw
  attr_reader :calls

  def initialize
    @calls = []
  end

  def set_grid(origin_x, origin_y, y_direction)
    @calls << [origin_x, origin_y, y_direction]
    nil
  end
end

class GridTestRuntime
  attr_reader :ffi_draw, :logical_width, :logical_height

  def initialize(w, h)
    @ffi_draw = GridTestDraw.new
    @logical_width = w
    @logical_height = h
  end
end

def grid_test_fields(grid)
  [grid.name, grid.origin_x, grid.origin_y, grid.left, grid.right, grid.bottom, grid.top,
   grid.center_x, grid.center_y, grid.left_margin, grid.bottom_margin]
end

def test_grid_starts_bottom_left_and_tells_the_host args, assert
  runtime = GridTestRuntime.new(1280, 720)
  grid = Velk::Grid.new(runtime)
  assert.equal!(grid_test_fields(grid),
                [:bottom_left, 0.0, 720, 0.0, 1280, 0.0, 720, 640.0, 360.0, 0.0, 0.0])
  assert.equal!(runtime.ffi_draw.calls, [[0.0, 720, -1.0]])
  assert.equal!([grid.w, grid.h, grid.w_half, grid.h_half], [1280, 720, 640.0, 360.0])
  # Asking for the mode it already has sends nothing.
  grid.origin_bottom_left!
  assert.equal!(runtime.ffi_draw.calls.length, 1)
end

def test_grid_origin_modes args, assert
  [
    # w, h, centre fields, bottom-left fields after switching back
    [1280, 720, [:center, 640.0, 360.0, -640.0, 640.0, -360.0, 360.0, 0.0, 0.0, 0.0, 0.0]],
    [1000, 600, [:center, 500.0, 300.0, -500.0, 500.0, -300.0, 300.0, 0.0, 0.0, 0.0, 0.0]],
    [801, 451, [:center, 400.5, 225.5, -400.5, 400.5, -225.5, 225.5, 0.0, 0.0, 0.0, 0.0]],
  ].each do |w, h, centre|
    runtime = GridTestRuntime.new(w, h)
    grid = Velk::Grid.new(runtime)
    grid.origin_center!
    assert.equal!(grid_test_fields(grid), centre, "#{w}x#{h} centre")
    assert.equal!(runtime.ffi_draw.calls.last, [w / 2.0, h / 2.0, -1.0], "#{w}x#{h} centre command")
    assert.equal!([grid.rect.to_a, grid.center.to_a, grid.bottom_right.to_a],
                  [[-w / 2.0, -h / 2.0, w, h], [0.0, 0.0], [w / 2.0, -h / 2.0]], "#{w}x#{h} centre rects")
    grid.origin_center!
    assert.equal!(runtime.ffi_draw.calls.length, 2, "#{w}x#{h} no second centre command")
    grid.origin_bottom_left!
    assert.equal!(grid_test_fields(grid),
                  [:bottom_left, 0.0, h, 0.0, w, 0.0, h, w / 2.0, h / 2.0, 0.0, 0.0], "#{w}x#{h} back")
    assert.equal!(runtime.ffi_draw.calls.length, 3, "#{w}x#{h} back command")
    assert.equal!([grid.rect.to_a, grid.center.to_a], [[0.0, 0.0, w, h], [w / 2.0, h / 2.0]])
  end
end

def test_grid_rect_and_center_are_primitives args, assert
  grid = Velk::Grid.new(GridTestRuntime.new(1280, 720))
  assert.equal!([grid.rect.x, grid.rect.y, grid.rect.w, grid.rect.h], [0.0, 0.0, 1280, 720])
  assert.equal!([grid.center.x, grid.center.y], [640.0, 360.0])
  grid.origin_center!
  assert.equal!([grid.rect.right, grid.rect.top], [640.0, 360.0])
end

def test_grid_transforms args, assert
  grid = Velk::Grid.new(GridTestRuntime.new(1280, 720))
  [
    # mode, method, input, output
    [:bottom_left, :transform_x, 100, 100.0],
    [:bottom_left, :untransform_x, 100, 100.0],
    [:bottom_left, :transform_y, 100, 620.0],
    [:bottom_left, :untransform_y, 620, 100.0],
    [:bottom_left, :untransform_y, 0, 720.0],
    [:center, :transform_x, 0, 640.0],
    [:center, :transform_x, -640, 0.0],
    [:center, :untransform_x, 640, 0.0],
    [:center, :untransform_x, 0, -640.0],
    [:center, :transform_y, 0, 360.0],
    [:center, :transform_y, 360, 0.0],
    [:center, :untransform_y, 360, 0.0],
    [:center, :untransform_y, 720, -360.0],
  ].each do |mode, method, input, output|
    mode == :center ? grid.origin_center! : grid.origin_bottom_left!
    assert.equal!(grid.send(method, input), output, "#{mode} #{method}(#{input})")
  end
  # Host to logical and back gives the point again.
  [:bottom_left, :center].each do |mode|
    mode == :center ? grid.origin_center! : grid.origin_bottom_left!
    assert.equal!([grid.transform_x(grid.untransform_x(37)), grid.transform_y(grid.untransform_y(451))],
                  [37.0, 451.0], "#{mode} round trip")
  end
end

def test_grid_serialize args, assert
  grid = Velk::Grid.new(GridTestRuntime.new(1280, 720))
  grid.origin_center!
  data = grid.serialize
  assert.equal!([data[:name], data[:origin_x], data[:origin_y], data[:left], data[:top]],
                [:center, 640.0, 360.0, -640.0, 360.0])
  assert.equal!([data[:rect], data[:center]], [[-640.0, -360.0, 1280, 720], [0.0, 0.0]])
  # Key order does not depend on the interpreter's instance variable order.
  other = Velk::Grid.new(GridTestRuntime.new(1280, 720))
  other.origin_center!
  assert.equal!(other.serialize.keys, data.keys)
  assert.equal!(grid.inspect, data.to_s)
end

# The game's own grid, whose commands go to the host.
def test_game_grid_switches_modes args, assert
  grid = $velk.args.grid
  assert.equal!(grid.name, :bottom_left)
  grid.origin_center!
  assert.equal!([grid.name, grid.left, grid.bottom], [:center, -640.0, -360.0])
  grid.origin_bottom_left!
  assert.equal!([grid.name, grid.left, grid.bottom], [:bottom_left, 0.0, 0.0])
  assert.true!(args.grid.is_a?(Velk::Grid))
end
