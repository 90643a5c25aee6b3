# An array marked as a line: its two end points and colour. Simulation
# thread (and again on reload).
module Velk
  module Primitive
    module Line
      include Determined

      def primitive_marker
        :line
      end

      def x
        self[0]
      end

      def x=(value)
        self[0] = value
      end

      def y
        self[1]
      end

      def y=(value)
        self[1] = value
      end

      def x2
        self[2]
      end

      def x2=(value)
        self[2] = value
      end

      def y2
        self[3]
      end

      def y2=(value)
        self[3] = value
      end

      def w
        raise "Lines do not support :w."
      end

      def h
        raise "Lines do not support :h."
      end

      def to_hash
        { x: x, y: y, x2: x2, y2: y2, r: r, g: g, b: b, a: a, primitive_marker: :line }
      end
    end
  end
end
