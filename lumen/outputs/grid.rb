# The game's logical coordinate system (args.grid): origin at the
# bottom-left or at the centre, told to the host through FFI::Draw#set_grid;
# converts between logical and host coordinates. Simulation thread (made on
# the main thread while the runtime is constructed).
module Velk
  class Grid
    include Velk::Serialize

    SCREEN_Y_DIRECTION = -1.0 unless const_defined?(:SCREEN_Y_DIRECTION, false)

    attr_accessor :name, :bottom, :top, :left, :right, :center_x, :center_y, :rect,
                  :origin_x, :origin_y, :left_margin, :bottom_margin, :ffi_draw

    def initialize(runtime)
      @runtime = runtime
      @ffi_draw = runtime.ffi_draw
      origin_bottom_left!
    end

    def w
      @runtime.logical_width
    end

    def h
      @runtime.logical_height
    end

    def w_half
      w.half
    end

    def h_half
      h.half
    end

    def center
      @center
    end

    def bottom_right
      __mark__([@right, @bottom], :point)
    end

    def origin_bottom_left!
      return nil if @name == :bottom_left
      @name = :bottom_left
      @origin_x = 0.0
      @origin_y = h
      @left = 0.0
      @right = w
      @bottom = 0.0
      @top = h
      @center_x = w.half
      @center_y = h.half
      @left_margin = 0.0
      @bottom_margin = 0.0
      __origin_changed__
    end

    def origin_center!
      return nil if @name == :center
      @name = :center
      @origin_x = w.half
      @origin_y = h.half
      @left = -w.half
      @right = w.half
      @bottom = -h.half
      @top = h.half
      @center_x = 0.0
      @center_y = 0.0
      __origin_changed__
    end

    def transform_x(x)
      @origin_x + x
    end

    def untransform_x(x)
      x - @origin_x
    end

    def transform_y(y)
      @origin_y + y * SCREEN_Y_DIRECTION
    end

    # Flipping twice gives the input back, so both directions share one formula.
    def untransform_y(y)
      @origin_y + y * SCREEN_Y_DIRECTION
    end

    def __origin_changed__
      @rect = __mark__([@left, @bottom, w, h], :rect)
      @center = __mark__([@center_x, @center_y], :point)
      @ffi_draw.set_grid(@origin_x, @origin_y, SCREEN_Y_DIRECTION)
      nil
    end

    # Arrays learn rect and point with the primitive conversions, which may
    # load later; until then the grid keeps plain Arrays.
    def __mark__(array, kind)
      array.respond_to?(kind) ? array.send(kind) : array
    end
  end
end
