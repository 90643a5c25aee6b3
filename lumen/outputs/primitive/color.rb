# The colour of an array solid, border or line, from elements 4 to 7.
# Simulation thread (and again on reload).
module Velk
  module Primitive
    # A sprite path in element 4 means the array was written for a sprite and
    # carries no colour here.
    module Color
      def looks_like_a_sprite?
        self[4].is_a?(String)
      end

      def r
        looks_like_a_sprite? ? 0 : self[4]
      end

      def g
        looks_like_a_sprite? ? 0 : self[5]
      end

      def b
        looks_like_a_sprite? ? 0 : self[6]
      end

      def a
        looks_like_a_sprite? ? 255 : self[7]
      end

      def r=(value)
        self[4] = value
      end

      def g=(value)
        self[5] = value
      end

      def b=(value)
        self[6] = value
      end

      def a=(value)
        self[7] = value
      end
    end
  end
end
