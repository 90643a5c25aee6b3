# The open attribute bag behind args.state and new_entity: any property name
# reads and writes; the first use of a name gives this one object a reader
# or writer for it. Simulation thread.
module Velk
  class OpenEntity
    RESERVED_KEYS = [:entity_id, :entity_type, :__thrash_count__, :entity_name,
                     :created_at, :global_created_at].freeze unless const_defined?(:RESERVED_KEYS, false)

    ARRAY_INDEXER_WARNING = "* IMPORTANT:\nThis dynamic entity contains array indexers. You may want to use " \
                            "attributes instead of the hash function to exclude reserved keys which are not " \
                            "numeric.\n\n" unless const_defined?(:ARRAY_INDEXER_WARNING, false)

    HASH_RENAMED_WARNING = "* WARNING:\nEntity#hash has been renamed to Entity#as_hash so as not to clober " \
                           "Object#hash. If you get a weird exception later on, this may end up being why " \
                           "(since now this function returns a fixnum and not a dictionary).\n" unless const_defined?(:HASH_RENAMED_WARNING, false)

    ATTRIBUTES_ERROR = "* ERROR: You cannot use the property ~attributes~ for an object under ~args.state~ " \
                       "because it would overwrite ~Object::attributes~. Please pick a different property " \
                       "name." unless const_defined?(:ATTRIBUTES_ERROR, false)

    attr_accessor :__touched__, :__contains_array_indexers__

    alias_method :__original_eq_eq__, :== unless method_defined?(:__original_eq_eq__)

    def self.parse_serialization_data(data)
      Velk::Entity.parse_serialization_data(data)
    end

    def initialize(name = nil)
      @hash = { entity_id: Velk::Entity.id! }
      @hash[:entity_name] = name if name
      @hash[:entity_keys_by_ref] = {}
    end

    def as_hash
      if @__contains_array_indexers__ && !@has_been_warned_about_array_indexers
        @has_been_warned_about_array_indexers = true
        Velk::Entity.__log__(:log_important, ARRAY_INDEXER_WARNING)
      end
      @hash
    end

    def hash
      Velk::Entity.__log_once__(:hash_renamed_to_as_hash, HASH_RENAMED_WARNING)
      super
    end

    def ==(other)
      return true if equal?(other)
      return entity_id == other if other.is_a?(Numeric)
      nil
    end

    def entity_id
      as_hash[:entity_id]
    end

    def attributes
      as_hash.reject { |key, _| RESERVED_KEYS.include?(key) }
    end

    def __reserved_keys__
      RESERVED_KEYS
    end

    def update_entity_keys_by_ref
      @hash[:entity_keys_by_ref] = Velk::Entity.keys_by_ref(@hash)
    end

    # The text brings entity_keys_by_ref up to date, here and in every
    # entity inside.
    def to_s
      Velk::Entity.literal_text(self, true)
    end

    def inspect
      Velk::Entity.literal_text(self)
    end

    def with_meta(o, meta)
      ObjectMetadata.with_meta(o, meta)
    end

    def meta(o)
      ObjectMetadata.meta(o)
    end

    def meta!(o)
      ObjectMetadata.meta!(o)
    end

    def __meta__
      ObjectMetadata.__meta__
    end

    def load_entity_data!(data)
      @hash[:entity_id] = Velk::Entity.id!
      data.each { |key, value| self[key] = Velk::Entity.parse_serialization_data(value) }
      refs = data[:entity_keys_by_ref]
      refs.each { |other, main| @hash[other] = @hash[main] } if refs
      self
    rescue => e
      raise "* ERROR:\nFailed to load entity data from:\n\n#+begin_src\n#{Velk::Literal.excerpt(data)}\n#+end_src\n\n" \
            "The save data looks to be corrupt.\n\n** INNER EXCEPTION:\n#{e}\n"
    end

    def new_entity(entity_type, init_hash = nil, &block)
      Velk::Entity.new_entity(entity_type, init_hash, block)
    end

    def new_entity_strict(entity_type, init_hash = nil, &block)
      Velk::Entity.new_entity_strict(entity_type, init_hash, block)
    end

    def old?
      lifetime = @hash[:lifetime]
      return false unless lifetime.is_a?(Numeric)
      created_at_elapsed > lifetime
    end

    def new?(tick_count_override = nil)
      created_at_elapsed == (tick_count_override || Kernel.tick_count)
    end

    def created_at_elapsed
      Kernel.tick_count - as_hash[:created_at]
    end

    def global_created_at_elapsed
      Kernel.global_tick_count - as_hash[:global_created_at]
    end

    def set!(key, value)
      if key.is_a?(Array)
        key.each { |k| @hash[k.to_sym] = value }
      else
        @hash[key.to_sym] = value
      end
      value
    end

    def attributes=(*opts)
      raise ATTRIBUTES_ERROR
    end

    def clear!
      @hash.clear
    end

    # The interpreter's send hands a name it cannot find to method_missing
    # with the wrong arguments (entity.send(:x=, 10) would store something
    # else), and the nil coercion reaches new properties by send: such
    # names go to method_missing here directly.
    def send(name, *args, &block)
      return method_missing(name.to_sym, *args, &block) unless respond_to?(name, true)
      super
    end

    def __send__(name, *args, &block)
      return method_missing(name.to_sym, *args, &block) unless respond_to?(name, true)
      super
    end

    def method_missing(name, *args, &block)
      raise NoMethodError.new("undefined method '#{name}' for #{Velk::OpenEntity}", name) if block
      if name == :[]
        key = args[0]
        value = as_hash[key]
        __arm_nil_coercion__(value, key)
        value
      elsif name == :[]=
        key = args[0]
        @__contains_array_indexers__ = true if !@hash[key] && key.is_a?(Integer)
        @hash[key] = args[1]
      elsif args.empty?
        __define_reader__(name)
        send(name)
      elsif args.length == 1 && name.to_s.include?("=")
        __define_writer__(name)
        send(name, args[0])
      end
    end

    # A missing property answers softly for a few calls, so that a chain
    # such as state.player.x can start from nothing. Once the coercion is
    # disabled nil no longer has the method, and a missing key is just nil.
    def __arm_nil_coercion__(value, key)
      return nil if value || $disable_nil_coersion
      thrash = (@hash[:__thrash_count__] ||= {})
      value.assign_method_missing(@hash, key, thrash)
    end

    def __define_reader__(name)
      singleton_class.send(:define_method, name) do
        @__touched__ = true
        value = as_hash[name]
        __arm_nil_coercion__(value, name)
        value
      end
    end

    def __define_writer__(name)
      key = name.to_s.gsub("=", "").to_sym
      singleton_class.send(:define_method, name) do |value|
        @__touched__ = true
        @hash[key] = value
      end
    end
  end
end
