# An array marked as a border. Simulation thread (and again on reload).
module Velk
  module Primitive
    module Border
      include Determined

      def primitive_marker
        :border
      end

      def to_hash
        { x: x, y: y, w: w, h: h, r: r, g: g, b: b, a: a, primitive_marker: :border }
      end
    end
  end
end
