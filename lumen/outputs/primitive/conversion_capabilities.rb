# Every Array's primitive vocabulary (included into Array): the first use
# of a field marks the array as the kind that field implies, and the kind
# module answers from then on. Simulation thread (and again on reload).
module Velk
  module Primitive
    module ConversionCapabilities
      # Each kind's modules, searched first to last once marked, are the
      # constants SOLID_CHAIN, SPRITE_CHAIN and so on: the build makes them
      # from the host's list of kinds (render/primitive_kinds.h) and loads
      # them right after this file.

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

      # What a value stands for: nothing (nil, false, a plain value, an empty
      # collection), the Array or Hash itself, or the list an Enumerable
      # gives. The output collections take the same rule as their own
      # resolve_collection.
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
