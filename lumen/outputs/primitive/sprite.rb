# An array marked as a sprite: its fields by position, from x to the
# source rectangle. Simulation thread (and again on reload).
module Velk
  module Primitive
    module Sprite
      include Determined

      # FIELDS, the fields by position, is made from the host's sprite
      # record (render/render_commands.h) into the generated
      # primitive_kinds.rb; a unit test holds these readers to it.

      def primitive_marker
        :sprite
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

      def w
        self[2]
      end

      def w=(value)
        self[2] = value
      end

      def h
        self[3]
      end

      def h=(value)
        self[3] = value
      end

      def path
        self[4]
      end

      def path=(value)
        self[4] = value
      end

      def angle
        self[5]
      end

      def angle=(value)
        self[5] = value
      end

      def a
        self[6]
      end

      def a=(value)
        self[6] = value
      end

      def r
        self[7]
      end

      def r=(value)
        self[7] = value
      end

      def g
        self[8]
      end

      def g=(value)
        self[8] = value
      end

      def b
        self[9]
      end

      def b=(value)
        self[9] = value
      end

      def tile_x
        self[10]
      end

      def tile_x=(value)
        self[10] = value
      end

      def tile_y
        self[11]
      end

      def tile_y=(value)
        self[11] = value
      end

      def tile_w
        self[12]
      end

      def tile_w=(value)
        self[12] = value
      end

      def tile_h
        self[13]
      end

      def tile_h=(value)
        self[13] = value
      end

      def flip_horizontally
        self[14]
      end

      def flip_horizontally=(value)
        self[14] = value
      end

      def flip_vertically
        self[15]
      end

      def flip_vertically=(value)
        self[15] = value
      end

      def angle_anchor_x
        self[16]
      end

      def angle_anchor_x=(value)
        self[16] = value
      end

      def angle_anchor_y
        self[17]
      end

      def angle_anchor_y=(value)
        self[17] = value
      end

      def source_x
        self[18]
      end

      def source_x=(value)
        self[18] = value
      end

      def source_y
        self[19]
      end

      def source_y=(value)
        self[19] = value
      end

      def source_w
        self[20]
      end

      def source_w=(value)
        self[20] = value
      end

      def source_h
        self[21]
      end

      def source_h=(value)
        self[21] = value
      end

      def to_hash
        result = {}
        FIELDS.each { |name| result[name] = send(name) }
        result[:primitive_marker] = :sprite
        result
      end
    end
  end
end
