# An array marked as a label: its text, size and alignment enums and colour
# in the short and the long form. Simulation thread (and again on reload).
module Velk
  module Primitive
    module Label
      include Determined

      def primitive_marker
        :label
      end

      def text
        self[2]
      end

      def text=(value)
        self[2] = value
      end

      # Long form (length 4, 5, 8 and more) carries the size and alignment
      # enums before the colour; the short form (3, 6, 7) does not.
      def defines_enums?
        count = length
        return false if count < 3
        return false if count == 6 || count == 7
        return nil if count == 3
        true
      end

      def size_enum
        defines_enums? ? self[3] : 0
      end

      def size_enum=(value)
        __raise_no_enums__ unless defines_enums?
        self[3] = value
      end

      def alignment_enum
        defines_enums? ? self[4] : 0
      end

      def alignment_enum=(value)
        __raise_no_enums__ unless defines_enums?
        self[4] = value
      end

      def r
        defines_enums? ? self[5] : self[3]
      end

      def g
        defines_enums? ? self[6] : self[4]
      end

      def b
        defines_enums? ? self[7] : self[5]
      end

      def a
        defines_enums? ? self[8] : self[6]
      end

      def r=(value)
        if defines_enums?
          self[5] = value
        else
          self[3] = value
        end
      end

      def g=(value)
        if defines_enums?
          self[6] = value
        else
          self[4] = value
        end
      end

      def b=(value)
        if defines_enums?
          self[7] = value
        else
          self[5] = value
        end
      end

      def a=(value)
        if defines_enums?
          self[8] = value
        else
          self[6] = value
        end
      end

      def font
        self[9]
      end

      def font=(value)
        self[9] = value
      end

      def w
        raise "Labels do not support :w."
      end

      def h
        raise "Labels do not support :h."
      end

      # A label has no size of its own (w and h raise), so its hash form
      # carries the text in their place.
      def to_hash
        { x: x, y: y, text: text, r: r, g: g, b: b, a: a, primitive_marker: :label }
      end

      def __raise_no_enums__
        raise "* ERROR:\nIt doesn't look like this label is structured in such a way that allows for text_size.\n\n"
      end
    end
  end
end
