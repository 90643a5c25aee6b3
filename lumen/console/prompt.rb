# The console's one-line input: the text being typed, a cursor moving by
# characters and words, Tab completion of method names and the table of
# candidates. The cursor is a character index (Strings count characters).
# Simulation thread.
module Velk
  class Console
    class Prompt
      WORD_LIMITER_CHARS = ["`", "~", "!", "@", "#", "$", "%", "^", "&", "*", "-", "=", "+", "(", ")", "[", "]",
                            "{", "}", "|", ";", ":", "'", "\"", ",", ".", "<", ">", "/", "?", "_", " ", "\t",
                            "\n", "\0"].freeze

      # The names that may be read while completing: Args' members are plain
      # readers. Any other name is followed only through an instance variable
      # or an entity's entry, so completing never runs a method.
      READABLE_ARGS_MEMBERS = ["inputs", "outputs", "velk", "state", "geometry", "audio", "grid", "layout",
                               "fn"].freeze

      attr_accessor :current_input_str, :font_style, :console_text_width, :last_input_str, :last_input_str_changed

      def initialize(font_style:, text_color:, console_text_width:)
        @prompt = "-> "
        @current_input_str = ""
        @font_style = font_style
        @text_color = text_color
        @cursor_color = Velk::Console::Color.new([187, 21, 6])
        @console_text_width = console_text_width
        @cursor_position = 0
        update_cursor_position_px
        @last_autocomplete_prefix = nil
        @next_candidate_index = 0
      end

      def current_input_str=(str)
        @current_input_str = str.to_s
        @cursor_position = @current_input_str.length
        update_cursor_position_px
      end

      def <<(str)
        text = str.to_s
        @current_input_str = @current_input_str[0, @cursor_position] + text +
                             @current_input_str[@cursor_position..-1].to_s
        @cursor_position += text.length
        update_cursor_position_px
        @current_input_changed_at = Kernel.global_tick_count
        reset_autocomplete
      end

      def backspace
        return nil if @current_input_str.empty? || @cursor_position == 0
        start = @cursor_position - 1
        @current_input_str = @current_input_str[0, start] + @current_input_str[@cursor_position..-1].to_s
        @cursor_position = start
        update_cursor_position_px
        reset_autocomplete
      end

      def delete
        return nil if @current_input_str.empty? || @cursor_position >= str_len
        move_cursor_right
        backspace
      end

      def move_cursor_left
        return nil if @cursor_position <= 0
        @cursor_position -= 1
        update_cursor_position_px
      end

      def move_cursor_right
        return nil if @cursor_position >= str_len
        @cursor_position += 1
        update_cursor_position_px
      end

      def move_cursor_left_word
        return nil if @cursor_position == 0
        p = @cursor_position - 1
        if is_word_boundary?(@current_input_str[p])
          p -= 1 while p > 0 && is_word_boundary?(@current_input_str[p - 1])
        else
          p -= 1 while p > 0 && !is_word_boundary?(@current_input_str[p - 1])
        end
        @cursor_position = p
        update_cursor_position_px
      end

      def move_cursor_right_word
        return nil if @cursor_position >= str_len
        p = @cursor_position + 1
        length = str_len
        if is_word_boundary?(@current_input_str[p])
          p += 1 while p < length && is_word_boundary?(@current_input_str[p])
        else
          p += 1 while p < length && !is_word_boundary?(@current_input_str[p])
        end
        @cursor_position = p
        update_cursor_position_px
      end

      def move_cursor_home
        @cursor_position = 0
        update_cursor_position_px
      end

      def move_cursor_end
        @cursor_position = str_len
        update_cursor_position_px
      end

      def clear
        @current_input_str = ""
        @cursor_position = 0
        update_cursor_position_px
        reset_autocomplete
      end

      # The first Tab lists the candidates; every further Tab puts the next
      # one into the text.
      def autocomplete
        if @last_autocomplete_prefix.nil?
          @last_autocomplete_prefix = calc_autocomplete_prefix
          puts "* AUTOCOMPLETE CANDIDATES: #{current_input_str}.."
          pretty_print_strings_as_table method_candidates(@last_autocomplete_prefix)
        else
          candidates = method_candidates(@last_autocomplete_prefix)
          return nil if candidates.empty?
          candidate = candidates[@next_candidate_index % candidates.length]
          candidate = "#{candidate[0..-2]} = " if candidate.end_with?("=")
          @next_candidate_index = (@next_candidate_index + 1) % candidates.length
          self.current_input_str = display_autocomplete_candidate(candidate)
        end
        nil
      rescue Exception => e
        puts "* BUG: Tab autocompletion failed. Let us know about this.\n#{e}"
        nil
      end

      def pretty_print_strings_as_table(items)
        if items.empty?
          puts "+--------+"
          puts "| (none) |"
          puts "+--------+"
          return nil
        end
        longest = items.sort.inject { |found, item| item.length > found.length ? item : found }
        string_width = longest.length
        cell_width = string_width + 2
        column_width = cell_width + 2
        columns = @console_text_width.idiv(column_width)
        columns = items.length if columns > items.length
        separator = pretty_print_row_seperator(string_width, cell_width, column_width, columns)
        items.each_slice(columns) do |cells|
          puts separator
          puts pretty_print_row(cells, string_width, cell_width, column_width, columns)
        end
        puts separator
        nil
      end

      def pretty_print_row(cells, string_width, cell_width, column_width, columns)
        padded = cells + [""] * (columns - cells.length)
        line = "|" + padded.map { |cell| "#{' ' * (string_width - cell.length)} #{cell} |" }.join
        line.gsub("  |  ", "     ")
      end

      def pretty_print_row_seperator(string_width, cell_width, column_width, columns)
        "+#{'-' * cell_width}" * columns + "+"
      end

      def render(args, x:, y:)
        reserved = args.outputs.reserved
        reserved << @font_style.label(x: x, y: y, text: "#{@prompt}#{@current_input_str}", color: @text_color)
        top = y + @font_style.letter_size[1] + 5
        color = @cursor_color.to_h
        reserved << { x: x + @cursor_position_px + 0.5, y: y + 5, x2: x + @cursor_position_px + 0.5, y2: top }
                    .merge!(color).line
        reserved << { x: x + @cursor_position_px + 1, y: y + 5, x2: x + @cursor_position_px + 1, y2: top }
                    .merge!(color).line
        nil
      end

      # last_input_str_changed is true for one tick: the tick after a typed
      # change.
      def tick
        if @current_input_changed_at && @current_input_changed_at < Kernel.global_tick_count &&
           @last_input_str != @current_input_str
          @last_input_str_changed = true
          @last_input_str = @current_input_str.dup
          @current_input_changed_at = nil
        else
          @last_input_str_changed = false
        end
        nil
      end

      def update_cursor_position_px
        text = "#{@prompt}#{@current_input_str[0, @cursor_position]}"
        @cursor_position_px = $velk.calcstringbox(text, @font_style.size_enum, @font_style.font)[0]
      end

      # (mruby does not enforce private: these stay callable.)
      private

      def last_period_index
        @current_input_str.rindex(".")
      end

      def calc_autocomplete_prefix
        index = last_period_index
        index ? @current_input_str[(index + 1)..-1].to_s : @current_input_str
      end

      # The value before the last period, read without calling anything that
      # could act: a global, a constant path, nil, true, false or a number,
      # followed by instance variables and entity entries. What cannot be
      # read that way is nil.
      def current_object
        index = last_period_index
        return Kernel unless index
        parts = @current_input_str[0, index].strip.split(".")
        return nil if parts.empty?
        value = __completion_root__(parts[0].strip)
        parts[1..-1].each do |part|
          value = __completion_member__(value, part.strip)
        end
        value
      rescue NameError
        nil
      end

      def __completion_root__(text)
        return nil if text.empty? || text == "nil"
        return true if text == "true"
        return false if text == "false"
        if text.start_with?("$")
          return nil unless global_variables.include?(text.to_sym)
          Kernel.eval text
        elsif ("A".."Z").include?(text[0])
          text.split("::").inject(Object) do |scope, name|
            scope.is_a?(Module) && scope.const_defined?(name) ? scope.const_get(name) : (return nil)
          end
        elsif text.each_char.all? { |c| ("0".."9").include?(c) || c == "_" || c == "-" }
          text.to_i
        end
      end

      def __completion_member__(value, name)
        return nil if value.nil? || name.empty?
        return nil unless name.each_char.all? { |c| c == "_" || ("a".."z").include?(c) || ("A".."Z").include?(c) || ("0".."9").include?(c) }
        return value.send(name) if value.is_a?(Velk::Args) && READABLE_ARGS_MEMBERS.include?(name)
        ivar = :"@#{name}"
        return value.instance_variable_get(ivar) if value.instance_variable_defined?(ivar)
        if value.respond_to?(:as_hash)
          hash = value.as_hash
          return hash[name.to_sym] if hash.is_a?(Hash)
        end
        nil
      rescue StandardError
        nil
      end

      def method_candidates(prefix)
        current_object.autocomplete_methods.map(&:to_s).select { |name| name.start_with?(prefix) }
      end

      def display_autocomplete_candidate(candidate)
        index = last_period_index
        index ? "#{@current_input_str[0, index + 1]}#{candidate}" : candidate
      end

      def reset_autocomplete
        @last_autocomplete_prefix = nil
        @next_candidate_index = 0
      end

      def is_word_boundary?(char)
        return false if char.nil?
        WORD_LIMITER_CHARS.include?(char)
      end

      def str_len
        @current_input_str.length
      end
    end
  end
end
