# args.layout: the device areas for a logical size, cell, row and column
# rectangles, font sizes.

def layout_test_close?(actual, expected)
  actual.is_a?(Numeric) && (actual - expected).abs < 0.0001
end

# Runs the block with the game's grid centred, and puts it back.
def layout_test_with_centred_grid
  grid = $velk.args.grid
  grid.origin_center!
  yield
ensure
  grid.origin_bottom_left!
end

def test_layout_device_values args, assert
  [
    # The worked example for 1280 x 720, and a width whose gutters are not
    # whole numbers.
    [1280, 720, {
      u: 80, aspect_w: 1280, aspect_h: 720,
      safe_w: 1280, safe_h: 720, safe_margin_x: 0, safe_margin_y: 0,
      outer_gutter: 16.0, gutter: 8.0, grid_w: 1248.0, grid_h: 688.0, grid_margin_x: 16, grid_margin_y: 16,
      cell_w: 44.333333, cell_h: 50.0, cell_size: 44,
      control_w: 1240.0, control_h: 616.0, control_margin_x: 20.0, control_margin_y: 52.0
    }],
    [1000, 600, {
      u: 62, aspect_w: 992, aspect_h: 558,
      safe_w: 992, safe_h: 558, safe_margin_x: 4, safe_margin_y: 21,
      outer_gutter: 12.5, gutter: 6.25, grid_w: 967.0, grid_h: 533.0, grid_margin_x: 16, grid_margin_y: 33,
      cell_w: 34.302083, cell_h: 38.6875, cell_size: 34,
      control_w: 959.75, control_h: 476.75, control_margin_x: 20.125, control_margin_y: 61.625
    }],
  ].each do |w, h, expected|
    device = Velk::Layout.new(w, h).device
    safe = device.safe_area
    grid = device.grid_area
    control = device.control_area
    actual = {
      u: device.aspect.u, aspect_w: device.aspect.w, aspect_h: device.aspect.h,
      safe_w: safe.w, safe_h: safe.h, safe_margin_x: safe.margin.left, safe_margin_y: safe.margin.top,
      outer_gutter: grid.outer_gutter, gutter: grid.gutter, grid_w: grid.w, grid_h: grid.h,
      grid_margin_x: grid.margin.left, grid_margin_y: grid.margin.top,
      cell_w: grid.cell_w, cell_h: grid.cell_h, cell_size: control.cell_size,
      control_w: control.w, control_h: control.h,
      control_margin_x: control.margin.left, control_margin_y: control.margin.top
    }
    expected.each do |key, value|
      assert.true!(layout_test_close?(actual[key], value), "#{w}x#{h} #{key}: #{actual[key]} for #{value}")
    end
    # Floats where the fractions live: a whole-number division would pass
    # the closeness test above only by luck.
    assert.true!([grid.outer_gutter, grid.gutter, control.w, control.margin.left].all? { |v| v.is_a?(Float) },
                 "#{w}x#{h} float gutters")
    assert.equal!([safe.margin.right, safe.margin.bottom, grid.margin.right, grid.margin.bottom,
                   control.margin.right, control.margin.bottom],
                  [safe.margin.left, safe.margin.top, grid.margin.left, grid.margin.top,
                   control.margin.left, control.margin.top], "#{w}x#{h} symmetric margins")
    assert.equal!([grid.col_count, grid.row_count, device.w, device.h, device.name], [24, 12, w, h, "Device"])
    assert.nil!(device.check_math!, "#{w}x#{h} check_math!")
  end
end

def test_layout_control_rect_and_counts args, assert
  layout = Velk::Layout.new(1280, 720)
  assert.equal!(layout.control_rect, { x: 20.0, y: 52.0, w: 1240.0, h: 616.0 })
  assert.true!(layout.control_rect.equal?(layout.control_rect))
  assert.equal!(layout.logical_rect, { x: 0, y: 0, w: 1280, h: 720 })
  assert.true!(layout.logical_rect.equal?(layout.logical_rect))
  assert.equal!(layout.safe_rect, { x: 0, y: 0, w: 1280, h: 720 })
  assert.equal!([layout.row_count, layout.col_count, layout.gutter_width, layout.gutter_height,
                 layout.outer_gutter, layout.cell_width, layout.cell_height],
                [12, 24, 8.0, 8.0, 16.0, 44, 44])
end

def test_layout_u_for_16x9 args, assert
  layout = Velk::Layout.new(1280, 720)
  [
    [1280, 720, { u: 80, w: 1280, h: 720 }],
    [1000, 1000, { u: 62, w: 992, h: 558 }],
    [1280, 600, { u: 66, w: 1056, h: 594 }],
  ].each do |w, h, expected|
    assert.equal!(layout.u_for_16x9(w, h), expected, "#{w}x#{h}")
  end
end

def test_layout_rows_and_columns args, assert
  layout = Velk::Layout.new(1280, 720)
  [
    [:rect_row, 0, 1, :y, 624, :h, 44],
    [:rect_row, 11, 1, :y, 52, :h, 44],
    [:rect_row, 0, 2, :y, 572, :h, 96],
    [:rect_col, 0, 1, :x, 20, :w, 44],
    [:rect_col, 23, 1, :x, 1216, :w, 44],
    [:rect_col, 1, 3, :x, 72, :w, 148],
  ].each do |method, index, span, k1, v1, k2, v2|
    result = layout.send(method, index, span)
    assert.equal!([result[k1], result[k2]], [v1, v2], "#{method}(#{index}, #{span})")
  end
  # Odd pixel positions are evened out: columns towards the middle, rows up.
  small = Velk::Layout.new(1000, 600)
  [
    [:rect_col, 4, 1, :x, 180, :w, 34],
    [:rect_col, 14, 1, :x, 584, :w, 34],
    [:rect_col, 0, 5, :x, 20, :w, 194],
    [:rect_row, 0, 1, :y, 504, :h, 34],
    [:rect_row, 1, 1, :y, 464, :h, 34],
  ].each do |method, index, span, k1, v1, k2, v2|
    result = small.send(method, index, span)
    assert.equal!([result[k1], result[k2]], [v1, v2], "1000x600 #{method}(#{index}, #{span})")
  end
  # Rows and columns are cached.
  assert.true!(layout.rect_row(3, 1).equal?(layout.rect_row(3, 1)))
  assert.true!(layout.rect_col(3, 1).equal?(layout.rect_col(3, 1)))
end

def test_layout_rect args, assert
  layout = Velk::Layout.new(1280, 720)
  [
    [{ row: 0, col: 0 }, { x: 20, y: 624, w: 44, h: 44, row: 0, col: 0 }],
    [{ row: 0, col: 0, dx: 10 }, { x: 30, y: 624, w: 44, h: 44, row: 0, col: 0 }],
    [{ row: 0, col: 0, dy: -4 }, { x: 20, y: 620, w: 44, h: 44, row: 0, col: 0 }],
    [{ row: 0, col: 0, w: 2, h: 2 }, { x: 20, y: 572, w: 96, h: 96, row: 0, col: 0 }],
    [{ row: 0, col: 0, include_row_gutter: true }, { x: 12.0, y: 624, w: 60.0, h: 44, row: 0, col: 0 }],
    [{ row: 0, col: 0, include_col_gutter: true }, { x: 20, y: 616.0, w: 44, h: 60.0, row: 0, col: 0 }],
    [{ row: 0, col: 0, dw: 6, dh: -4 }, { x: 20, y: 624, w: 50, h: 40, row: 0, col: 0 }],
    [{ row: 0, col: 0, max_height: 20 }, { x: 20, y: 672, w: 44, h: 20, row: 0, col: 0 }],
    [{ row: 0, col: 0, max_height: 50 }, { x: 20, y: 624, w: 44, h: 44, row: 0, col: 0 }],
    [{ row: 2 }, { x: 20.0, y: 520, w: 1240.0, h: 44, row: 2, col: nil }],
    [{ col: 1 }, { x: 72, y: 52.0, w: 44, h: 616.0, row: nil, col: 1 }],
  ].each do |opts, expected|
    result = layout.rect(opts)
    expected.each do |key, value|
      assert.equal!(result[key], value, "rect(#{opts}) #{key}")
    end
  end
  # The cached rows and columns stay as they were.
  assert.equal!(layout.rect_row(0, 1), { x: 20.0, y: 624, w: 1240.0, h: 44 })
  assert.equal!(layout.rect_col(0, 1), { x: 20, y: 52.0, w: 44, h: 616.0 })
  first = layout.rect(row: 2)
  assert.equal!(layout.rect(row: 2), first)
  assert.false!(layout.rect(row: 2).equal?(first))
end

def test_layout_rect_without_row_or_col_raises args, assert
  layout = Velk::Layout.new(1280, 720)
  message = nil
  begin
    layout.rect(w: 2)
  rescue => e
    message = e.message
  end
  assert.true!(message.to_s.start_with?("LayoutTheory::rect unable to process opts {"), message)
  assert.true!(message.to_s.end_with?("}."), message)
  assert.true!(message.to_s.include?(":w=>2"), message)
end

def test_layout_rect_follows_a_centred_grid args, assert
  layout_test_with_centred_grid do
    result = Velk::Layout.new(1280, 720).rect(row: 0, col: 0)
    assert.equal!([result[:x], result[:y], result[:w], result[:h]], [-620, 264, 44, 44])
    # Half of this layout's own size, not of 1280 x 720.
    result = Velk::Layout.new(1000, 600).rect(row: 0, col: 0)
    assert.equal!([result[:x], result[:y]], [20 - 500, 504 - 300])
  end
  result = Velk::Layout.new(1280, 720).rect(row: 0, col: 0)
  assert.equal!([result[:x], result[:y]], [20, 624])
end

def test_layout_font_sizes args, assert
  layout = Velk::Layout.new(1280, 720)
  assert.equal!(layout.font_px_to_pt(22), 16)
  assert.true!(layout_test_close?(layout.font_pt_to_px(12), 15.999996))
  cell = 44 / 1.33333
  [
    [layout.font_size_cell, cell],
    [layout.font_size_xl, cell],
    [layout.font_size_lg, cell * 0.8],
    [layout.font_size_med, cell * 0.7],
    [layout.font_size_sm, cell * 0.6],
    [layout.font_size_xs, cell * 0.5],
    [layout.font_size, cell * 0.7],
    [layout.font_relative_size_enum(0), cell * 0.7 / 22],
    [layout.font_relative_size_enum(-3), cell * 0.7 / 22],
    [layout.font_relative_size_enum(3), cell * 0.7 / 22 * 3],
  ].each_with_index do |(actual, expected), i|
    assert.true!(layout_test_close?(actual, expected), "font case #{i}: #{actual} for #{expected}")
  end
end

def test_layout_rect_center args, assert
  layout = Velk::Layout.new(1280, 720)
  assert.equal!(layout.rect_center({ x: 0, y: 0, w: 100, h: 50 }, { x: 10, y: 10, w: 20, h: 10 }),
                [-30.0, -10.0, 20, 10])
end

def test_layout_serialize args, assert
  layout = Velk::Layout.new(1280, 720)
  data = layout.serialize
  device = data[:device]
  assert.equal!(data.keys, [:device])
  assert.equal!(device.keys, [:name, :w, :h, :aspect, :safe_area, :grid_area, :control_area])
  assert.equal!(device[:aspect], { w: 1280, h: 720, u: 80 })
  assert.equal!(device[:safe_area], { w: 1280, h: 720, margin: { left: 0, right: 0, top: 0, bottom: 0 } })
  assert.equal!(device[:grid_area].keys, [:w, :h, :gutter, :outer_gutter, :col_count, :row_count, :margin])
  assert.equal!(device[:control_area],
                { cell_size: 44, w: 1240.0, h: 616.0, margin: { left: 20.0, right: 20.0, top: 52.0, bottom: 52.0 } })
  assert.equal!([layout.to_s, layout.inspect, layout.device.to_s], [data.to_s, data.to_s, device.to_s])
end

def test_layout_device_assert args, assert
  device = Velk::Layout.new(1280, 720).device
  assert.nil!(device.assert!(true, "fine"))
  message = nil
  begin
    device.assert!(false, "Math for Width didn't pan out.")
  rescue => e
    message = e.message
  end
  assert.equal!(message, "Math for Width didn't pan out.")
  device.control_area.w += 1
  message = nil
  begin
    device.check_math!
  rescue => e
    message = e.message
  end
  assert.equal!(message, "Math for Width didn't pan out.")
end

def test_args_layout_matches_the_grid args, assert
  assert.equal!([args.layout.w, args.layout.h], [args.grid.w, args.grid.h])
  assert.equal!(args.layout.control_rect, { x: 20.0, y: 52.0, w: 1240.0, h: 616.0 })
end
