# An array marked as a solid. Simulation thread (and again on reload).
module Velk
  module Primitive
    module Solid
      include Determined

      def primitive_marker
        :solid
      end

      def to_hash
        { x: x, y: y, w: w, h: h, r: r, g: g, b: b, a: a, primitive_marker: :solid }
      end
    end
  end
end
