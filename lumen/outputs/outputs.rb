# One render pass as the game describes it: args.outputs for the window, and
# one Velk::Outputs per render target. The output collections mark what they
# receive as their kind and index it by id; Velk::PixelArray is the pixel
# buffer of args.pixel_array. Simulation thread (and again on reload).
module Velk
  class FlatArray < Array
    include FlatArrayDeprecated

    # Arrays hold no instance variables: the three settings live in
    # singleton readers.
    def initialize(reference_name, mark_method, outputs_with_ids)
      super()
      define_singleton_method(:reference_name) { reference_name }
      define_singleton_method(:mark_method) { mark_method }
      define_singleton_method(:outputs_with_ids) { outputs_with_ids }
    end

    # The host's native push does the same for the common shapes (a plain
    # Hash or attr_sprite object, a fresh Array of values, an Array of
    # both) and answers false, having done nothing, for everything else.
    def <<(other)
      return self if __push_natively__(other)
      $perf_counter_outputs_push_count += 1
      add_dwim(other)
    end

    unless method_defined?(:__push_natively__)
      def __push_natively__(other)
        false
      end
    end

    # A Symbol looks a primitive up by its id.
    def [](index, length = nil)
      return outputs_with_ids[index] if index.is_a?(Symbol)
      length.nil? ? super(index) : super(index, length)
    end

    def add_dwim(os)
      os = resolve_collection(os)
      return self if os.nil?

      if resolved?(os)
        id = os.id
        outputs_with_ids[id] = os if id
        push(os)
        return self
      end

      if os.is_a?(Array) && __all_marked__?(os)
        os.each { |o| mark_and_id!(o) }
        concat(os)
        return self
      end

      if __single_primitive__?(os)
        mark_and_id!(os)
        push(os)
        return self
      end

      os.each { |o| add_dwim(o) }
      self
    end

    # The plural converters' rule of what a value stands for (every Array
    # has it from Velk::Primitive::ConversionCapabilities), under the name the
    # native push checks.
    alias_method :resolve_collection, :outputs_resolve_collection

    def resolved?(o)
      return true if o.is_a?(Hash)
      return true if o.is_a?(Velk::OpenEntity)
      return true if o.respond_to?(:draw_override)
      marker = o.primitive_marker
      marker ? marker != :pending : marker
    end

    def mark_and_id!(o)
      $perf_counter_primitive_is_array += 1 if o.is_a?(Array)
      id = o.id
      outputs_with_ids[id] = o if id
      return nil if resolved?(o)
      o.send(mark_method)
    end

    # Every element already carries a marker (:pending counts).
    def __all_marked__?(list)
      i = 0
      count = list.length
      while i < count
        return false unless list.at(i).primitive_marker
        i += 1
      end
      true
    end

    # One primitive written as an array: it holds a plain value, or it is a
    # rect followed by a colour, or it starts with a point tuple.
    def __single_primitive__?(os)
      if os.is_a?(Array)
        return true if __holds_a_value__?(os)
        return true if !os.empty? && __numbers__?(os.at(1), 3)
      end
      __numbers__?(os.at(0), 2)
    end

    def __holds_a_value__?(list)
      i = 0
      count = list.length
      while i < count
        return true if list.at(i).is_a?(ValueType)
        i += 1
      end
      false
    end

    def __numbers__?(value, count)
      value.is_a?(Array) && value.length == count && value.all? { |v| v.is_a?(Numeric) }
    end
  end

  class PixelArray
    attr_accessor :width, :height, :pixels

    def initialize
      @width = 0
      @height = 0
      @pixels = []
    end
  end

  class Outputs
    include OutputsDeprecated

    attr_accessor :target, :width, :height, :transient, :sounds, :outputs_with_ids

    # The collections of a pass: a pair per draw layer (the kinds' and the
    # mixed ones, lumen/outputs/primitive_kinds.rb), and the screenshots.
    Primitive::DRAW_LAYERS.each { |collection, static_collection| attr_reader collection, static_collection }
    attr_reader :screenshots

    # Each layer's collections by name and instance variable, the mark
    # method of what they receive (a kind's, or none for a mixed layer), and
    # whether clear_non_static leaves the first (reserved has its own).
    LAYER_COLLECTIONS = Primitive::DRAW_LAYERS.map do |collection, static_collection|
      kind = Primitive::KINDS.find { |_, kind_collection| kind_collection == collection }
      [collection, static_collection, :"@#{collection}", :"@#{static_collection}",
       kind ? kind[3] : :mark_assert!, collection == :reserved].freeze
    end.freeze

    def initialize(opts = {})
      @target = opts[:target] ? opts[:target].to_s : nil
      @width = opts[:width] || $velk.logical_width
      @height = opts[:height] || $velk.logical_height
      @transient = false
      @background_color = opts[:background_color_override] || default_background_color
      @sounds = []
      @outputs_with_ids = {}
      @static_outputs_with_ids = {}
      @args = opts[:args]

      ids = @outputs_with_ids
      static_ids = @static_outputs_with_ids
      LAYER_COLLECTIONS.each do |collection, static_collection, ivar, static_ivar, mark_method|
        instance_variable_set(ivar, FlatArray.new(collection, mark_method, ids))
        instance_variable_set(static_ivar, FlatArray.new(static_collection, mark_method, static_ids))
      end
      @screenshots = FlatArray.new(:screenshots, :mark_as_sprite!, ids)
    end

    def w
      @width
    end

    def w=(value)
      @width = value
    end

    def h
      @height
    end

    def h=(value)
      @height = value
    end

    def default_background_color
      [230, 230, 230, 255]
    end

    # Keeps the value as given once each of its parts has shown that it
    # converts to a number.
    def background_color=(value)
      return nil if value == @background_color
      r, g, b, a = value
      r.to_i if r
      g.to_i if g
      b.to_i if b
      a.to_i if a
      @background_color = value
    rescue Exception => e
      name = @target ? "args.outputs[:#{@target}].background_color" : "args.outputs.background_color"
      Velk::Primitive.reraise e, "* ERROR: Failed to set background_color for Output.\n" \
                                 "The ~value~ sent to\n\n  #{name}=\n\nlooks invalid\n\n" \
                                 "  #{value} (#{value.class.to_s})\n\n" \
                                 "~Outputs#background_color must be an ~Array~ with three or four values " \
                                 "representing the background color's rgba. For example:\n\n" \
                                 "#+begin_src\n  #{name} = [255, 0, 0] # red background\n#+end_src\n\n" \
                                 "#{e.message}\n\n"
    end

    # What the host clears the pass with: black until the game has loaded,
    # missing parts filled from the default.
    def background_color
      return [0, 0, 0] unless $velk.load_status == :ready
      return [0, 0, 0] if Kernel.global_tick_count < 0
      r, g, b, a = @background_color
      [(r || 230).to_i, (g || 230).to_i, (b || 230).to_i, (a || 255).to_i]
    end

    def tick
      @width ||= $velk.logical_width
      @height ||= $velk.logical_height
      @sounds = [] if @sounds.nil?
      # Legacy sounds become audio entries.
      @sounds = @sounds.map { |s| Velk::Sound.parse(s) } unless @sounds.empty?
      nil
    end

    def can_screenshot?
      Kernel.tick_count > 0
    end

    def clear_non_static
      @background_color = default_background_color
      @screenshots.clear if can_screenshot?
      @outputs_with_ids.clear
      LAYER_COLLECTIONS.each { |_, _, ivar, _, _, kept| instance_variable_get(ivar).clear unless kept }
      nil
    end

    def clear_non_static_reserved
      @reserved.clear
      nil
    end

    def clear
      clear_non_static
      LAYER_COLLECTIONS.each { |_, _, _, static_ivar| instance_variable_get(static_ivar).clear }
      @static_outputs_with_ids.clear
      nil
    end

    def serialize
      {
        solids: __serialize_collection__(@solids),
        sprites: __serialize_collection__(@sprites),
        lines: __serialize_collection__(@lines),
        labels: __serialize_collection__(@labels),
        sounds: __serialize_collection__(@sounds || []),
        borders: __serialize_collection__(@borders),
        primitives: __serialize_collection__(@primitives),
        static_solids: __serialize_collection__(@static_solids),
        static_borders: __serialize_collection__(@static_borders),
        static_sprites: __serialize_collection__(@static_sprites),
        static_lines: __serialize_collection__(@static_lines),
        static_labels: __serialize_collection__(@static_labels),
        static_primitives: __serialize_collection__(@static_primitives)
      }
    end

    # An element without a serialized form of its own is written as its text.
    def __serialize_collection__(collection)
      collection.map { |o| o.respond_to?(:serialize) ? o.serialize : o.to_s }
    end

    def inspect
      serialize.to_s
    end

    def [](name)
      @args.render_target(name)
    end
  end
end
