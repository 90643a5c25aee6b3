# Entities with a fixed property set: one generated subclass per entity
# name, made by new_entity_strict; an undeclared property raises.
# Simulation thread.
module Velk
  class StrictEntity
    # Declared in this order; serialised text keeps it (the interpreter
    # lists instance variables in hash order).
    BASE_PROPERTIES = [:entity_id, :entity_name, :entity_strict, :created_at, :created_at_elapsed,
                       :global_created_at_elapsed, :entity_type,
                       :entity_keys_by_ref].freeze unless const_defined?(:BASE_PROPERTIES, false)

    attr_accessor(*BASE_PROPERTIES)

    # The property names a class adds, in declaration order.
    def self.__properties__
      @__properties__ ||= []
    end

    def self.__add_property__(name)
      name = name.to_sym
      return nil if BASE_PROPERTIES.include?(name) || __properties__.include?(name)
      __properties__ << name
      attr_accessor name
    end

    def self.__property_order__
      chain = []
      klass = self
      while klass && klass != Velk::StrictEntity
        chain.unshift klass
        klass = klass.superclass
      end
      chain.inject(BASE_PROPERTIES.dup) { |names, k| names + k.__properties__ }
    end

    def self.parse_serialization_data(data)
      Velk::Entity.parse_serialization_data(data)
    end

    def initialize(name, init_hash = nil, block = nil)
      @entity_id = Velk::Entity.id!
      @entity_name = name
      @entity_type = name
      @created_at = Kernel.tick_count
      @global_created_at_elapsed = Kernel.global_tick_count
      @entity_strict = true
      @entity_keys_by_ref = {}
      init_hash.each { |key, value| instance_variable_set("@#{key}", value) } if init_hash
      block.call(self) if block
    end

    def [](key)
      send(key)
    end

    def []=(key, value)
      send("#{key}=", value)
    end

    def set!(key, value)
      send("#{key}=", value)
    end

    def as_hash
      self
    end

    def to_hash
      update_entity_keys_by_ref
      __ordered_ivar_hash__
    end

    # Declared properties in declaration order, then any other instance
    # variable by name.
    def __ordered_ivar_hash__
      present = instance_variables
      ordered = self.class.__property_order__.map { |name| "@#{name}".to_sym }.select { |ivar| present.include?(ivar) }
      result = {}
      (ordered + (present - ordered).sort_by(&:to_s)).each do |ivar|
        result[ivar.to_s[1..-1].to_sym] = instance_variable_get(ivar)
      end
      result
    end

    def to_s
      Velk::Entity.literal_text(self, true)
    end

    def inspect
      Velk::Entity.literal_text(self, true)
    end

    # A registered entity name answers for entities of that name only.
    def is_a?(klass)
      registered = Velk::Entity.strict_entities[klass]
      return super unless registered
      klass == @entity_name ? registered : false
    end

    def created_at_elapsed
      Kernel.tick_count - created_at
    end

    # The engine tick at creation is kept under this name.
    def global_created_at_elapsed
      Kernel.global_tick_count - @global_created_at_elapsed
    end

    def hash
      Velk::Entity.__log_once__(:hash_renamed_to_as_hash, Velk::OpenEntity::HASH_RENAMED_WARNING)
      super
    end

    def attributes=(*opts)
      raise Velk::OpenEntity::ATTRIBUTES_ERROR
    end

    def clear!
      instance_variables.each { |ivar| instance_variable_set(ivar, nil) }
      nil
    end

    def update_entity_keys_by_ref
      @entity_keys_by_ref = Velk::Entity.keys_by_ref(__ordered_ivar_hash__)
    end

    def load_entity_data!(data)
      @entity_id = Velk::Entity.id!
      data.each do |key, value|
        self.class.__add_property__(key) unless respond_to?(key)
        self[key] = Velk::Entity.parse_serialization_data(value)
      end
      refs = data[:entity_keys_by_ref]
      refs.each { |other, main| self[other] = instance_variable_get("@#{main}") } if refs
      self
    rescue => e
      raise "* ERROR:\nFailed to load entity data from:\n\n#+begin_src\n#{data}\n#+end_src\n\n" \
            "The save data looks to be corrupt.\n\n** INNER EXCEPTION:\n#{e}\n"
    end

    def method_missing(m, *args)
      raise "* ERROR:\nThe *strict* entity with name :#{@entity_name} doesn't have the property #{m}. " \
            "When converting\n" \
            "an entity to a strict entity (going from \"args.state.new_entity\" to " \
            "\"args.state.new_entity_strict\")\n" \
            "all possible properties must be defined when the entity was originially created. Make sure\n" \
            "#{m} is defined within args.state.new_entity_strict(:#{@entity_name}) do ... end.\n\n"
    end
  end
end
