# The size of an array primitive: w and h from elements 2 and 3, the rect
# it stands in, and the retired half-size names. Simulation thread (and
# again on reload).
module Velk
  module Primitive
    module RectDeprecated
      def w_half
        raise "rect.w_half has been deprecated. Use rect.w.half instead."
      end

      def width_half
        raise "rect.width_half has been deprecated. Use rect.w.half instead."
      end

      def h_half
        raise "rect.h_half has been deprecated. Use rect.h.half instead."
      end

      def height_half
        raise "rect.height_half has been deprecated. Use rect.h.half instead."
      end
    end

    module Rect
      include RectDeprecated

      def w
        self[2] || 0
      end

      def w=(value)
        self[2] = value
      end

      def h
        self[3] || 0
      end

      def h=(value)
        self[3] = value
      end

      def rect
        self[0..3].mark_as_rect!
      end

      def right
        x + w
      end

      def x2
        x + w
      end

      def top
        y + h
      end

      def y2
        y + h
      end

      def center_inside_rect(*other_rect)
        other = other_rect[0].is_a?(Array) ? other_rect[0] : other_rect
        [self[0] + other[0] + other[2].fdiv(2) - self[2].fdiv(2),
         self[1] + other[1] + other[3].fdiv(2) - self[3].fdiv(2),
         self[2], self[3]] + (self[4..-1] || [])
      end

      def shift_rect(*args)
        rect_shift(*args)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :shift_rect, *args)
      end

      def rect_shift(*args)
        amounts = args.flatten
        rect_shift_right(amounts[0]).rect_shift_up(amounts[1])
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift, *args)
      end

      # The rest travels as one nested Array; marking the result flattens it.
      def rect_shift_right(v)
        [x + v, y, w, h, self[4..-1] || []]
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_right, v)
      end

      def rect_shift_left(v)
        rect_shift_right(v * -1)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_left, v)
      end

      def rect_shift_up(v)
        [x, y + v, w, h, self[4..-1] || []]
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_up, v)
      end

      def rect_shift_down(v)
        rect_shift_up(v * -1)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_down, v)
      end

      def to_hash
        { x: x, y: y, w: w, h: h, primitive_marker: :rect }
      end
    end
  end
end
