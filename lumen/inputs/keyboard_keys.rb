# One set (down, held or up) of keyboard flags, and the tables that turn the
# host's key codes and modifier bits into key names. A flag is false or nil
# when the key is not in the set, else the tick it was set. Simulation thread.
module Velk
  class KeyboardKeys
    include Velk::Serialize

    KEY_NAMES = [
      :exclamation_point, :zero, :one, :two, :three, :four, :five, :six, :seven, :eight, :nine, :backspace,
      :delete, :escape, :enter, :tab, :open_round_brace, :close_round_brace, :open_curly_brace,
      :close_curly_brace, :open_square_brace, :close_square_brace, :colon, :semicolon, :equal_sign, :hyphen,
      :space, :dollar_sign, :double_quotation_mark, :single_quotation_mark, :backtick, :tilde, :period, :comma,
      :pipe, :underscore, :a, :b, :c, :d, :e, :f, :g, :h, :i, :j, :k, :l, :m, :n, :o, :p, :q, :r, :s, :t, :u,
      :v, :w, :x, :y, :z, :shift, :control, :alt, :meta, :shift_left, :shift_right, :control_left,
      :control_right, :alt_left, :alt_right, :meta_left, :meta_right, :home, :end, :left, :right, :up, :down,
      :pageup, :pagedown, :char, :plus, :at, :forward_slash, :back_slash, :asterisk, :less_than, :greater_than,
      :carat, :ampersand, :superscript_two, :circumflex, :question_mark, :section_sign, :ordinal_indicator,
      :raw_key
    ].freeze

    # Raw key codes above 255 that name a key: the arrows, page up and down,
    # home and end. The eight modifier keys are a range of their own.
    NAMED_RAW_KEYS = [1073741903, 1073741904, 1073741905, 1073741906, 1073741899, 1073741902, 1073741898,
                      1073741901].freeze
    MODIFIER_RAW_KEYS = (1073742048..1073742055)

    # Flag variables by key name; filled as names are first used.
    IVAR_CACHE = {} unless const_defined?(:IVAR_CACHE, false)
    # Key names by the Symbol asked for (:enter! answers :enter), filled as
    # Symbols are first asked for: the console asks for six every tick.
    FLAG_NAME_CACHE = {} unless const_defined?(:FLAG_NAME_CACHE, false)
    # Flag variables by the Symbol asked for (:enter! answers :@enter).
    FLAG_IVAR_CACHE = {} unless const_defined?(:FLAG_IVAR_CACHE, false)

    attr_accessor(*KEY_NAMES)

    # Every writer goes through the flag order, so the accessors' writers
    # are replaced by ones that keep it.
    KEY_NAMES.each do |name|
      ivar = IVAR_CACHE[name] ||= :"@#{name}"
      define_method(:"#{name}=") { |value| __write_flag__(name, ivar, value) }
    end

    class << self
      def sdl_to_key(raw_key, modifier)
        accepted = (raw_key >= 0 && raw_key <= 255) || NAMED_RAW_KEYS.include?(raw_key) ||
                   MODIFIER_RAW_KEYS.include?(raw_key)
        return nil unless accepted
        char = char_with_shift(raw_key, modifier)
        names = char_to_method(char, raw_key)
        names << :alt if modifier & (256 | 512) != 0
        names << :meta if modifier & (1024 | 2048) != 0
        names << :control if modifier & (64 | 128) != 0
        names << :shift if modifier & (1 | 2) != 0
        names
      end

      def utf_8_char(raw_key)
        return "²" if raw_key == 178
        return "§" if raw_key == 167
        return "º" if raw_key == 186
        raw_key.chr
      end

      # Shift alone (left, right or both) shifts the character; any other
      # modifier bit, caps lock and num lock included, leaves it as it is.
      def char_with_shift(raw_key, modifier)
        return nil unless raw_key >= 0 && raw_key <= 255
        return utf_8_char(raw_key) unless modifier == 1 || modifier == 2 || modifier == 3
        char = raw_key.chr
        shift_keys[char] || char
      end

      def shift_keys
        @shift_keys ||= begin
          table = {
            "`" => "~", "-" => "_", "'" => "\"", "1" => "!", "2" => "@", "3" => "#", "4" => "$", "5" => "%",
            "6" => "^", "7" => "&", "8" => "*", "9" => "(", "0" => ")", ";" => ":", "=" => "+", "[" => "{",
            "]" => "}", "\\" => "|", "/" => "?", "." => ">", "," => "<"
          }
          "abcdefghijklmnopqrstuvwxyz".each_char { |letter| table[letter] = letter.upcase }
          table
        end
      end

      def char_to_method_hash
        @char_to_method ||= begin
          table = {}
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ".each_char { |letter| table[letter] = [letter.downcase.to_sym] }
          [:zero, :one, :two, :three, :four, :five, :six, :seven, :eight, :nine].each_with_index do |name, digit|
            table[digit.to_s] = [name]
          end
          {
            "!" => :exclamation_point, 8.chr => :backspace, 27.chr => :escape, "\r" => :enter, "\t" => :tab,
            "(" => :open_round_brace, ")" => :close_round_brace, "{" => :open_curly_brace,
            "}" => :close_curly_brace, "[" => :open_square_brace, "]" => :close_square_brace, ":" => :colon,
            ";" => :semicolon, "=" => :equal_sign, "-" => :hyphen, " " => :space, "$" => :dollar_sign,
            "\"" => :double_quotation_mark, "'" => :single_quotation_mark, "`" => :backtick, "~" => :tilde,
            "." => :period, "," => :comma, "|" => :pipe, "_" => :underscore, "#" => :hash, "+" => :plus,
            "@" => :at, "/" => :forward_slash, "\\" => :back_slash, "*" => :asterisk, "<" => :less_than,
            ">" => :greater_than, "^" => :circumflex, "&" => :ampersand, "²" => :superscript_two,
            "§" => :section_sign, "?" => :question_mark, "%" => :percent_sign, "º" => :ordinal_indicator,
            1073741898 => :home, 1073741901 => :end, 1073741903 => :right, 1073741904 => :left,
            1073741905 => :down, 1073741906 => :up, 1073741899 => :pageup, 1073741902 => :pagedown,
            127 => :delete
          }.each { |key, name| table[key] = [name] }
          {
            1073742049 => [:shift_left, :shift], 1073742053 => [:shift_right, :shift],
            1073742048 => [:control_left, :control], 1073742052 => [:control_right, :control],
            1073742050 => [:alt_left, :alt], 1073742054 => [:alt_right, :alt],
            1073742051 => [:meta_left, :meta], 1073742055 => [:meta_right, :meta]
          }.each { |key, names| table[key] = names }
          table
        end
      end

      # The flag variable of a key name, interned once per name: the per-tick
      # housekeeping must not make new objects.
      def flag_ivar(name)
        name = flag_symbol(name)
        IVAR_CACHE[name] ||= :"@#{name}"
      end

      def flag_symbol(name)
        name.is_a?(Symbol) ? name : name.to_s.to_sym
      end

      # A copy, so callers may add to it.
      def char_to_method(char, int = nil)
        table = char_to_method_hash
        names = table[char] || table[int]
        return names.dup if names
        char ? [char.to_sym] : [int]
      end
    end

    def initialize
      @__flag_order__ = []
    end

    def set(collection, value = true)
      return nil if collection.nil? || collection.empty?
      @scrubbed_ivars = nil
      value = Kernel.tick_count if value
      name = nil
      collection.each do |key|
        name = key
        __write_flag__(key, self.class.flag_ivar(key), value)
      end
      nil
    rescue => e
      raise e.class, "* ERROR:\n" \
                     "Attempted to set the a key on the Lumenforge Velk's Keyboard data\n" \
                     "structure, but the property isn't available for raw_key #{raw_key} #{name}.\n" \
                     "\n" \
                     "You should contact Lumenforge and tell them to associate the raw_key #{raw_key}\n" \
                     "with a friendly property name (we are open to suggestions if you have any).\n" \
                     "[Velk::KeyboardKeys#set, Velk::KeyboardKeys#char_to_method]\n" \
                     "\n"
    end

    def clear
      __clear_truthy__
      @scrubbed_ivars = nil
      nil
    end

    def clear_key(key)
      name = __flag_name__(key)
      __write_flag__(name, self.class.flag_ivar(name), false)
    end

    def get(collection)
      return [] if collection.nil? || collection.empty?
      collection.map do |key|
        name = __flag_name__(key)
        ivar = self.class.flag_ivar(name)
        value = instance_variable_get(ivar)
        __write_flag__(name, ivar, false) if key.to_s.end_with?("!") && value
        [name, value]
      end
    end

    def all
      @scrubbed_ivars ||= @__flag_order__.map(&:to_s)
    end

    # In the order the flags were first set (the interpreter lists instance
    # variables in hash order).
    def truthy_keys
      @__flag_order__.select { |name| instance_variable_get(self.class.flag_ivar(name)) }
    end

    def all?(keys)
      answer = keys.all? { |key| instance_variable_get(self.class.flag_ivar(__flag_name__(key))) }
      __clear_consumed__(keys) if answer
      answer
    end

    # Asked every tick by the console: an Array is walked in a loop, no block.
    def any?(keys)
      answer = if keys.is_a?(Array)
                 __any_flag_set__(keys)
               else
                 keys.any? { |key| instance_variable_get(__flag_ivar_of__(key)) }
               end
      __clear_consumed__(keys) if answer
      answer
    end

    def __any_flag_set__(keys)
      i = 0
      while i < keys.length
        return true if instance_variable_get(__flag_ivar_of__(keys[i]))
        i += 1
      end
      false
    end

    def left_right
      Velk::DirectionalInputHelperMethods.left_right(@left, @right)
    end

    def up_down
      Velk::DirectionalInputHelperMethods.up_down(@up, @down)
    end

    # key_down.enter! answers the flag and clears it; so does any other name
    # without an accessor.
    def method_missing(m, *args)
      name = __flag_name__(m)
      ivar = self.class.flag_ivar(name)
      define_singleton_method(m) do
        value = instance_variable_get(ivar)
        __write_flag__(name, ivar, false) if value
        value
      end
      send(m)
    rescue => e
      log_important e.to_s
      available = self.class.char_to_method_hash.map { |key, names| "[#{key} => #{names.join(",")}]" }.join("  ")
      raise e.class, "* ERROR:\n" \
                     "There is no member on the keyboard called #{m}. Here is a to_s representation of what's available:\n" \
                     "\n" +
                     available + "\n" \
                     "\n"
    end

    def serialize
      result = super
      result.delete(:scrubbed_ivars)
      result.delete(:__flag_order__)
      result[:truthy_keys] = truthy_keys
      result
    end

    # Sets every truthy flag false without making new objects: the
    # housekeeping runs this every tick.
    def __clear_truthy__
      order = @__flag_order__
      i = 0
      while i < order.length
        ivar = IVAR_CACHE[order[i]]
        instance_variable_set(ivar, false) if instance_variable_get(ivar)
        i += 1
      end
      nil
    end

    # True when any flag is set, without making new objects.
    def __any_truthy__?
      order = @__flag_order__
      i = 0
      while i < order.length
        return true if instance_variable_get(IVAR_CACHE[order[i]])
        i += 1
      end
      false
    end

    # Every flag written here is in the order list and the ivar cache.
    def __write_flag__(name, ivar, value)
      @scrubbed_ivars = nil
      @__flag_order__ << self.class.flag_symbol(name) unless instance_variable_defined?(ivar)
      instance_variable_set(ivar, value)
    end

    def __flag_name__(key)
      return FLAG_NAME_CACHE[key] ||= __name_without_bang__(key) if key.is_a?(Symbol)
      __name_without_bang__(key)
    end

    def __flag_ivar_of__(key)
      return FLAG_IVAR_CACHE[key] ||= self.class.flag_ivar(__flag_name__(key)) if key.is_a?(Symbol)
      self.class.flag_ivar(__flag_name__(key))
    end

    def __name_without_bang__(key)
      text = key.to_s
      text.end_with?("!") ? text[0..-2].to_sym : self.class.flag_symbol(key)
    end

    def __clear_consumed__(keys)
      keys.each { |key| clear_key(key) if key.to_s.end_with?("!") }
    end
  end
end
