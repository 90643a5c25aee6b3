# The nil coercion: nil and false answer arithmetic and comparisons softly,
# and an unset args.state attribute arms a one-shot method_missing that
# creates it on the next call. Extends NilClass, FalseClass and TrueClass;
# Velk::Runtime#disable_nil_coersion! (lumen/runtime/runtime.rb) turns it off.
# Runs on the simulation thread.
ARRAY_WHITELIST = [:map, :flat_map, :map_with_index] unless Object.const_defined?(:ARRAY_WHITELIST)

module NilClassFalseClass
  def +(other)
    __check_thrash__!(:+)
    return other if other.is_a?(Array) || other.is_a?(Numeric) || other.is_a?(String)
    return nil if other.nil? || other.equal?(false)
    raise "* ERROR:\n:+ not handled for NilClassFalseClass and #{other.class.to_s}.\n\n"
  end

  def -(other)
    __check_thrash__!(:-)
    return [] if other.is_a?(Array)
    return other * -1 if other.is_a?(Numeric)
    return nil if other.nil? || other.equal?(false)
    raise "* ERROR:\n:- not handled for NilClassFalseClass and #{other.class.to_s}.\n\n"
  end

  def *(other)
    __check_thrash__!(:*)
    return 0 if other.is_a?(Numeric)
    return nil if other.nil? || other.equal?(false)
    raise "* ERROR:\n:* not handled for NilClassFalseClass and #{other.class.to_s}.\n\n"
  end

  def /(other)
    __check_thrash__!(:/)
    return 0 if other.is_a?(Numeric)
    return nil if other.nil? || other.equal?(false)
    raise "* ERROR:\n:/ not handled for NilClassFalseClass and #{other.class.to_s}.\n\n"
  end

  def >(other)
    __check_thrash__!(:>)
    nil
  end

  def >=(other)
    __check_thrash__!(:>=)
    nil
  end

  def <(other)
    __check_thrash__!(:<)
    nil
  end

  def <=(other)
    __check_thrash__!(:<=)
    nil
  end

  def frame_index(*args)
    nil
  end

  def serialize
    nil
  end

  def to_hash
    nil
  end

  def merge(*args)
    nil
  end

  def feels_like_an_array?(name)
    ARRAY_WHITELIST.include?(name)
  end

  def __check_thrash__!(m)
    nil
  end

  # Arms the coercion on the receiver's singleton class (NilClass or
  # FalseClass), replacing any earlier arming.
  def assign_method_missing(hash, name, thrash_counter)
    klass = singleton_class
    klass.send(:define_method, :__check_thrash__!) do |m|
      thrash_counter[m] = 0 unless thrash_counter[m]
      thrash_counter[m] += 1 unless m == :[] || m == :[]=
      count = thrash_counter[m]
      if count == 3
        log "* WARNING: Method invocation on a nil value detected.\nThe method #{m} was invoked on #{name} within args.state, but #{name} has a\nvalue of nil (the invocation of #{m} was suppressed). Consider setting\na default value for #{name} to avoid null reference exceptions later on.\"\n\n"
      end
      if count > 5
        unassign_method_missing_and_raise "* ERROR:\nThe method #{m} was invoked on #{name} within args.state, but #{name} has\na value of nil. The temporary coersion of this nil value, has reached it's\ninvocation limit.\n\nHere are the details:\n\n#{hash}\n\nmember: [#{m}]\nattribute: [#{name}].\n\nSet a default value for this property.\n\n"
      end
      nil
    end
    klass.send(:define_method, :method_missing) do |m, *args, &block|
      if args.length >= 2
        unassign_method_missing_and_raise "* ERROR:\nUndefined method for #{self.class.to_s}. Method: #{m}.\n\n"
      end
      __check_thrash__!(m)
      if ARRAY_WHITELIST.include?(m)
        []
      elsif m == :<< && args.length == 1
        hash[name] = []
        hash[name] << args[0]
      elsif m == :set!
        hash[name] = Velk::OpenEntity.new
        hash[name].set!(*args)
      elsif name.to_s == m.to_s.gsub("=", "")
        hash[name] = args[0]
      else
        hash[name] = Velk::OpenEntity.new(name) unless hash[name]
        hash[name].send(m, *args, &block)
      end
    end
    nil
  end

  # Disarms: undefined calls go to NIL, whose error names NilClass, and the
  # call counting stops.
  def unassign_method_missing
    klass = singleton_class
    klass.send(:define_method, :method_missing) do |m, *args, &block|
      NIL.method_missing(m, *args, &block)
    end
    klass.send(:define_method, :__check_thrash__!) { |m| nil }
    nil
  end

  def unassign_method_missing_and_raise(error)
    unassign_method_missing
    raise error
  end
end

class NilClass
  include NilClassFalseClass

  # Ruby's own ordering of nil; sort and max over nils would otherwise reach
  # an armed method_missing. Kept outside the coercion module so that
  # disabling the coercion leaves it.
  def <=>(other)
    equal?(other) ? 0 : nil
  end
end

class FalseClass
  include ValueType
  include NilClassFalseClass

  def <=>(other)
    equal?(other) ? 0 : nil
  end
end

class TrueClass
  include ValueType
end
