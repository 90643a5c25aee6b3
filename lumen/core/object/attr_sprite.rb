# Extends Object: the attr_sprite and attr_rect macros, at class level and
# from inside an instance. Simulation thread (and again on reload).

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
