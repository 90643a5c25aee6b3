# The developer console: a panel sliding down over the game with the log of
# everything printed, a Ruby prompt evaluated inside the running game, a
# command history kept in "console_history.txt", toasts, and its drawing into
# args.outputs.reserved. One instance per runtime ($console). Simulation
# thread (save_history also on the main thread at shutdown).
module Velk
  class Console
    include ConsoleDeprecated

    attr_accessor :show_reason, :log, :logo, :background_color, :text_color, :animation_duration, :max_log_lines,
                  :max_history, :last_command_errored, :last_command, :error_color, :shown_at, :header_color,
                  :archived_log, :last_log_lines, :last_log_lines_count, :suppress_left_arrow_behavior,
                  :command_set_at, :toast_ids, :bottom, :font_style, :menu

    QUIT_COMMANDS = ["quit", ":wq", ":q!", ":q", ":wqa"].freeze

    FATAL_TEXT = "* FATAL: The Velk::Console console threw an unhandled exception and has been reset. You should " \
                 "report this exception (along with reproduction steps) to Lumenforge."

    TOAST_SIGNATURE_TEXT = "* ERROR:\n" \
                           "args.velk.console.toast has the following signature:\n" \
                           "\n" \
                           "#+begin_src\n" \
                           "  def toast id, *messages\n" \
                           "  end\n" \
                           "#+end_src\n" \
                           "\n" \
                           "The id must be a Symbol, the messages are shown one below the other.\n" \
                           "The toast hides itself after 5 seconds (longer for long messages).\n" \
                           "Use ~perma_toast~ for a toast that stays up.\n"

    def initialize
      @font_style = FontStyle.new(font: "font.ttf", size_enum: -1, line_height: 1.1)
      @menu = Menu.new(self)
      @disabled = false
      @log_offset = 0
      @visible = false
      @toast_ids = []
      @archived_log = []
      @log = ["Console ready."]
      @max_log_lines = 1000
      @max_history = 1000
      @log_invocation_count = 0
      @command_history = []
      @command_history_index = -1
      @nonhistory_input = ""
      @logo = "console-logo.png"
      @history_fname = "console_history.txt"
      @background_color = Color.new([0, 0, 0, 224])
      @text_color = Color.new([255, 255, 255])
      @error_color = Color.new([200, 50, 50])
      @header_color = Color.new([100, 200, 220])
      @animation_duration = 60
      @shown_at = -1
      load_history
    end

    def console_text_width
      @console_text_width ||= begin
        letter_width = @font_style.letter_size[0].to_i
        letter_width = 10 if letter_width <= 0
        (w - 20).idiv(letter_width)
      end
    end

    # ---- History ----

    def save_history
      $velk.ffi_file.write_root(@history_fname, @command_history.reverse.join("\n"))
    end

    # Of a longer file the newest lines are kept; a command that occurs
    # twice keeps its newest place.
    def load_history
      @command_history = []
      text = $velk.ffi_file.read(@history_fname)
      return nil unless text
      text = text[0..-2] if text.end_with?("\n")
      text = text[0..-2] if text.end_with?("\r")
      newest_first = []
      text.each_line do |line|
        line = line[0..-2] if line.end_with?("\n")
        line = line[0..-2] if line.end_with?("\r")
        newest_first.unshift line unless line.empty?
      end
      newest_first.uniq!
      @command_history = newest_first[0, @max_history]
      nil
    end

    def disable
      @disabled = true
    end

    def enable
      @disabled = false
    end

    # ---- The log ----

    def add_text(obj)
      @last_log_lines_count ||= 1
      @log_invocation_count += 1
      width = console_text_width
      log_lines = []
      Velk::Log.__text__(obj).each_line do |line|
        line.wrapped_lines(width).each { |wrapped| log_lines << wrapped }
      end
      if log_lines == @last_log_lines && __log_tail_holds_last_lines__?
        @last_log_lines_count += 1
        n = log_lines.length
        shown = log_lines.dup
        shown[-1] = "#{shown[-1]} (#{@last_log_lines_count})"
        @log[@log.length - n, n] = shown
        @last_log_tail = shown[-1]
      else
        log_lines.each do |line|
          @log.shift if @log.length > @max_log_lines
          @log << line
        end
        @last_log_lines_count = 1
        @last_log_lines = log_lines
        @last_log_tail = log_lines[-1]
      end
      nil
    end

    # A repeat folds into the entries of the previous add_text only while
    # they are still the newest entries: not after the log was emptied or a
    # sprite was added.
    def __log_tail_holds_last_lines__?
      n = @last_log_lines.length
      return false if n == 0 || @log.length < n || !@log[-1].equal?(@last_log_tail)
      n == 1 || @log[@log.length - n, n - 1] == @last_log_lines[0, n - 1]
    end

    def add_sprite(obj)
      @log_invocation_count += 1
      obj[:id] ||= :"id_#{obj[:path]}_#{Time.now.to_i}"
      if @last_line_log_index && @last_sprite_line.is_a?(Hash) && @last_sprite_line[:id] == obj[:id] &&
         @log[@last_line_log_index].equal?(@last_sprite_line)
        @log[@last_line_log_index] = obj
      else
        @log.shift if @log.length > @max_log_lines
        @log << obj
        @last_line_log_index = @log.length - 1
      end
      @last_sprite_line = obj
      nil
    end

    def add_primitive(obj)
      obj.is_a?(Hash) ? add_sprite(obj) : add_text(obj)
      nil
    end

    # ---- Showing and hiding ----

    def ready?
      @visible && !@toggled_at.nil? && @toggled_at + 60 < Kernel.global_tick_count
    end

    def hidden?
      !@visible
    end

    def visible?
      @visible
    end

    def open(reason = nil)
      show reason
    end

    def show(reason = nil)
      @shown_at = Kernel.global_tick_count
      @show_reason = reason
      toggle if hidden?
    end

    # Archives the log of this opening; the oldest archived entries beyond
    # the bound go.
    def hide
      return nil unless @visible
      toggle
      @archived_log.concat @log
      excess = @archived_log.length - @max_log_lines
      @archived_log.slice!(0, excess) if excess > 0
      @log = []
      @show_reason = nil
      clear_toast
    end

    def close
      hide
    end

    def clear_toast
      @toasted_at = nil
      @toast_duration = 0
    end

    def toggle
      @visible = !@visible
      @toggled_at = Kernel.global_tick_count
    end

    def currently_toasting?
      return false unless visible? && @show_reason == :toast && @toasted_at
      @toasted_at + 300 >= Kernel.global_tick_count
    end

    # ---- Toasts ----

    def toast_extended(id = nil, duration = nil, *messages)
      raise TOAST_SIGNATURE_TEXT unless id.is_a?(Symbol)
      return nil if currently_toasting? || @toast_ids.include?(id)
      @toasted_at = Kernel.global_tick_count
      log_once_info :perma_toast_tip, "Use console.perma_toast to show the toast for longer."
      automatic = 300
      add_text "* toast :#{id}"
      puts "* TOAST: :#{id}"
      width = console_text_width
      messages.each do |message|
        automatic += 60 * Velk::Log.__text__(message).wrapped_lines(width).length
        add_text "** #{message}"
        puts "** #{message}"
      end
      show :toast
      @toast_duration = (@toast_duration || 0) + (duration || automatic)
      @toast_ids << id
      set_command_extended(command: "$velk.console.hide", show_reason: :toast)
      nil
    end

    def toast(id = nil, *messages)
      toast_extended id, nil, *messages
    end

    def perma_toast(id = nil, messages)
      toast_extended id, 600.seconds, *messages
    end

    # ---- Keys ----

    unless const_defined?(:CONSOLE_TOGGLE_KEYS, false)
      CONSOLE_TOGGLE_KEYS = [:backtick!, :tilde!, :superscript_two!, :section_sign!, :ordinal_indicator!,
                             :circumflex!].freeze
    end

    def console_toggle_keys
      CONSOLE_TOGGLE_KEYS
    end

    def console_toggle_key_down?(args)
      args.inputs.keyboard.key_down.any?(console_toggle_keys)
    end

    def inputs_scroll_up_full?(args)
      return false if @disabled
      keyboard = args.inputs.keyboard
      !!(keyboard.key_down.pageup || (keyboard.key_up.b && keyboard.key_up.control))
    end

    def inputs_scroll_down_full?(args)
      return false if @disabled
      keyboard = args.inputs.keyboard
      !!(keyboard.key_down.pagedown || (keyboard.key_up.f && keyboard.key_up.control))
    end

    def inputs_scroll_up_half?(args)
      return false if @disabled
      !!args.inputs.keyboard.ctrl_u
    end

    def inputs_scroll_down_half?(args)
      return false if @disabled
      !!args.inputs.keyboard.ctrl_d
    end

    def inputs_clear_command?(args)
      return false if @disabled
      keyboard = args.inputs.keyboard
      !!(keyboard.escape || keyboard.ctrl_g)
    end

    # ---- Documentation hints ----

    # mruby names no method in its "wrong number of arguments" text, so the
    # search only runs for texts that do.
    def try_search_docs(exception)
      @last_command_errored = true
      text = exception.to_s
      return nil unless text.include?("wrong number of arguments")
      name = text.split(":")[0].to_s.gsub("'", "")
      return nil if name.empty? || name.include?(" ")
      results = Kernel.__docs_search_results__(name)
      return nil if results.nil? || results.empty?
      puts results.join("\n")
      puts "* INFO: #{results.length} matches(s) found in DOCS for ~#{name}~ (see above).\n" \
           "You can search the documentation yourself using the following command in the Console:\n" \
           "#+begin_src ruby\n" \
           "  docs_search \"#{name}\"\n" \
           "#+end_src\n"
      log_once_info :exported_search_results,
                    "The search results above has been seen in logs/puts.txt and docs/search_results.txt."
      nil
    rescue Exception => e
      puts "* FATAL: ~Velk::Console#try_search_docs~\n" \
           "There was an exception searching for docs (~Velk::Console#try_search_docs~). You might want to let " \
           "Lumenforge know about this.\n" \
           "** INNER EXCEPTION\n#{e}\n"
      nil
    end

    # ---- Evaluation ----

    def eval_the_set_command
      cmd = current_input_str.strip
      return nil if cmd.empty?
      @log_offset = 0
      prompt.clear
      @command_history.pop while @command_history.length >= @max_history
      @command_history.unshift cmd
      @command_history_index = -1
      @nonhistory_input = ""
      if QUIT_COMMANDS.include?(cmd)
        $velk.request_quit
        return nil
      end
      puts "-> #{cmd}"
      @last_command = cmd
      Kernel.eval("$results = (#{cmd})")
      results = $results
      if results.nil?
        puts "=> nil"
      elsif !(results.is_a?(Symbol) && results == :console_silent_eval)
        puts "=> #{results}"
      end
      @last_command_errored = false
      nil
    rescue Exception => e
      try_search_docs e
      puts "* EXCEPTION: #{e}"
      nil
    end

    # ---- Scrolling ----

    def scroll_to_bottom
      @log_offset = 0
    end

    def scroll_up_full
      __scroll_by__ lines_on_one_page
    end

    def scroll_up_half
      __scroll_by__ lines_on_one_page.idiv(2)
    end

    def scroll_down_full
      __scroll_by__(-lines_on_one_page)
    end

    def scroll_down_half
      __scroll_by__(-lines_on_one_page.idiv(2))
    end

    def __scroll_by__(entries)
      offset = @log_offset + entries
      offset = @log.length if offset > @log.length
      @log_offset = offset < 0 ? 0 : offset
    end

    # One wheel event scrolls on for 13 ticks, slowing down.
    def mouse_wheel_scroll(args)
      @inertia ||= 0
      mouse = args.inputs.mouse
      wheel = mouse.wheel
      if wheel
        if wheel.y > 0
          @inertia = 1
        elsif wheel.y < 0
          @inertia = -1
        end
      end
      @inertia = 0 if mouse.click
      return nil if @inertia == 0
      @inertia *= 0.7
      __scroll_by__(@inertia > 0 ? -1 : 1)
      @inertia = 0 if @inertia.abs < 0.01
      nil
    end

    # ---- One tick ----

    # While the console is visible, the game's tick sees no keyboard keys and
    # no typed text.
    def process_inputs(args)
      inputs = args.inputs
      if console_toggle_key_down?(args)
        __empty_text__ inputs
        toggle
      end
      return nil if hidden?
      inputs.text.each { |str| prompt << str }
      __empty_text__ inputs
      mouse_wheel_scroll args
      @log_offset = 0 if @log_offset < 0
      __process_keys__ args
      keyboard = inputs.keyboard
      keyboard.key_down.clear
      keyboard.key_up.clear
      keyboard.key_held.clear
      nil
    end

    def __empty_text__(inputs)
      text = inputs.text
      text.slice!(0, text.length) unless text.empty?
    end

    # The first row of the key table that holds acts.
    def __process_keys__(args)
      keyboard = args.inputs.keyboard
      down = keyboard.key_down
      control = down.control || keyboard.key_held.control
      if down.enter
        eval_the_set_command
      elsif down.v && (control || down.meta || keyboard.key_held.meta)
        prompt << $velk.ffi_misc.getclipboard.to_s
      elsif down.home
        prompt.move_cursor_home
      elsif down.end
        prompt.move_cursor_end
      elsif down.up
        __history_older__
      elsif down.down
        __history_newer__
      elsif down.left
        control ? prompt.move_cursor_left_word : prompt.move_cursor_left
      elsif down.right
        control ? prompt.move_cursor_right_word : prompt.move_cursor_right
      elsif inputs_scroll_up_full?(args)
        scroll_up_full
      elsif inputs_scroll_down_full?(args)
        scroll_down_full
      elsif inputs_scroll_up_half?(args)
        scroll_up_half
      elsif inputs_scroll_down_half?(args)
        scroll_down_half
      elsif inputs_clear_command?(args)
        prompt.clear
        @command_history_index = -1
        @nonhistory_input = ""
      elsif down.backspace
        prompt.backspace
      elsif down.delete
        prompt.delete
      elsif down.tab
        prompt.autocomplete
      end
      nil
    end

    def __history_older__
      @nonhistory_input = current_input_str if @command_history_index == -1
      return nil unless @command_history_index < @command_history.length - 1
      @command_history_index += 1
      self.current_input_str = @command_history[@command_history_index].dup
    end

    def __history_newer__
      if @command_history_index == 0
        @command_history_index = -1
        self.current_input_str = @nonhistory_input
        @nonhistory_input = ""
      elsif @command_history_index > 0
        @command_history_index -= 1
        self.current_input_str = @command_history[@command_history_index].dup
      end
      nil
    end

    def should_tick?
      return false if @toggled_at.nil? || slide_progress == 0 || @disabled
      visible?
    end

    # Hides a finished toast, and an exception once the game runs again;
    # after a reload every toast may show again.
    def calc(args)
      now = Kernel.global_tick_count
      if @show_reason == :toast && @toasted_at && @toasted_at + (@toast_duration || 0) < now
        hide
      elsif (@show_reason == :exception || @show_reason == :exception_on_load) && !$velk.paused
        hide
      end
      reloaded = $velk.files_reloaded
      if reloaded && !reloaded.empty?
        clear_toast
        @toast_ids = []
      end
      nil
    end

    def tick(args)
      return nil if @disabled
      render args
      process_inputs args
      return nil unless should_tick?
      calc args
      prompt.tick
      @menu.tick args
      nil
    rescue Exception => e
      begin
        puts e
        puts FATAL_TEXT
      rescue StandardError
        nil
      end
      @disabled = true
      Kernel.__stdout_puts__ Velk::Log.__text__(e), FATAL_TEXT
      nil
    end

    # ---- Placing commands ----

    def set_command(command, show_reason = nil)
      set_command_silent command, show_reason
      show show_reason
    end

    def set_command_silent(command, show_reason = nil)
      set_command_with_history_silent command, [], show_reason
    end

    def set_command_with_history(command, histories, show_reason = nil)
      set_command_with_history_silent command, histories, show_reason
      show show_reason
    end

    def set_command_with_history_silent(command, histories, show_reason = nil)
      set_command_extended(command: command, histories: histories, show_reason: show_reason)
    end

    def defaults_set_command_extended
      { command: "puts 'Hello World'", histories: [], show_reason: nil, force: false }
    end

    # Placed commands go to the oldest end of the history; the first command
    # placed in a tick stays in the prompt. The history keeps its bound: the
    # oldest of the earlier entries make room.
    def set_command_extended(opts)
      opts = defaults_set_command_extended.merge(opts)
      command = opts[:command]
      before = @command_history.length
      @command_history.concat opts[:histories]
      @command_history << command if @command_history[-1] != command
      excess = @command_history.length - @max_history
      if excess > 0
        start = [before - excess, 0].max
        @command_history.slice!(start, excess)
      end
      now = Kernel.global_tick_count
      self.current_input_str = command if @command_set_at != now || opts[:force]
      @command_set_at = now
      @command_history_index = -1
      save_history
      nil
    end

    # The path goes to the system's opener as one argument, never through a
    # shell: the opener is started the way URLs are opened.
    def set_system_command(command, show_reason = nil)
      path = command.to_s
      path = File.join($velk.get_base_dir, path) unless path.start_with?("/") || path.include?("://")
      set_command_silent "$velk.openurl #{path.inspect}", show_reason
    end

    def system_command
      $velk.platform == "Mac OS X" ? "open" : "xdg-open"
    end

    # ---- The prompt ----

    def prompt
      @prompt ||= Prompt.new(font_style: @font_style, text_color: @text_color, console_text_width: console_text_width)
    end

    def current_input_str
      prompt.current_input_str
    end

    def current_input_str=(str)
      prompt.current_input_str = str
    end

    def clear
      @archived_log = []
      @log = []
      prompt.clear
      :console_silent_eval
    end

    # ---- Drawing ----
    # (mruby does not enforce private: these stay callable from the prompt.)
    private

    def w
      $velk.logical_width
    end

    def h
      $velk.logical_height
    end

    def top
      $velk.args.grid.top
    end

    def left
      $velk.args.grid.left
    end

    def right
      $velk.args.grid.right
    end

    def line_height_px
      @font_style.line_height_px
    end

    def lines_on_one_page
      ((h - 4) / line_height_px).to_i
    end

    def line(y:, color:)
      c = color.to_a
      { x: left, y: y, x2: right, y2: y, r: c[0], g: c[1], b: c[2], a: c[3] }.line
    end

    def slide_progress
      return 0 if @toggled_at.nil?
      if @visible
        @toggled_at.global_ease(@animation_duration, :flip, :quint, :flip)
      else
        @toggled_at.global_ease(@animation_duration, :flip, :quint)
      end
    end

    # The picture shows the state before this tick's input: it is drawn
    # first in the console's tick.
    def render(args)
      return nil if @toggled_at.nil?
      p = slide_progress
      return nil if p == 0
      reserved = args.outputs.reserved
      lh = line_height_px
      @bottom = top - h * p
      reserved << { x: left, y: @bottom, w: w, h: h }.merge!(@background_color.mult_alpha(p).to_h).solid
      reserved << { x: right - 110, y: @bottom + 630, w: 100, h: 100, path: @logo, angle: 0,
                    a: (80.0 * p).to_i }.sprite
      prompt.render args, x: left + 10, y: @bottom + 2
      y = @bottom + 2 + 1.5 * lh
      reserved << line(y: y, color: @text_color.mult_alpha(p))
      y += lh / 2.0
      y = __write_entries__(args, @log, y, false)
      reserved << line(y: y + lh / 2, color: @text_color.mult_alpha(0.25 * p))
      y += lh
      __write_entries__(args, @archived_log, y, true)
      render_log_offset args
      nil
    end

    # Newest first, upwards, stopping after the first entry above the top.
    def __write_entries__(args, entries, y, archived)
      index = entries.length - @log_offset - 1
      limit = top
      while index >= 0
        y += write_primitive_and_return_offset(args, left, y, entries[index], archived: archived)
        index -= 1
        break if y > limit
      end
      y
    end

    def render_log_offset(args)
      return nil unless @log_offset > 0
      args.outputs.reserved << @font_style.label(x: right - 5, y: top - (5 + line_height_px),
                                                 text: "[#{@log_offset}/#{@log.length}]",
                                                 color: @text_color, alignment_enum: 2)
    end

    def write_primitive_and_return_offset(args, left, y, str, archived: false)
      if str.is_a?(Hash)
        args.outputs.reserved << { x: left + 10, y: y + 5, w: str[:w], h: str[:h], path: str[:path] }.sprite
        str[:h].to_i + 10
      else
        write_line args, left, y, str, archived: archived
        line_height_px
      end
    end

    # Line ends are not drawn: the font has no glyph for them.
    def write_line(args, left, y, str, archived: false)
      color = color_for_log_entry(str)
      color = color.mult_alpha(0.5) if archived
      text = str.to_s
      text = text.gsub("\n", "") if text.include?("\n")
      args.outputs.reserved << @font_style.label(x: left + 10, y: y, text: text, color: color)
    end

    def include_error_marker?(text)
      include_any_words?(text.gsub("OutputsDeprecated", "").downcase, error_markers)
    end

    def error_markers
      ["exception:", "error:", "undefined method", "failed", "syntax", "deprecated"]
    end

    def include_subdued_markers?(text)
      include_any_words?(text.downcase, subdued_markers)
    end

    # A word counts unless it stands after a colon (":error:" is a name).
    def include_any_words?(text, words)
      words.any? { |word| text.include?(word) && !text.include?(":#{word}") }
    end

    def subdued_markers
      ["reloaded", "exported the", "~require~"]
    end

    def include_row_marker?(log_entry)
      log_entry[0] == "|"
    end

    def include_header_marker?(log_entry)
      return false if log_entry.strip.include?(".rb")
      log_entry.start_with?("* ") || log_entry.start_with?("** ") || log_entry.start_with?("*** ") ||
        log_entry.start_with?("**** ")
    end

    def color_for_log_entry(log_entry)
      text = log_entry.to_s
      return @text_color if include_row_marker?(text)
      return @error_color if include_error_marker?(text)
      return @text_color.mult_alpha(0.5) if include_subdued_markers?(text)
      return @header_color if include_header_marker?(text)
      return @header_color if text.start_with?("====")
      @text_color
    end
  end
end
