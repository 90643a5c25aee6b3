# Recording and replay of the host's input: a recording logs every input
# callback with the tick it arrived in and saves the log as a replay file;
# a replay resets the game with the recorded seed and calls the same
# callbacks on the same ticks. Simulation thread, inside the tick.
module Velk
  class Recording
    attr_accessor :runtime, :tick_count, :global_input_order, :is_recording, :is_replaying, :seed_number,
                  :input_history, :replay_file_name

    REPLAY_VERSION = "replay_version 2.0"

    # The callbacks a replay file may name (those the input callbacks record)
    # and what each value they are called with must be. A replay file is
    # outside input: a value its callback cannot take would raise in every
    # replay step of its tick, so the file is refused when it is read. The
    # touch callbacks and controller_key_event are not recorded and a
    # replay cannot call them (a finger has three values, a controller
    # event needs its event).
    REPLAYABLE_CALLBACKS = {
      key_down_raw: [:key_code, :key_modifier], key_up_raw: [:key_code, :key_modifier],
      mouse_move: [:finite, :finite], mouse_wheel: [:finite, :finite],
      mouse_button_pressed: [:mouse_button], mouse_button_up: [:mouse_button],
      key_down_player_one: [:controller_key], key_held_player_one: [:controller_key],
      key_up_player_one: [:controller_key], key_down_player_two: [:controller_key],
      key_held_player_two: [:controller_key], key_up_player_two: [:controller_key],
      left_analog_x_player_1: [:stick], left_analog_y_player_1: [:stick],
      right_analog_x_player_1: [:stick], right_analog_y_player_1: [:stick],
      left_analog_x_player_2: [:stick], left_analog_y_player_2: [:stick],
      right_analog_x_player_2: [:stick], right_analog_y_player_2: [:stick]
    }.freeze

    # The callbacks by name as a replay file writes them (":mouse_move"):
    # a Hash finds a name faster than a String becomes a Symbol.
    REPLAYABLE_NAMES = REPLAYABLE_CALLBACKS.keys.each_with_object({}) do |name, names|
      names[":#{name}"] = name
      names[name.to_s] = name
    end.freeze

    # Reading a replay makes garbage faster than the incremental collector
    # sweeps it: left alone, 100,000 lines grew the heap to ten times what
    # their events hold, and half the reading went into new heap pages. A
    # full collection every so many lines keeps the heap near its live size.
    LINES_PER_COLLECTION = 5000

    # The host's ranges: SDL's 32-bit key codes and 16-bit modifiers, its
    # stick axes; a mouse button is a bit of a 64-bit Integer.
    KEY_CODES = 0..2_147_483_647
    KEY_MODIFIERS = 0..65_535
    MOUSE_BUTTONS = 1..63
    STICK_VALUES = -32_768..32_767

    def initialize runtime
      @runtime = runtime
      @tick_count = 0
      @global_input_order = 1
      @is_recording = false
      @is_replaying = false
      @input_history = nil
    end

    def tick
      @tick_count += 1
    end

    def start_recording seed_number = nil
      unless seed_number
        log "* ERROR:\nTo start recording, you must provide an integer value to\nseed random number generation.\n"
        __prompt__ "$recording.start SEED_NUMBER"
        return nil
      end
      if @is_recording
        log "* ERROR:\nYou are already recording, first cancel (or stop) the current recording.\n"
        __prompt__ "$recording.cancel"
        return nil
      end
      if @is_replaying
        log "* ERROR:\nYou are currently replaying a recording, first stop the replay.\n"
        return nil
      end
      log_info "Recording has begun with RNG seed value set to #{seed_number}.\n" \
               "To stop recording use stop_recording(filename).\n" \
               "The recording will stop without saving a file if a filename is nil.\n"
      __prompt__ "$recording.stop 'replay.txt'"
      @runtime.__reset__
      @seed_number = seed_number
      # Before the flag: the runtime refuses a new seed while recording.
      @runtime.set_rng seed_number
      @tick_count = 0
      @global_input_order = 1
      @is_recording = true
      @input_history = []
      __notify__ "Recording started. When completed, open the console to save it using " \
                 "$recording.stop FILE_NAME (or cancel).", 300
    end

    def start seed_number = nil
      start_recording seed_number
    end

    def is_replaying?
      @is_replaying
    end

    def is_recording?
      @is_recording
    end

    def stop file_name = nil
      stop_recording file_name
    end

    def cancel
      stop_recording_core
      __notify__ "Recording cancelled."
    end

    # A recording that cannot be written keeps running with its history, so
    # that it can be saved under another name.
    def stop_recording file_name = nil
      unless file_name
        log "* ERROR:\nTo please specify a file name when calling:\n$recording.stop FILE_NAME\n\n" \
            "If you do NOT want to save the recording, call:\n$recording.cancel\n"
        __prompt__ "$recording.stop 'replay.txt'"
        return nil
      end
      unless @is_recording
        log_info "You are not currently recording. Use start_recording(seed_number) to start recording."
        __prompt__ "$recording.start"
        return nil
      end
      text = __replay_text__
      unless __write__(file_name, text)
        log "* ERROR:\nThe recording could not be saved to #{file_name}. It is still running;\n" \
            "save it under another name with $recording.stop FILE_NAME.\n"
        __prompt__ "$recording.stop 'replay.txt'"
        return nil
      end
      log "* WARNING:\nThe copy last_replay.txt could not be written.\n" unless __write__("last_replay.txt", text)
      log_info "The recording has been saved successfully at #{file_name}. " \
               "You can use start_replay(\"#{file_name}\") to replay the recording."
      __prompt__ "$replay.start '#{file_name}'"
      stop_recording_core
      __notify__ "Recording saved to #{file_name}. To replay it: $replay.start \"#{file_name}\"."
      log_info "You can run the replay later on startup using: ./lumenforge mygame --replay #{file_name}"
      file_name
    end

    def stop_recording_core
      @is_recording = false
      @input_history = nil
      @runtime.__reset__
    end

    # A replay file is outside input: one that cannot be used is reported
    # with its line, nothing starts and the game goes on untouched.
    def start_replay file_name = nil
      unless file_name
        log "* ERROR:\nPlease provide a file name to $replay.start.\n"
        __prompt__ "$replay.start 'replay.txt'"
        return nil
      end
      text = @runtime.read_file(file_name)
      return false unless text
      data = __parse_replay__(file_name, text)
      return false unless data
      @replay_file_name = file_name
      $replay_data = data
      @runtime.__reset__
      @runtime.set_rng data[:seed]
      @tick_count = 0
      @is_replaying = true
      log_info "Replay has been started."
      __notify__ "Replay started [#{file_name}]."
      true
    end

    def stop_replay notification_message = "Replay has been stopped."
      unless @is_replaying
        log "* ERROR:\nNo replay is currently running. Call $replay.start FILE_NAME to start a replay.\n"
        __prompt__ "$replay.start 'replay.txt'"
        return nil
      end
      log_info notification_message
      @is_replaying = false
      $replay_data = nil
      @tick_count = 0
      @global_input_order = 1
      console = @runtime.console
      console.set_command_silent "$replay.start '#{@replay_file_name}'" if console
      @runtime.__reset__
      __notify__ notification_message
      nil
    end

    def record_input_history name, value_1, value_2, value_count, clear_cache = false
      return nil if @is_replaying || !@is_recording
      @input_history << [name, value_1, value_2, value_count, @global_input_order, @tick_count]
      @global_input_order += 1
      nil
    end

    def stage_replay_values
      return nil unless @is_replaying && $replay_data
      stopped_at = $replay_data[:stopped_at]
      if stopped_at && stopped_at <= @tick_count
        stop_replay "Replay completed [#{@replay_file_name}]. To rerun, bring up the Console and press enter."
        return nil
      end
      if stopped_at && @tick_count.zmod?(60)
        log_info "Replay ends in #{(stopped_at - @tick_count).idiv(60)} second(s)."
      end
      events = $replay_data[:input_history][@tick_count]
      return nil unless events
      events.each do |event|
        arguments = []
        arguments << event[:value_1] if event[:value_count] >= 1
        arguments << event[:value_2] if event[:value_count] >= 2
        arguments << :replay
        $velk.send event[:name], *arguments
      end
      nil
    end

    # ---- The replay file ----

    # The file of the running recording. Its lines are joined once: adding
    # each to a growing text copied the whole text per event.
    def __replay_text__
      lines = [REPLAY_VERSION, "stopped_at #{@tick_count}", "seed #{@seed_number}", "recorded_at #{Time.now}"]
      @input_history.each { |event| lines << event.to_s }
      lines << ""
      lines.join("\n")
    end

    # The replay data of a file's text, or nil (with the reason logged).
    #
    # A replay may hold hundreds of thousands of lines, so reading one line
    # makes few objects: lines are taken from the text one at a time rather
    # than split into a list, which the collector would go through again
    # and again.
    def __parse_replay__ file_name, text
      size = text.bytesize
      first_end = text.byteindex("\n") || size
      unless text.byteslice(0, first_end).strip == REPLAY_VERSION
        log "* ERROR:\nThe replay file #{file_name} is not compatible with this version of Lumenforge. " \
            "Please recreate the replay (sorry).\n"
        return nil
      end
      data = { input_history: {} }
      reader = __line_reader__
      at = 0
      number = 1
      while at < size
        ends = text.byteindex("\n", at) || size
        line = text.byteslice(at, ends - at)
        problem = __parse_replay_line__(line, data, reader)
        if problem
          log "* ERROR:\nReplay data seems corrupt. I don't know how to parse #{line}\n. " \
              "(#{file_name}, line #{number}: #{problem})\n"
          return nil
        end
        at = ends + 1
        number += 1
        GC.start if number % LINES_PER_COLLECTION == 0
      end
      unless data[:seed]
        log "* ERROR:\nReplay data seems corrupt. #{file_name} has no seed line.\n"
        return nil
      end
      data[:input_history].each_value { |events| __sort_by_id__ events }
      data
    end

    # Events are written in id order; only a file put together by hand
    # needs sorting.
    def __sort_by_id__ events
      index = 1
      while index < events.length
        if events[index - 1][:id] > events[index][:id]
          events.sort! { |a, b| a[:id] <=> b[:id] }
          return events
        end
        index += 1
      end
      events
    end

    # The host's reader of event lines whose values are whole numbers
    # (FFI::Misc#replay_event_line); nil in a bare interpreter.
    def __line_reader__
      return nil unless Object.const_defined?(:FFI) && FFI.const_defined?(:Misc)
      FFI::Misc.method_defined?(:replay_event_line) ? FFI::Misc.new : nil
    end

    # Adds one line to the data; answers what is wrong with it, or nil.
    def __parse_replay_line__ line, data, reader = nil
      written = __read_written_event__(line, data, reader)
      return written unless written == false
      stripped = line.strip
      return nil if stripped.empty? || stripped.start_with?("replay_version")
      if stripped.start_with?("recorded_at")
        data[:recorded_at] = stripped.split(" ")[1..-1].join(" ")
        return nil
      end
      if stripped.start_with?("seed")
        key = :seed
        prefix = "seed"
      elsif stripped.start_with?("stopped_at")
        key = :stopped_at
        prefix = "stopped_at"
      end
      if key
        value = __integer_text__(stripped.split(" ").last)
        return "#{prefix} needs a whole number" unless value
        data[key] = value
        return nil
      end
      return "no line of a replay file starts this way" unless stripped.start_with?("[")
      fields = stripped.delete("[]").split(",")
      return "an event has six values" unless fields.length == 6
      name_text = fields[0].strip.delete(":")
      name = REPLAYABLE_NAMES[name_text]
      return "#{name_text} is not an input callback" unless name
      value_1 = __number_text__(fields[1].strip)
      value_2 = __number_text__(fields[2].strip)
      return "the values must be numbers" unless value_1 && value_2
      __add_event__ data, name, value_1, value_2, __integer_text__(fields[3].strip),
                    __integer_text__(fields[4].strip), __integer_text__(fields[5].strip)
    end

    # An event line as the writer writes it, "[:mouse_move, 320, 180.5, 2,
    # 7, 42]", read by the host when its values are whole numbers, else with
    # a few of the interpreter's own methods; false for a line in any other
    # form (blanks or brackets put in by hand), which the general reading
    # above takes, with the same answer for this form.
    def __read_written_event__ line, data, reader = nil
      if reader && (fields = reader.replay_event_line(line))
        name = REPLAYABLE_NAMES[fields[0]]
        return false unless name
        return __add_event__(data, name, fields[1], fields[2], fields[3], fields[4], fields[5])
      end
      return false unless line.start_with?("[") && line.end_with?("]")
      fields = line.byteslice(1, line.bytesize - 2).split(", ")
      return false unless fields.length == 6
      name = REPLAYABLE_NAMES[fields[0]]
      return false unless name
      value_1 = __written_number__(fields[1])
      value_2 = __written_number__(fields[2])
      return false unless value_1 && value_2
      count = __written_integer__(fields[3])
      id = __written_integer__(fields[4])
      tick = __written_integer__(fields[5])
      return false unless count && id && tick
      __add_event__ data, name, value_1, value_2, count, id, tick
    end

    def __written_integer__ text
      return nil if text.bytesize > 18
      value = text.to_i
      value.to_s == text ? value : nil
    end

    # The number a value's text holds when the text is that number's own
    # (as inspect writes it), else nil.
    def __written_number__ text
      return __written_integer__(text) unless text.include?(".")
      value = text.to_f
      value.to_s == text ? value : nil
    end

    # Checks one event's values and adds it; answers what is wrong, or nil.
    def __add_event__ data, name, value_1, value_2, count, id, tick
      return "the value count must be 1 or 2" unless count == 1 || count == 2
      return "the id and the tick must be whole numbers" unless id && tick && tick >= 0
      kinds = REPLAYABLE_CALLBACKS[name]
      return "#{name} takes #{kinds.length} value(s)" unless count == kinds.length
      problem = __value_problem__(kinds[0], value_1)
      problem ||= __value_problem__(kinds[1], value_2) if count == 2
      return problem if problem
      (data[:input_history][tick] ||= []) << { id: id, name: name, value_1: value_1, value_2: value_2,
                                              value_count: count }
      nil
    end

    # What is wrong with a value its callback would be called with, or nil.
    def __value_problem__ kind, value
      return "#{value} is not a finite number" if value.is_a?(Float) && !value.finite?
      return nil if kind == :finite
      case kind
      when :key_code
        "#{value} is not a key code" unless __whole_in__?(value, KEY_CODES)
      when :key_modifier
        "#{value} is not a key modifier" unless __whole_in__?(value, KEY_MODIFIERS)
      when :mouse_button
        "#{value} is not a mouse button" unless __whole_in__?(value, MOUSE_BUTTONS)
      when :controller_key
        slots = Velk::Runtime::CBridge::RAW_CONTROLLER_KEY_LOOKUP.keys
        "#{value} is not a controller key" unless slots.include?(value)
      when :stick
        "#{value} is not a stick's value" unless STICK_VALUES.include?(value)
      end
    end

    # The range first: a Float too large for an Integer has no floor.
    def __whole_in__? value, range
      range.include?(value) && value == value.floor
    end

    # Whole numbers stay Integers, so a replay hands the callbacks exactly
    # what was recorded.
    def __number_text__ text
      __integer_text__(text) || __float_text__(text)
    end

    def __integer_text__ text
      return nil unless text
      digits = text.start_with?("-") ? text[1..-1] : text
      return nil if digits.empty? || digits.bytesize > 18 || !__digits__?(digits)
      text.to_i
    end

    def __float_text__ text
      body = text.start_with?("-") ? text[1..-1] : text
      mantissa, exponent = body.split("e", 2)
      mantissa = mantissa.to_s
      whole, fraction = mantissa.split(".", 2)
      return nil unless mantissa.include?(".") && !whole.to_s.empty? && !fraction.to_s.empty?
      return nil unless __digits__?(whole) && __digits__?(fraction)
      return nil if exponent && !__integer_text__(exponent.start_with?("+") ? exponent[1..-1] : exponent)
      text.to_f
    end

    # True when every byte is a decimal digit.
    def __digits__? text
      index = 0
      length = text.bytesize
      while index < length
        byte = text.getbyte(index)
        return false if byte < 48 || byte > 57
        index += 1
      end
      true
    end

    # ---- Around the runtime ----

    # True only when every byte was written.
    def __write__ file_name, text
      name = file_name.to_s
      written = @runtime.ffi_file.write(name, text)
      @runtime.hotload_on_write_file name
      written ? true : false
    end

    def __prompt__ command
      console = @runtime.console
      console.set_command command if console
    end

    def __notify__ message, duration = 300
      @runtime.notify! message, duration if @runtime.respond_to?(:notify!)
    end
  end

  # A namespace for the console: $replay.start and $replay.stop.
  class Replay
    def self.start file_name = nil
      $recording.start_replay file_name
    end

    def self.stop
      $recording.stop_replay
    end
  end
end
