# Entity ids, the registry of strict entity classes, the two entity
# factories and the reading of saved entity data. Simulation thread.
module Velk
  class Entity
    def self.id!
      @id ||= 0
      @id += 1
    end

    def self.__reset_id__!
      @id = 0
    end

    def self.strict_entities
      @strict_entities ||= {}
    end

    def self.new_entity(entity_type, init_hash = nil, block = nil)
      e = Velk::OpenEntity.new(entity_type)
      e.entity_type = entity_type
      e.created_at = Kernel.tick_count
      e.global_created_at = Kernel.global_tick_count
      init_hash.each { |key, value| e.as_hash[key] = value } if init_hash
      block.call(e) if block
      e
    end

    # The first creation of a name runs the block on a throwaway open entity
    # to learn the property names; the class made from them is reused after.
    def self.new_entity_strict(entity_type, init_hash = nil, block = nil)
      klass = strict_entities[entity_type]
      unless klass
        init_hash ||= {}
        sample = new_entity(entity_type, init_hash, block)
        klass = Class.new(Velk::StrictEntity)
        init_hash.each_key { |key| klass.__add_property__(key) }
        sample.as_hash.each_key { |key| klass.__add_property__(key) unless init_hash.key?(key) }
        strict_entities[entity_type] = klass
      end
      klass.new(entity_type, init_hash, block)
    end

    def self.parse_serialization_data(value)
      if value.is_a?(Hash) && value[:entity_id] && value[:entity_strict]
        e = new_entity_strict(value[:entity_name], value)
        e.load_entity_data!(value)
        e
      elsif value.is_a?(Hash) && value[:entity_id]
        e = Velk::OpenEntity.new
        e.load_entity_data!(value)
        e
      elsif value.is_a?(Array)
        value.map { |element| parse_serialization_data(element) }
      else
        value
      end
    end

    # An entity's entity_keys_by_ref from its properties (name => value):
    # names after the first of a group holding the very same object point at
    # that first name, so a load can share the object again.
    def self.keys_by_ref(properties)
      groups = {}
      properties.each do |key, value|
        next if key == :entity_keys_by_ref
        (groups[value.object_id] ||= []) << key
      end
      refs = {}
      groups.each_value do |keys|
        keys[1..-1].each { |key| refs[key] = keys[0] }
      end
      refs
    end

    # Entity text in the interpreter's literal syntax. The interpreter's own
    # inspect writes a Hash or Array it has met before in the same call as
    # "{...}" or "[...]", also when it is merely shared; such text cannot be
    # read back, so shared values are written out in full here (the
    # entity's entity_keys_by_ref shares them again on load). Only a value
    # inside itself is cut, as nil. With refresh, every entity on the way
    # brings its entity_keys_by_ref up to date first.
    def self.literal_text(value, refresh = false, path = [])
      case value
      when nil, true, false, Numeric, String, Symbol
        value.inspect
      when Hash, Array, Velk::OpenEntity, Velk::StrictEntity
        return "nil" if path.include?(value.object_id)
        path = path + [value.object_id]
        if value.is_a?(Velk::OpenEntity) || value.is_a?(Velk::StrictEntity)
          value.update_entity_keys_by_ref if refresh
          value = value.is_a?(Velk::OpenEntity) ? value.instance_variable_get(:@hash) : value.__ordered_ivar_hash__
        end
        if value.is_a?(Hash)
          pairs = value.map do |key, element|
            "#{literal_text(key, refresh, path)}=>#{literal_text(element, refresh, path)}"
          end
          "{#{pairs.join(", ")}}"
        else
          "[#{value.map { |element| literal_text(element, refresh, path) }.join(", ")}]"
        end
      else
        value.inspect
      end
    end

    # Framework messages go through the logger.
    def self.__log__(level, text)
      send(level, text)
    end

    def self.__log_once__(id, text)
      log_once(id, text)
    end
  end
end
