# Extends Array: general helpers, and an Array#+ that explains a wrong
# operand. Runs on the simulation thread (and again on reload).
module ArrayDeprecated
  def any_intersects_rect?(*args)
    raise "* ERROR:\n~Array#any_intersects_rect?~ (with an \"s\") has been removed.\nUse ~Array#any_intersect_rect?~ instead (remove the \"s\").\n\n* NOTE:\nRuby's naming convention is to *never* include the \"s\" for\ninterrogative method names (methods that end with a ?). It\ndoesn't sound grammatically correct, but that has been the\nrule for a long time (and why intersects_rect? has been deprecated).\n"
  end

  def value(*args)
    log_once(:array_value_deprecated, "* WARNING:\n~Array#value~ has been deprecated. Use ~Array#at~.\n")
    at(*args)
  end
end

class Array
  include Velk::Primitive::ConversionCapabilities
  include ArrayDeprecated

  # The interpreter marks every Array it has written and writes one met
  # again as "[...]", even when it is only shared ([x, x]). Only a value
  # inside itself is cut: the mark is taken off once the Array is written.
  def _inspect(recur_list)
    return "[]" if empty?
    return "[...]" if recur_list[object_id]
    recur_list[object_id] = true
    begin
      "[" + map { |element| element._inspect(recur_list) }.join(", ") + "]"
    ensure
      recur_list.delete(object_id)
    end
  end

  alias_method :__original_add__, :+ unless method_defined?(:__original_add__)

  def self.reject_nil(a)
    a.reject { |e| e.nil? }
  end

  def self.reject_falsey(a)
    a.reject { |e| !e }
  end

  def reject_nil
    Array.reject_nil(self)
  end

  def reject_false
    Array.reject_falsey(self)
  end

  def reject_falsey
    Array.reject_falsey(self)
  end

  def product(other_array = nil)
    other_array ||= self
    results = []
    last = self[-1]
    other_last = other_array[-1]
    each do |x|
      other_array.each do |y|
        results << (block_given? ? yield(x, y, last, other_last) : [x, y])
      end
    end
    block_given? ? results.flatten : results
  end

  def serialize
    self
  end

  def to_a_pairs
    each_slice(2).to_a
  end

  def pairs_to_hash
    result = {}
    each { |pair| result[pair[0]] = pair[1] }
    result
  end

  def map_2d
    results = []
    each_with_index do |row, row_index|
      row.each_with_index do |value, column_index|
        results << yield(row_index, column_index, value)
      end
    end
    results
  end

  def any_intersect_rect?(other, tolerance = 0.1)
    any? { |rect| rect.intersect_rect?(other, tolerance) }
  end

  def sample
    return nil if empty?
    self[((rand * (length - 1)) + 0.5).to_i]
  end

  def rest
    self[1..-1] || []
  end

  def +(other)
    return __original_add__(other.to_a) if other.is_a?(Enumerable)
    raise_with_caller(RuntimeError.new("* ERROR:\n#{other.class.to_s} doesn't look like an Array.\n\n#{other}\n\nAttempted to invoke :+ against something that doesn't look like an Array (it's a(n) #{other.class.to_s}). Did you mean to use << instead of :+? The :<< function adds a single item, while the :+ function adds multiple items and expects an Array.\n\n"), nil)
  end

  def include_any?(*items)
    items.any? { |item| include?(item) }
  end

  def map_with_index(*opts, &block)
    map.with_index(*opts, &block)
  end
end
