# The position of an array primitive: x and y (and their x1, y1 names) read
# from elements 0 and 1. Simulation thread (and again on reload).
module Velk
  module Primitive
    module Point
      include Velk::Geometry

      def x
        self[0]
      end

      def x=(value)
        self[0] = value
      end

      def x1
        self[0]
      end

      def x1=(value)
        self[0] = value
      end

      def y
        self[1]
      end

      def y=(value)
        self[1] = value
      end

      def y1
        self[1]
      end

      def y1=(value)
        self[1] = value
      end

      def w
        self[2] || 0
      end

      def h
        self[3] || 0
      end

      def right
        x + w
      end

      def left
        x
      end

      def top
        y + h
      end

      def bottom
        y
      end

      def point
        self[0..1]
      end

      def to_hash
        { x: x, y: y, primitive_marker: :point }
      end

      def associate(hash = nil)
        result = hash ? to_hash.merge(hash) : to_hash
        yield result if block_given?
        result
      end
    end
  end
end
