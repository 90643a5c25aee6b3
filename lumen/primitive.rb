# Render primitives: the kind modules an Array is extended with when it is
# marked as a solid, sprite, label, line or border, the vocabulary every
# Array gets to mark itself on first use, and the primitive accessors of Hash.
# Simulation thread (and again on reload).
module Velk
  module Primitive
    # Puts a grep_source command into the console prompt, where there is a
    # console: the errors below point the developer at the lines to change.
    def self.set_grep_command(*pairs)
      runtime = $velk
      console = runtime && runtime.respond_to?(:console) && runtime.console
      return nil unless console && console.respond_to?(:set_command)
      command = "$velk.grep_source #{pairs.map(&:inspect).join(", ")}"
      console.set_command(command.gsub("\n", " ").split(" ").reject(&:empty?).join(" "))
    end

    # The contract text of a kind, where the help texts are in the image.
    def self.contract_text(name)
      return "" unless Velk.const_defined?(:Help, false) && Velk::Help.respond_to?(:primitive_contract)
      text = Velk::Help.primitive_contract(name).to_s
      text.end_with?("\n") || text.empty? ? text : "#{text}\n"
    end

    # Raises the caught exception's class again with a composed message;
    # a class that cannot be made from a message alone gives a RuntimeError.
    def self.reraise(e, message)
      error = begin
        e.class.new(message)
      rescue Exception
        RuntimeError.new(message)
      end
      raise error
    end

    # Names the value, the method and its arguments, where the framework's
    # raise_immediately is in the image; else the exception as it came.
    def self.raise_immediately(value, e, m, *args)
      raise e unless value.respond_to?(:raise_immediately)
      value.raise_immediately(e, m, *args)
    end

    # The value's class chain for error texts.
    def self.hierarchy_of(value)
      return value.better_class_hierarchy_information if value.respond_to?(:better_class_hierarchy_information)
      value.class
    end

    module Common
      def primitive_marker
        :pending
      end

      # One Hash argument at a time: the interpreter's Hash#merge takes one.
      def merge(*args)
        result = to_hash
        args.each { |other| result = result.merge(other) }
        result.send(primitive_marker)
      end
    end

    module Point
      include Velk::Geometry

      def x
        self[0]
      end

      def x=(value)
        self[0] = value
      end

      def x1
        self[0]
      end

      def x1=(value)
        self[0] = value
      end

      def y
        self[1]
      end

      def y=(value)
        self[1] = value
      end

      def y1
        self[1]
      end

      def y1=(value)
        self[1] = value
      end

      def w
        self[2] || 0
      end

      def h
        self[3] || 0
      end

      def right
        x + w
      end

      def left
        x
      end

      def top
        y + h
      end

      def bottom
        y
      end

      def point
        self[0..1]
      end

      def to_hash
        { x: x, y: y, primitive_marker: :point }
      end

      def associate(hash = nil)
        result = hash ? to_hash.merge(hash) : to_hash
        yield result if block_given?
        result
      end
    end

    module RectDeprecated
      def w_half
        raise "rect.w_half has been deprecated. Use rect.w.half instead."
      end

      def width_half
        raise "rect.width_half has been deprecated. Use rect.w.half instead."
      end

      def h_half
        raise "rect.h_half has been deprecated. Use rect.h.half instead."
      end

      def height_half
        raise "rect.height_half has been deprecated. Use rect.h.half instead."
      end
    end

    module Rect
      include RectDeprecated

      def w
        self[2] || 0
      end

      def w=(value)
        self[2] = value
      end

      def h
        self[3] || 0
      end

      def h=(value)
        self[3] = value
      end

      def rect
        self[0..3].mark_as_rect!
      end

      def right
        x + w
      end

      def x2
        x + w
      end

      def top
        y + h
      end

      def y2
        y + h
      end

      def center_inside_rect(*other_rect)
        other = other_rect[0].is_a?(Array) ? other_rect[0] : other_rect
        [self[0] + other[0] + other[2].fdiv(2) - self[2].fdiv(2),
         self[1] + other[1] + other[3].fdiv(2) - self[3].fdiv(2),
         self[2], self[3]] + (self[4..-1] || [])
      end

      def shift_rect(*args)
        rect_shift(*args)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :shift_rect, *args)
      end

      def rect_shift(*args)
        amounts = args.flatten
        rect_shift_right(amounts[0]).rect_shift_up(amounts[1])
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift, *args)
      end

      # The rest travels as one nested Array; marking the result flattens it.
      def rect_shift_right(v)
        [x + v, y, w, h, self[4..-1] || []]
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_right, v)
      end

      def rect_shift_left(v)
        rect_shift_right(v * -1)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_left, v)
      end

      def rect_shift_up(v)
        [x, y + v, w, h, self[4..-1] || []]
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_up, v)
      end

      def rect_shift_down(v)
        rect_shift_up(v * -1)
      rescue Exception => e
        Velk::Primitive.raise_immediately(self, e, :rect_shift_down, v)
      end

      def to_hash
        { x: x, y: y, w: w, h: h, primitive_marker: :rect }
      end
    end

    # A primitive whose kind is settled.
    module Determined
    end

    # Colour of solids, borders and lines; a sprite path in element 4 means
    # the array was written for a sprite and carries no colour here.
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

    module Solid
      include Determined

      def primitive_marker
        :solid
      end

      def to_hash
        { x: x, y: y, w: w, h: h, r: r, g: g, b: b, a: a, primitive_marker: :solid }
      end
    end

    module Border
      include Determined

      def primitive_marker
        :border
      end

      def to_hash
        { x: x, y: y, w: w, h: h, r: r, g: g, b: b, a: a, primitive_marker: :border }
      end
    end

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

    module Line
      include Determined

      def primitive_marker
        :line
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

      def x2
        self[2]
      end

      def x2=(value)
        self[2] = value
      end

      def y2
        self[3]
      end

      def y2=(value)
        self[3] = value
      end

      def w
        raise "Lines do not support :w."
      end

      def h
        raise "Lines do not support :h."
      end

      def to_hash
        { x: x, y: y, x2: x2, y2: y2, r: r, g: g, b: b, a: a, primitive_marker: :line }
      end
    end

    module Sprite
      include Determined

      FIELDS = [:x, :y, :w, :h, :path, :angle, :a, :r, :g, :b, :tile_x, :tile_y, :tile_w, :tile_h,
                :flip_horizontally, :flip_vertically, :angle_anchor_x, :angle_anchor_y,
                :source_x, :source_y, :source_w, :source_h]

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

    # Every Array's primitive vocabulary: the first use of a field marks the
    # array as the kind that field implies, and the kind module answers from
    # then on.
    module ConversionCapabilities
      # Each kind's modules, searched first to last once marked.
      SOLID_CHAIN = [Rect, Point, Color, Solid, Common]
      BORDER_CHAIN = [Rect, Point, Color, Border, Common]
      LINE_CHAIN = [Color, Line, Point, Common]
      LABEL_CHAIN = [Point, Label, Common]
      SPRITE_CHAIN = [Rect, Point, Sprite, Common]

      def point
        mark_as_point!
      end

      def solid
        mark_as_solid!
      end

      def sprite
        mark_as_sprite!
      end

      def label
        mark_as_label!
      end

      def line
        mark_as_line!
      end

      def border
        mark_as_border!
      end

      def mark_as_primitive!(type)
        extend(type) unless is_a?(type)
        self
      end

      def mark_as_common!
        return self if is_a?(Velk::Primitive::Common)
        flatten!
        extend(Velk::Primitive::Common)
        self
      end

      def mark_as_point!
        mark_as_common!
        mark_as_primitive!(Velk::Primitive::Point)
      end

      def mark_as_rect!
        mark_as_common!
        mark_as_point!
        mark_as_primitive!(Velk::Primitive::Rect)
      end

      # The host marks a fresh array natively, giving it the same chain
      # without invalidating the interpreter's method cache; false when it
      # cannot prove the result would be the same.
      unless method_defined?(:__mark_fresh_natively__)
        def __mark_fresh_natively__(chain)
          false
        end
      end

      # A fresh array takes its whole chain in one extend, in the order the
      # step-by-step marking below would give it.
      def __mark_fresh__(chain)
        return self if __mark_fresh_natively__(chain)
        i = 0
        count = length
        while i < count
          if at(i).is_a?(Array)
            flatten!
            break
          end
          i += 1
        end
        extend(*chain)
      end

      def mark_as_solid!
        return __mark_fresh__(SOLID_CHAIN) unless is_a?(Velk::Primitive::Common)
        mark_as_common!
        mark_as_primitive!(Velk::Primitive::Solid)
        mark_as_primitive!(Velk::Primitive::Color)
        mark_as_rect!
      end

      def mark_as_border!
        return __mark_fresh__(BORDER_CHAIN) unless is_a?(Velk::Primitive::Common)
        mark_as_common!
        mark_as_primitive!(Velk::Primitive::Border)
        mark_as_primitive!(Velk::Primitive::Color)
        mark_as_rect!
      end

      def mark_as_line!
        return __mark_fresh__(LINE_CHAIN) unless is_a?(Velk::Primitive::Common)
        mark_as_common!
        mark_as_point!
        mark_as_primitive!(Velk::Primitive::Line)
        mark_as_primitive!(Velk::Primitive::Color)
      end

      def mark_as_label!
        return __mark_fresh__(LABEL_CHAIN) unless is_a?(Velk::Primitive::Common)
        mark_as_common!
        mark_as_primitive!(Velk::Primitive::Label)
        mark_as_point!
      end

      def mark_as_sprite!
        return __mark_fresh__(SPRITE_CHAIN) unless is_a?(Velk::Primitive::Common)
        mark_as_common!
        mark_as_primitive!(Velk::Primitive::Sprite)
        mark_as_rect!
      end

      # The mixed collections take only arrays that already carry a kind.
      def mark_assert!
        marker = primitive_marker
        return nil if marker && marker != :pending
        if self[0].is_a?(Symbol)
          Velk::Primitive.set_grep_command(
            [":solid", "remove the symbol and call the .solid method on the array."],
            [":sprite", "remove the symbol and call the .sprite method on the array."],
            [":label", "remove the symbol and call the .label method on the array."],
            [":line", "remove the symbol and call the .line method on the array."],
            [":border", "remove the symbol and call the .border method on the array."]
          )
          rest = self[1..-1]
          raise "* ERROR:\nCannot add #{self} to outputs.(primitives|debug|reserved).\n\n" \
                "The symbol marker has been deprecated. You need to remove the symbol and instead do the following:\n\n" \
                "#{rest}.solid\n#{rest}.label\n#{rest}.sprite\n#{rest}.line\n#{rest}.border\n\n"
        end
        Velk::Primitive.set_grep_command([".primitives", "you may need to call one of the methods above on this line."])
        raise "* ERROR:\nCannot add #{self} to outputs.(primitives|debug|reserved).\n\n" \
              "Auto-guessing the primitive has been deprecated. You need to mark #{self} explicitly as a primitive. " \
              "To do so, do one of the following:\n\n" \
              "#{self}.solid\n#{self}.label\n#{self}.sprite\n#{self}.line\n#{self}.border\n\n"
      end

      def x
        mark_as_point!
        x
      end

      def x=(value)
        mark_as_point!
        self.x = value
      end

      def y
        mark_as_point!
        y
      end

      def y=(value)
        mark_as_point!
        self.y = value
      end

      def left
        mark_as_point!
        left
      end

      def bottom
        mark_as_point!
        bottom
      end

      def angle_given_point(*args)
        mark_as_point!
        angle_given_point(*args)
      end

      def angle_to(*args)
        mark_as_point!
        angle_to(*args)
      end

      def angle_from(*args)
        mark_as_point!
        angle_from(*args)
      end

      def x1
        mark_as_line!
        x1
      end

      def x1=(value)
        mark_as_line!
        self.x1 = value
      end

      def y1
        mark_as_line!
        y1
      end

      def y1=(value)
        mark_as_line!
        self.y1 = value
      end

      def x2
        mark_as_line!
        x2
      end

      def y2
        mark_as_line!
        y2
      end

      def w
        mark_as_rect!
        w
      end

      def w=(value)
        mark_as_rect!
        self.w = value
      end

      def h
        mark_as_rect!
        h
      end

      def h=(value)
        mark_as_rect!
        self.h = value
      end

      def width
        mark_as_rect!
        w
      end

      def height
        mark_as_rect!
        h
      end

      def right
        mark_as_rect!
        right
      end

      def top
        mark_as_rect!
        top
      end

      def rect
        mark_as_rect!
        rect
      end

      [:inside_rect?, :intersects_rect?, :intersect_rect?, :scale_rect, :scale_rect_extended,
       :center_inside_rect, :anchor_rect, :shift_rect, :rect_shift, :rect_shift_right, :rect_shift_left,
       :rect_shift_up, :rect_shift_down, :w_half, :width_half, :h_half, :height_half].each do |name|
        define_method(name) do |*args, **kw|
          mark_as_rect!
          kw.empty? ? send(name, *args) : send(name, *args, **kw)
        end
      end

      def text
        mark_as_label!
        text
      end

      def text=(value)
        mark_as_label!
        self.text = value
      end

      def path
        mark_as_sprite!
        path
      end

      def path=(value)
        mark_as_sprite!
        self.path = value
      end

      def angle
        mark_as_sprite!
        angle
      end

      def angle=(value)
        mark_as_sprite!
        self.angle = value
      end

      def a
        raise_ambigous!(:a)
      end

      def a=(value)
        raise_ambigous!(:a=)
      end

      def to_hash
        raise_ambigous!(:to_hash)
      end

      def associate(hash = nil)
        raise_ambigous!(:associate)
      end

      def raise_ambigous!(m)
        suggestions = [:solid, :label, :sprite, :line, :border]
        suggestions += [:rect, :point] if m == :to_hash
        raise "* ERROR:\nThe invocation of :#{m} is ambiguous on #{self} #{Velk::Primitive.hierarchy_of(self)}.\n\n" \
              "You need first tell me what kind of primitive you're trying to create:\n\n" +
              suggestions.map { |kind| "self.#{kind}.#{m}\n" }.join + "\n"
      end

      # Plural converters: the array's contents become primitives of one kind,
      # in place.
      def sprites
        __convert_contents__(:mark_as_sprite!, :sprite)
      end

      def solids
        __convert_contents__(:mark_as_solid!, :solid)
      end

      def labels
        __convert_contents__(:mark_as_label!, :label)
      end

      def borders
        __convert_contents__(:mark_as_border!, :border)
      end

      def lines
        __convert_contents__(:mark_as_line!, :line)
      end

      def __convert_contents__(mark_method, primitive_name)
        copy = dup
        clear
        outputs_add_dwim(copy, mark_method, primitive_name)
      end

      def outputs_add_dwim(os, mark_method, primitive_name)
        os = outputs_resolve_collection(os)
        return self if os.nil?
        if outputs_resolved?(os)
          push(os)
        elsif os.is_a?(Enumerable) && os.all? { |o| o.primitive_marker }
          os.each { |o| outputs_mark!(o, mark_method, primitive_name) }
          concat(os.to_a)
        elsif os.is_a?(Enumerable) && __one_primitive__?(os)
          outputs_mark!(os, mark_method, primitive_name)
          push(os)
        elsif os.is_a?(Enumerable)
          os.each { |o| outputs_add_dwim(o, mark_method, primitive_name) }
        else
          push(os)
        end
        self
      rescue Exception => e
        Velk::Primitive.reraise e, "* ERROR:\nArray##{primitive_name}s\n" \
                       "Failed to convert #{Velk::Primitive.hierarchy_of(os)} to a primitive.\n\n" \
                       "A primitive must respond to :primitive_marker, and then subsequently\n" \
                       "respond to  ALL the methods required for that specific marker:\n\n" \
                       "#{Velk::Primitive.contract_text(primitive_name)}\n#{e.message}"
      end

      # A list of values is one primitive; so is a rect followed by a colour.
      def __one_primitive__?(os)
        return true if os.any? { |o| o.is_a?(ValueType) }
        colour = os.to_a[1]
        colour.is_a?(Array) && colour.length == 3 && colour.all? { |c| c.is_a?(Numeric) }
      end

      def outputs_mark!(o, mark_method, primitive_name)
        return nil if outputs_resolved?(o)
        o.send(mark_method)
        raise "Primitive conversion failed.\n" if o.primitive_marker != primitive_name
        nil
      end

      def outputs_resolved?(o)
        return true if o.is_a?(Hash)
        marker = o.primitive_marker
        marker && marker != :pending
      end

      def outputs_resolve_collection(target)
        return nil if !target || target.is_a?(ValueType)
        return (target.empty? ? nil : target) if target.is_a?(Array)
        return target if target.is_a?(Hash)
        if target.is_a?(Enumerable)
          list = target.to_a
          return list.empty? ? nil : list
        end
        target
      end
    end
  end
end

class Object
  # Everything answers the draw walk's questions of kind and id; only
  # primitives say more than nil.
  def primitive_marker
    nil
  end

  unless method_defined?(:id)
    def id
      nil
    end
  end
end

# The primitive accessors of Hash: a Hash is drawn through these, with the
# fallbacks to :rect, :point, :rgb and :rgba.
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
