# Turning framework objects into plain Hashes for exception dumps and the
# console (the fallbacks every other object answers are in
# lumen/core/object/serialization.rb). Simulation thread.
module Velk
  module Serialize
    # One entry per instance variable that holds something; values that are
    # not plain become Arrays or their own serialize.
    def serialize
      result = {}
      __serialize_ivars__.each do |ivar|
        value = instance_variable_get(ivar)
        next unless value
        key = ivar.to_s[1..-1].gsub("=", "").to_sym
        result[key] = if value.is_a?(ValueType)
                        value
                      elsif value.is_a?(Enumerable)
                        value.to_a
                      else
                        value.serialize
                      end
      end
      result
    end

    def inspect
      serialize.to_s
    end

    # The interpreter lists instance variables in hash order, which would
    # shuffle the keys from run to run: declared attributes come first, in
    # declaration order (base classes first), then the rest by name.
    def __serialize_ivars__
      present = instance_variables
      ordered = []
      self.class.ancestors.reverse_each do |klass|
        next unless klass.is_a?(Class) && klass.respond_to?(:attributes)
        names = klass.attributes
        next unless names.is_a?(Array)
        names.each do |name|
          ivar = "@#{name}".to_sym
          ordered << ivar if present.include?(ivar) && !ordered.include?(ivar)
        end
      end
      ordered + (present - ordered).sort_by(&:to_s)
    end

    # Shows the help on giving a class its own serialize, once. Logging may
    # inspect objects itself, so a nested call is dropped.
    def self.__help_once__(klass, *ids)
      return nil if @__in_help__
      begin
        @__in_help__ = true
        log_once(*ids, Velk::Help.serialization_implementation_help(klass))
      ensure
        @__in_help__ = false
      end
      nil
    end
  end
end
