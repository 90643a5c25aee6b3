# Saved state as text: writes values in the interpreter's literal syntax and
# reads that text back without evaluating it, so a save file (shared or
# downloaded) can hold data only, never code. Simulation thread.
#
# Accepted: Hashes, Arrays, Strings (with their escapes), Symbols, Integers,
# Floats, nil, true and false; state entities are written as their property
# Hashes. Everything else is refused, when writing as when reading.
module Velk
  class Literal
    # Containers nest at most this deep, in what is written as in what is
    # read: the reader recurses, and the interpreter's stack ends a little
    # above 80 levels.
    MAX_DEPTH = 64 unless const_defined?(:MAX_DEPTH, false)

    # Error messages quote at most this much of a save's text.
    EXCERPT_LENGTH = 200 unless const_defined?(:EXCERPT_LENGTH, false)

    # Symbols that are operators, longest first.
    OPERATOR_SYMBOLS = ["[]=", "[]", "<=>", "===", "==", "=~", "!=", "!~", "<<", ">>", "<=", ">=", "**",
                        "+@", "-@", "!", "<", ">", "+", "-", "*", "/", "%", "&", "|", "^", "~"].freeze unless const_defined?(:OPERATOR_SYMBOLS, false)

    ESCAPES = { "n" => "\n", "t" => "\t", "r" => "\r", "f" => "\f", "v" => "\v", "a" => "\a", "b" => "\b",
                "e" => "\e", "s" => " " }.freeze unless const_defined?(:ESCAPES, false)

    class << self
      # The text of value, as the interpreter's inspect writes it, except
      # that a value met twice is written out in full each time (inspect
      # writes "[...]", which no reader can take back).
      def write(value)
        out = []
        __write__ value, out, [], []
        out.join
      end

      # The value the text holds; raises with the place of the first thing
      # that is not a literal.
      def read(text)
        new(text.to_s).read_all
      end

      # The start of a save's text for a message: a large save is not
      # quoted whole.
      def excerpt(text)
        text = text.to_s
        text.length > EXCERPT_LENGTH ? "#{text[0, EXCERPT_LENGTH]}... (#{text.length} characters)" : text
      end

      # A float's text with the fewest digits that read back as the same
      # float. The host's C library chooses and reads the digits; a bare
      # interpreter (no host) has only its own text and reader.
      def float_text(value)
        (ffi = __ffi_misc__) ? ffi.float_to_text(value) : value.inspect
      end

      def float_from_text(text)
        (ffi = __ffi_misc__) ? ffi.float_from_text(text) : text.to_f
      end

      def __ffi_misc__
        return @ffi_misc if @ffi_misc
        return nil unless Object.const_defined?(:FFI) && FFI.const_defined?(:Misc)
        return nil unless FFI::Misc.method_defined?(:float_to_text)
        @ffi_misc = FFI::Misc.new
      end

      def __write__(value, out, open, keys)
        if value.nil? || value == true || value == false || value.is_a?(Integer) || value.is_a?(String) ||
           value.is_a?(Symbol)
          out << value.inspect
        elsif value.is_a?(Float)
          if (value - value) != 0.0
            __refuse__ keys, "the number #{value}, which a save cannot hold: only finite numbers can be read back"
          end
          out << float_text(value)
        elsif value.is_a?(Hash) || value.is_a?(Array)
          __write_container__ value, value, out, open, keys
        elsif (hash = __entity_hash__(value))
          __write_container__ value, hash, out, open, keys
        else
          __refuse__ keys, "an object of class #{value.class.name || value.class.inspect}, which has no literal form " \
                           "that a save can be read back from"
        end
      end

      def __write_container__(owner, value, out, open, keys)
        if open.any? { |o| o.equal?(owner) || o.equal?(value) }
          __refuse__ keys, "itself (the value contains itself), and a save cannot hold a cycle"
        end
        if keys.size >= MAX_DEPTH
          __refuse__ keys, "values nested more than #{MAX_DEPTH} deep, more than a save can be read back with"
        end
        open.push owner
        open.push value unless value.equal?(owner)
        if value.is_a?(Hash)
          out << "{"
          first = true
          value.each do |key, element|
            out << ", " unless first
            first = false
            keys.push [:key, key]
            __write__ key, out, open, keys
            keys.pop
            out << "=>"
            keys.push [:value, key]
            __write__ element, out, open, keys
            keys.pop
          end
          out << "}"
        else
          out << "["
          value.each_with_index do |element, index|
            out << ", " unless index == 0
            keys.push [:value, index]
            __write__ element, out, open, keys
            keys.pop
          end
          out << "]"
        end
        open.pop
        open.pop unless value.equal?(owner)
        nil
      end

      # The property Hash of a state entity (its references brought up to
      # date first), or nil for any other object.
      def __entity_hash__(value)
        if Velk.const_defined?(:OpenEntity, false) && value.is_a?(Velk::OpenEntity)
          value.update_entity_keys_by_ref if value.respond_to?(:update_entity_keys_by_ref)
          value.as_hash
        elsif Velk.const_defined?(:StrictEntity, false) && value.is_a?(Velk::StrictEntity)
          value.to_hash
        end
      end

      def __refuse__(keys, what)
        place = "the state"
        keys.each do |kind, key|
          place = kind == :key ? "a key of #{place}" : "#{place}[#{key.inspect}]"
        end
        raise "* ERROR:\nThe state cannot be saved: #{place} holds #{what}.\n"
      end
    end

    # The text is read byte by byte: @at is a byte offset, and a character
    # beyond ASCII passes through as its bytes (indexing by characters
    # would count from the start of the text at every step).
    def initialize(text)
      @text = text
      @size = text.bytesize
      @at = 0
      @depth = 0
    end

    # The byte at i as a one-byte String; nil past the end.
    def __at__(i)
      i < @size ? @text.byteslice(i, 1) : nil
    end

    def read_all
      __blanks__
      value = __value__
      __blanks__
      __fail__ "more text after the value" if @at < @size
      value
    end

    def __value__(key_position = false)
      c = __peek__
      case c
      when "{" then __nested__ { __hash__ }
      when "[" then __nested__ { __array__ }
      when "\"" then __string__
      when ":" then __symbol__(key_position)
      when "-", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" then __number__
      when nil then __fail__ "the end of the text where a value was expected"
      else
        word = __word__
        return nil if word == "nil"
        return true if word == "true"
        return false if word == "false"
        __fail__ word.empty? ? "#{c.inspect}" : "#{word.inspect}"
      end
    end

    def __nested__
      @depth += 1
      __fail__ "values nested more than #{MAX_DEPTH} deep" if @depth > MAX_DEPTH
      value = yield
      @depth -= 1
      value
    end

    def __hash__
      @at += 1
      result = {}
      __blanks__
      if __peek__ == "}"
        @at += 1
        return result
      end
      loop do
        key = __value__(true)
        __blanks__
        __expect__ "=>"
        __blanks__
        result[key] = __value__
        __blanks__
        c = __peek__
        @at += 1
        return result if c == "}"
        @at -= 1
        __expect__ ","
        __blanks__
      end
    end

    def __array__
      @at += 1
      result = []
      __blanks__
      if __peek__ == "]"
        @at += 1
        return result
      end
      loop do
        result << __value__
        __blanks__
        c = __peek__
        @at += 1
        return result if c == "]"
        @at -= 1
        __expect__ ","
        __blanks__
      end
    end

    # A double-quoted string and its escapes. "#{", "#$" and "#@" would run
    # code in Ruby: the writer always escapes them, so here they are refused.
    def __string__
      start = @at
      @at += 1
      out = []
      loop do
        c = __at__(@at)
        __fail__ "a string that does not end", start if c.nil?
        @at += 1
        case c
        when "\""
          return out.join
        when "\\"
          out << __escape__
        when "#"
          following = __at__(@at)
          if following == "{" || following == "$" || following == "@"
            @at -= 1
            __fail__ "code inside a string (\"##{following}\")"
          end
          out << c
        else
          out << c
        end
      end
    end

    def __escape__
      c = __at__(@at)
      __fail__ "a string that does not end" if c.nil?
      @at += 1
      return ESCAPES[c] if ESCAPES.key?(c)
      case c
      when "x"
        digits = __digits_of__("0123456789abcdefABCDEF", 2)
        __fail__ "\\x without hex digits" if digits.empty?
        digits.to_i(16).chr
      when "u"
        if __at__(@at) == "{"
          @at += 1
          codes = []
          loop do
            __skip_spaces__
            break if __at__(@at) == "}"
            digits = __digits_of__("0123456789abcdefABCDEF", 6)
            __fail__ "a \\u{...} escape without hex digits" if digits.empty?
            codes << __utf8__(digits.to_i(16))
          end
          @at += 1
          codes.join
        else
          digits = __digits_of__("0123456789abcdefABCDEF", 4)
          __fail__ "a \\u escape without four hex digits" unless digits.length == 4
          __utf8__(digits.to_i(16))
        end
      when "0", "1", "2", "3", "4", "5", "6", "7"
        @at -= 1
        (__digits_of__("01234567", 3).to_i(8) & 0xFF).chr
      when "\n"
        ""
      else
        c
      end
    end

    def __utf8__(code)
      __fail__ "a \\u escape beyond Unicode" if code > 0x10FFFF
      bytes = if code < 0x80
                [code]
              elsif code < 0x800
                [0xC0 | (code >> 6), 0x80 | (code & 0x3F)]
              elsif code < 0x10000
                [0xE0 | (code >> 12), 0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F)]
              else
                [0xF0 | (code >> 18), 0x80 | ((code >> 12) & 0x3F), 0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F)]
              end
      bytes.map(&:chr).join
    end

    # Operator symbols and a trailing "=" can run into a following "=>"
    # (":a==>1" is :a= before "=>"): of the possible ends, the longest one
    # that the surroundings allow is taken.
    def __symbol__(key_position)
      start = @at
      @at += 1
      return __string__.to_sym if __peek__ == "\""
      candidates = OPERATOR_SYMBOLS.select { |op| @text.byteslice(@at, op.bytesize) == op }
      if candidates.empty?
        prefix = if __at__(@at) == "$" then "$"
                 elsif @text.byteslice(@at, 2) == "@@" then "@@"
                 elsif __at__(@at) == "@" then "@"
                 else ""
                 end
        at = @at + prefix.length
        if prefix == "$" && __at__(at) == "-" && __at__(at + 1)
          candidates = [@text.byteslice(@at, 3)]
        else
          name_end = at
          name_end += 1 while name_end < @size && __word_char__?(__at__(name_end))
          __fail__ "a Symbol without a name", start if name_end == at
          name = @text.byteslice(@at, name_end - @at)
          suffix = __at__(name_end)
          candidates = [name]
          candidates.unshift(name + suffix) if prefix.empty? && (suffix == "?" || suffix == "!" || suffix == "=")
        end
      end
      candidates.each do |candidate|
        next unless __symbol_ends_at__?(@at + candidate.bytesize, key_position)
        @at += candidate.bytesize
        return candidate.to_sym
      end
      __fail__ "a Symbol that is not followed by #{key_position ? '"=>"' : 'a separator'}", start
    end

    def __symbol_ends_at__?(at, key_position)
      if key_position
        at += 1 while at < @size && " \t\r\n".include?(__at__(at))
        @text.byteslice(at, 2) == "=>"
      else
        at >= @size || " \t\r\n,]}".include?(__at__(at))
      end
    end

    def __number__
      start = @at
      @at += 1 if __peek__ == "-"
      whole = __digits_of__("0123456789")
      __fail__ "a number without digits", start if whole.empty?
      float = false
      if __at__(@at) == "." && "0123456789".include?(__at__(@at + 1).to_s) && !__at__(@at + 1).to_s.empty?
        float = true
        @at += 1
        __digits_of__("0123456789")
      end
      if __at__(@at) == "e" || __at__(@at) == "E"
        float = true
        @at += 1
        @at += 1 if __at__(@at) == "+" || __at__(@at) == "-"
        __fail__ "a number whose exponent has no digits", start if __digits_of__("0123456789").empty?
      end
      text = @text.byteslice(start, @at - start)
      c = __at__(@at)
      __fail__ "#{(text + c).inspect}", start if c && __word_char__?(c)
      if float
        value = Literal.float_from_text(text)
        __fail__ "a number too large to hold (#{text})", start if value.nil? || (value - value) != 0.0
        value
      else
        begin
          text.to_i
        rescue StandardError
          __fail__ "a number too large to hold (#{text})", start
        end
      end
    end

    def __word__
      start = @at
      @at += 1 while @at < @size && __word_char__?(__at__(@at))
      @text.byteslice(start, @at - start)
    end

    def __word_char__?(c)
      c == "_" || ("a" <= c && c <= "z") || ("A" <= c && c <= "Z") || ("0" <= c && c <= "9") || c.getbyte(0) >= 0x80
    end

    def __digits_of__(allowed, most = nil)
      start = @at
      while @at < @size && allowed.include?(__at__(@at)) && (most.nil? || @at - start < most)
        @at += 1
      end
      @text.byteslice(start, @at - start)
    end

    def __expect__(token)
      found = @text.byteslice(@at, token.bytesize)
      __fail__ "#{(found || '').inspect} where #{token.inspect} was expected" unless found == token
      @at += token.bytesize
    end

    def __peek__
      __at__(@at)
    end

    def __blanks__
      @at += 1 while @at < @size && " \t\r\n".include?(__at__(@at))
    end

    def __skip_spaces__
      @at += 1 while @at < @size && __at__(@at) == " "
    end

    # Saves hold data only; the message says where the first thing that is
    # not a literal stands.
    def __fail__(what, at = @at)
      before = @text.byteslice(0, at)
      line = before.count("\n") + 1
      column = before.length - (before.rindex("\n") || -1)
      raise "* ERROR:\nThe save data holds #{what} at line #{line}, column #{column}. A save is read as data only: " \
            "Hashes, Arrays, Strings, Symbols, numbers, nil, true and false.\n"
    end
  end
end
