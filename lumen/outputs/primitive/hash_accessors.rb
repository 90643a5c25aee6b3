# Extends Hash with the primitive accessors: a Hash is drawn through these,
# with the fallbacks to :rect, :point, :rgb and :rgba. Simulation thread (and
# again on reload).
class Hash
  def primitive_marker
    marker = self[:primitive_marker]
    return marker if marker
    return :label if self[:text]
    return :sprite if self[:path]
    return :line if self[:x2]
    nil
  end

  def label
    self[:primitive_marker] = :label
    self
  end

  def solid
    self[:primitive_marker] = :solid
    self
  end

  def border
    self[:primitive_marker] = :border
    self
  end

  def line
    self[:primitive_marker] = :line
    self
  end

  def sprite
    self[:primitive_marker] = :sprite
    self
  end

  def x
    value = self[:x]
    return value if value
    rect = self[:rect]
    return rect.x if rect
    point = self[:point]
    return point.x if point
    nil
  end

  def y
    value = self[:y]
    return value if value
    rect = self[:rect]
    return rect.y if rect
    point = self[:point]
    return point.y if point
    nil
  end

  def w
    value = self[:w]
    return value if value
    rect = self[:rect]
    return rect.w if rect
    nil
  end

  def h
    value = self[:h]
    return value if value
    rect = self[:rect]
    return rect.h if rect
    nil
  end

  def x1
    self[:x]
  end

  def y1
    self[:y]
  end

  def x1=(value)
    self[:x] = value
  end

  def y1=(value)
    self[:y] = value
  end

  def r
    value = self[:r]
    return value if value
    __color_component__(:r, 0)
  end

  def g
    value = self[:g]
    return value if value
    __color_component__(:g, 1)
  end

  def b
    value = self[:b]
    return value if value
    __color_component__(:b, 2)
  end

  def a
    value = self[:a]
    return value if value
    __color_component__(:a, 3)
  end

  def __color_component__(component, index)
    rgb = self[:rgb]
    return __get_color_from_array_or_primitive(rgb, component, index) if rgb
    rgba = self[:rgba]
    return __get_color_from_array_or_primitive(rgba, component, index) if rgba
    nil
  end

  # A plain Array is read by position; a marked primitive or any object with
  # colour accessors answers for itself.
  def __get_color_from_array_or_primitive(v, component, index = nil)
    index ||= [:r, :g, :b, :a].index(component)
    return v[index] if v.is_a?(Array) && !v.is_a?(Velk::Primitive::Determined)
    v.send(component)
  end

  def text
    self[:text]
  end

  def path
    self[:path]
  end

  def angle
    self[:angle]
  end

  def x2
    self[:x2]
  end

  def y2
    self[:y2]
  end

  def size_enum
    self[:size_enum]
  end

  def alignment_enum
    self[:alignment_enum]
  end

  def font
    self[:font]
  end

  def tile_x
    self[:tile_x]
  end

  def tile_y
    self[:tile_y]
  end

  def tile_w
    self[:tile_w]
  end

  def tile_h
    self[:tile_h]
  end

  def source_x
    self[:source_x]
  end

  def source_y
    self[:source_y]
  end

  def source_w
    self[:source_w]
  end

  def source_h
    self[:source_h]
  end

  def flip_horizontally
    self[:flip_horizontally]
  end

  def flip_vertically
    self[:flip_vertically]
  end

  def angle_anchor_x
    self[:angle_anchor_x]
  end

  def angle_anchor_y
    self[:angle_anchor_y]
  end

  def dx
    self[:dx]
  end

  def dy
    self[:dy]
  end

  def pos
    self[:pos]
  end

  def z
    self[:z]
  end

  def at
    self[:at]
  end

  [:x, :y, :dx, :dy, :x2, :y2, :w, :h, :text, :size_enum, :alignment_enum, :r, :g, :b, :a, :font,
   :tile_x, :tile_y, :tile_w, :tile_h, :source_x, :source_y, :source_w, :source_h,
   :flip_horizontally, :flip_vertically, :angle_anchor_x, :angle_anchor_y, :angle, :at, :path,
   :pos, :z].each do |name|
    define_method("#{name}=") { |value| self[name] = value }
  end
end
