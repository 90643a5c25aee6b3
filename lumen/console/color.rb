# The console's colours: one r, g, b, a Array, splatted into primitives.
# Simulation thread.
module Velk
  class Console
    class Color
      # Keeps the caller's Array itself; a three-element one gains alpha 255.
      def initialize(color)
        @color = color
        @color << 255 if @color.length == 3
      end

      def mult_alpha(alpha_modifier)
        Color.new([@color[0], @color[1], @color[2], (@color[3].to_f * alpha_modifier).to_i])
      end

      def to_a
        @color
      end

      def to_h
        { r: @color[0], g: @color[1], b: @color[2], a: @color[3] }
      end
    end
  end
end
