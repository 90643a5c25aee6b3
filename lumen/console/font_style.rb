# The console's text style: font, size and line spacing, measured once
# through the host. Simulation thread.
module Velk
  class Console
    class FontStyle
      attr_reader :font, :size_enum, :line_height

      def initialize(font:, size_enum:, line_height:)
        @font = font
        @size_enum = size_enum
        @line_height = line_height
      end

      # Width and height of "W": the console's letter cell.
      def letter_size
        @letter_size ||= $velk.calcstringbox("W", @size_enum, @font)
      end

      def line_height_px
        @line_height_px ||= letter_size[1] * @line_height
      end

      # The label fills the band from y to y + line_height_px.
      def label(x:, y:, text:, color:, alignment_enum: 0)
        {
          x: x, y: y + line_height_px, text: text, font: @font, size_enum: @size_enum,
          alignment_enum: alignment_enum
        }.merge(color.to_h).label
      end
    end
  end
end
