# Mixins that make a game's own objects drawable and measurable: AttrRect
# (edges from x, y, w, h) and AttrSprite (every sprite field as an accessor),
# and the macros attr_rect and attr_sprite that Object gains, at class level
# and from inside an instance (at the end).
# Simulation thread (and again on reload).
module AttrRect
  include Velk::Geometry

  # The instance variable first, the object's own reader when it is unset,
  # so a class may compute x, y, w or h in methods of its own.
  def left
    @x || x
  end

  def right
    left + (@w || w)
  end

  def bottom
    @y || y
  end

  def top
    bottom + (@h || h)
  end

  def x1
    left
  end

  def y1
    bottom
  end
end

module AttrSprite
  include AttrRect

  attr_accessor :x, :y, :w, :h, :path, :angle, :a, :r, :g, :b, :tile_x, :tile_y, :tile_w, :tile_h,
                :flip_horizontally, :flip_vertically, :angle_anchor_x, :angle_anchor_y, :id,
                :source_x, :source_y, :source_w, :source_h

  def primitive_marker
    :sprite
  end

  def sprite
    self
  end

  def x1=(value)
    @x = value
  end

  def y1=(value)
    @y = value
  end
end

# Extends Object: the attr_sprite and attr_rect macros.
class Object
  def self.attr_sprite
    include AttrSprite
  end

  def self.attr_rect
    include AttrRect
  end

  # From inside an instance: every instance of the object's class gains it.
  def attr_sprite
    return nil if is_a?(AttrSprite)
    self.class.include AttrSprite
  end

  def attr_rect
    return nil if is_a?(AttrRect)
    self.class.include AttrRect
  end
end
