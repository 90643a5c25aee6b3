# args.layout: a 16:9 safe area and a grid of 12 rows by 24 columns with
# gutters over the logical size, answering rectangles for cells, rows and
# columns and font sizes that fit the cells. Simulation thread.
module Velk
  # The records share one text form: their serialize Hash.
  module LayoutRecord
    def inspect
      serialize.to_s
    end

    def to_s
      serialize.to_s
    end
  end

  class Margin
    include LayoutRecord
    attr_accessor :left, :right, :top, :bottom

    def initialize
      @left = 0
      @right = 0
      @top = 0
      @bottom = 0
    end

    def serialize
      { left: left, right: right, top: top, bottom: bottom }
    end
  end

  class SafeArea
    include LayoutRecord
    attr_accessor :w, :h, :margin

    def initialize
      @w = 0
      @h = 0
      @margin = Margin.new
    end

    def serialize
      { w: w, h: h, margin: margin.serialize }
    end
  end

  class GridArea
    include LayoutRecord
    attr_accessor :w, :h, :gutter, :outer_gutter, :col_count, :row_count, :margin, :cell_w, :cell_h

    def initialize
      @w = 0
      @h = 0
      @gutter = 0
      @outer_gutter = 0
      @col_count = 0
      @row_count = 0
      @margin = Margin.new
    end

    def serialize
      { w: w, h: h, gutter: gutter, outer_gutter: outer_gutter, col_count: col_count, row_count: row_count,
        margin: margin.serialize }
    end
  end

  class ControlArea
    include LayoutRecord
    attr_accessor :cell_size, :w, :h, :margin

    def initialize
      @margin = Margin.new
    end

    def serialize
      { cell_size: cell_size, w: w, h: h, margin: margin.serialize }
    end
  end

  class AspectRatio
    include LayoutRecord
    attr_accessor :w, :h, :u

    def initialize
      @w = 0
      @h = 0
      @u = 0
    end

    def serialize
      { w: w, h: h, u: u }
    end
  end

  class Device
    include LayoutRecord
    attr_accessor :name, :w, :h, :safe_area, :grid_area, :control_area, :aspect

    def initialize
      @name = ""
      @w = 0
      @h = 0
      @safe_area = SafeArea.new
      @grid_area = GridArea.new
      @control_area = ControlArea.new
      @aspect = AspectRatio.new
    end

    def assert!(result, message)
      return nil if result
      raise message
    end

    def check_math!
      assert!(control_area.w + control_area.margin.left + control_area.margin.right == w,
              "Math for Width didn't pan out.")
      assert!(control_area.h + control_area.margin.top + control_area.margin.bottom == h,
              "Math for Height didn't pan out.")
    end

    def serialize
      { name: name, w: w, h: h, aspect: aspect.serialize, safe_area: safe_area.serialize,
        grid_area: grid_area.serialize, control_area: control_area.serialize }
    end
  end

  class Layout
    attr_accessor :w, :h, :rect_cache, :device

    def initialize(w, h)
      @w = w
      @h = h
      @rect_cache = {}
      init_device(w, h)
    end

    # Every division that can leave a fraction goes through fdiv: the
    # interpreter divides two Integers as Integers.
    def init_device(w, h)
      @device = Device.new
      @device.w = w
      @device.h = h
      @device.name = "Device"
      u = u_for_16x9(w, h)
      @device.aspect.u = u[:u]
      @device.aspect.w = u[:w]
      @device.aspect.h = u[:h]

      safe = @device.safe_area
      safe.w = u[:u] * 16
      safe.h = u[:u] * 9
      safe.margin.left = (w - safe.w).fdiv(2).floor
      safe.margin.right = safe.margin.left
      safe.margin.top = (h - safe.h).fdiv(2).floor
      safe.margin.bottom = safe.margin.top

      grid = @device.grid_area
      grid.outer_gutter = w.fdiv(80)
      grid.gutter = w.fdiv(160)
      grid.w = safe.w - grid.outer_gutter * 2
      grid.h = safe.h - grid.outer_gutter * 2
      grid.margin.left = (w - grid.w).fdiv(2).floor
      grid.margin.right = grid.margin.left
      grid.margin.top = (h - grid.h).fdiv(2).floor
      grid.margin.bottom = grid.margin.top
      grid.col_count = 24
      grid.row_count = 12
      grid.cell_w = (@device.aspect.w - grid.outer_gutter * 2 - (grid.col_count - 1) * grid.gutter).fdiv(grid.col_count)
      grid.cell_h = (@device.aspect.h - grid.outer_gutter * 2 - (grid.row_count - 1) * grid.gutter).fdiv(grid.row_count)

      control = @device.control_area
      cell_size = grid.cell_w
      cell_size = grid.cell_h if grid.cell_h > 0 && grid.cell_h < grid.cell_w
      control.cell_size = cell_size.floor
      control.w = control.cell_size * grid.col_count + grid.gutter * (grid.col_count - 1)
      control.h = control.cell_size * grid.row_count + grid.gutter * (grid.row_count - 1)
      control.margin.left = (w - control.w).fdiv(2)
      control.margin.right = control.margin.left
      control.margin.top = (h - control.h).fdiv(2)
      control.margin.bottom = control.margin.top
      @device
    end

    def u_for_16x9(w, h)
      u = w.fdiv(16).floor
      u = h.fdiv(9).floor if u * 9 > h
      { u: u, w: u * 16, h: u * 9 }
    end

    def font_px_to_pt(px)
      (px / 1.33333).floor
    end

    def font_pt_to_px(pt)
      pt * 1.333333
    end

    def font_size_cell
      cell_height / 1.33333
    end

    def font_size_xl
      font_size_cell
    end

    def font_size_lg
      font_size_cell * 0.8
    end

    def font_size_med
      font_size_cell * 0.7
    end

    def font_size_sm
      font_size_cell * 0.6
    end

    def font_size_xs
      font_size_cell * 0.5
    end

    def font_size
      font_size_cell * 0.7
    end

    def font_relative_size_enum(size_enum)
      n = size_enum <= 0 ? 1 : size_enum
      font_size_med / 22 * n
    end

    def logical_rect
      @logical_rect ||= { x: 0, y: 0, w: @w, h: @h }
    end

    def safe_rect
      @safe_rect ||= { x: 0, y: 0, w: @w, h: @h }
    end

    def control_rect
      @control_rect ||= begin
        control = @device.control_area
        { x: control.margin.left, y: control.margin.top, w: control.w, h: control.h }
      end
    end

    def row_count
      @device.grid_area.row_count
    end

    def col_count
      @device.grid_area.col_count
    end

    def gutter_height
      @device.grid_area.gutter
    end

    def gutter_width
      @device.grid_area.gutter
    end

    def outer_gutter
      @device.grid_area.outer_gutter
    end

    def cell_height
      @device.control_area.cell_size
    end

    def cell_width
      @device.control_area.cell_size
    end

    def rect_defaults
      { row: nil, col: nil, h: 1, w: 1, dx: 0, dy: 0, rect: :control_rect }
    end

    def rect(opts)
      opts = rect_defaults.merge(opts)
      row = opts[:row]
      col = opts[:col]
      if row && col && opts[:w] && opts[:h]
        col_rect = rect_col(col, opts[:w])
        row_rect = rect_row(row, opts[:h])
        result = control_rect.merge(x: col_rect[:x], y: row_rect[:y], w: col_rect[:w], h: row_rect[:h])
      elsif row && !col
        result = rect_row(row, opts[:h]).dup
      elsif col && !row
        result = rect_col(col, opts[:w]).dup
      else
        raise "LayoutTheory::rect unable to process opts #{opts}."
      end

      max_height = opts[:max_height]
      if max_height && max_height >= 0 && max_height < result[:h]
        result[:y] = result[:y] + (result[:h] - max_height) * 2
        result[:h] = max_height
      end
      max_width = opts[:max_width]
      if max_width && max_width >= 0 && max_width < result[:w]
        result[:x] = result[:x] + (result[:w] - max_width) * 2
        result[:w] = max_width
      end

      result[:x] += opts[:dx]
      result[:y] += opts[:dy]

      gutter = @device.grid_area.gutter
      if opts[:include_row_gutter]
        result[:x] -= gutter
        result[:w] += gutter * 2
      end
      if opts[:include_col_gutter]
        result[:y] -= gutter
        result[:h] += gutter * 2
      end
      result[:w] += opts[:dw] if opts[:dw]
      result[:h] += opts[:dh] if opts[:dh]

      result[:row] = opts[:row]
      result[:col] = opts[:col]

      # Cells are laid out from the bottom-left corner; a centred grid moves
      # them by half the logical size, whatever that size is.
      if $velk && $velk.args && $velk.args.grid.name == :center
        result[:x] -= @w.half
        result[:y] -= @h.half
      end
      result
    end

    # Rows count from the top; coordinates from the bottom.
    def rect_row(index, h)
      cache = ((@rect_cache[:row] ||= {})[index] ||= {})
      return cache[h] if cache[h]
      gutter = @device.grid_area.gutter
      cell_size = @device.control_area.cell_size
      row_h = (gutter * (h - 1) + cell_size * h).to_i
      row_h -= 1 if row_h.odd?
      row_y = (control_rect[:y] + gutter * index + cell_size * index).to_i
      row_y += 1 if row_y.odd?
      row_y = @device.h - row_y - row_h
      cache[h] = control_rect.merge(y: row_y, h: row_h)
    end

    def rect_col(index, w)
      cache = ((@rect_cache[:col] ||= {})[index] ||= {})
      return cache[w] if cache[w]
      gutter = @device.grid_area.gutter
      cell_size = @device.control_area.cell_size
      col_x = (control_rect[:x] + gutter * index + cell_size * index).to_i
      col_x -= 1 if col_x.odd? && index + 1 < col_count.half
      col_x += 1 if col_x.odd? && index + 1 >= col_count.half
      col_w = (gutter * (w - 1) + cell_size * w).to_i
      col_w -= 1 if col_w.odd?
      cache[w] = control_rect.merge(x: col_x, w: col_w)
    end

    def rect_center(reference, target)
      dx = (reference.w - target.w).fdiv(2)
      dy = (reference.h - target.h).fdiv(2)
      [target.x - dx, target.y - dy, target.w, target.h]
    end

    def serialize
      { device: @device.serialize }
    end

    def inspect
      serialize.to_s
    end

    def to_s
      serialize.to_s
    end
  end
end
