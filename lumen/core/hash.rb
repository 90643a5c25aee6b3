# Extends Hash: general helpers, rectangle edges, copies, associate, pretty
# text. Runs on the simulation thread (and again on reload).
class Hash
  include Velk::Geometry

  # The interpreter's own inspect writes a shared Hash in full each time and
  # only a Hash inside itself as "{...}".
  def to_s
    inspect
  end

  def serialize
    self
  end

  def to_hash
    self
  end

  def rect
    self
  end

  # A test on the hash's text, not on its keys. The interpreter's
  # String#include? takes only Strings, so anything else is looked for by
  # its inspect text (a Symbol :a as ":a").
  def include?(*args)
    text = to_s
    args.all? { |arg| text.include?(arg.is_a?(String) ? arg : arg.inspect) }
  end

  def left
    self[:x]
  end

  def bottom
    self[:y]
  end

  def right
    self[:x] + self[:w]
  end

  def top
    self[:y] + self[:h]
  end

  def s
    self[:s]
  end

  def id
    self[:id]
  end

  def shift_rect(dx, dy)
    merge(x: (x || 0) + dx, y: (y || 0) + dy)
  end

  def anchor_rect(x_perc, y_perc)
    merge(x: self[:x] - self[:w] * x_perc, y: self[:y] - self[:h] * y_perc)
  end

  def associate(hash = nil)
    merged = to_hash.merge(hash || {})
    block_given? ? yield(merged) : merged
  rescue => e
    raise_immediately(e, :associate, hash)
  end

  def new_entity(entity_type, &block)
    Velk::Entity.new_entity(entity_type, self, block)
  end

  def new_entity_strict(entity_type, &block)
    Velk::Entity.new_entity_strict(entity_type, self, block)
  end

  def pretty_format(char = " ")
    Hash.pretty_format(self, char)
  end

  def self.pretty_format(hash, char = " ")
    __pretty_format__(hash, char, [])
  end

  # visiting holds the hashes on the current path: a hash met again inside
  # itself is written "{...}" instead of being walked forever.
  def self.__pretty_format__(hash, char, visiting)
    visiting = visiting + [hash.object_id]
    pairs = hash.map do |key, value|
      key_text = __pretty_format_key__(key)
      value_text = __pretty_format_value__(value, char, visiting)
      "#{char}#{char}#{key_text} => #{value_text.indent_lines(key_text.length + 4, char)}"
    end
    "{\n" + pairs.join(",\n").indent_lines(2, char) + "\n}"
  end

  def self.__pretty_format_key__(key)
    if key.is_a?(Symbol)
      ":#{key}"
    elsif key.is_a?(String)
      "\"#{key}\""
    else
      key.to_s
    end
  end

  def self.__pretty_format_value__(value, char, visiting)
    if value.is_a?(Symbol)
      ":#{value}"
    elsif value.is_a?(String)
      "\"#{value}\""
    elsif value.nil?
      "nil"
    elsif value.is_a?(Hash)
      visiting.include?(value.object_id) ? "{...}" : __pretty_format__(value, char, visiting)
    else
      value.to_s
    end
  end
end
