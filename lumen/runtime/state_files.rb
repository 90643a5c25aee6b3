# The runtime's state files: the exception dump and state export under
# "exceptions/", and saving and loading args.state. Included by
# Velk::Runtime. Simulation thread.
module Velk
  class Runtime
    module StateFiles
      def __export_exception__ e
        pretty_print_exception_and_export! e
      end

      def __exception_seems_vague__? message
        text = message.to_s
        return false if text.include?(".rb does not exist.")
        !text.gsub("* EXCEPTION:\n", "").strip.include?("\n")
      end

      # Writes the exception and the game's data to "exceptions/current.txt"
      # and to the file of the failing tick; a failure is logged, never
      # raised.
      def export! with_comments = nil, file_name_override = nil
        text = ""
        if with_comments
          text += with_comments.to_s.each_line.map { |line| "# #{line.strip}" }.join("\n") + "\n\n"
        end
        text += "Game State:\n"
        text += @args.serialize.to_s
        file = file_name_override || "exceptions/game_state_#{__state_tick_count__}.txt"
        raise "exceptions/current.txt could not be written" unless @ffi_file.write_root("exceptions/current.txt", text)
        raise "#{file} could not be written" unless @ffi_file.write_root(file, text)
        file
      rescue Exception => x
        log "* ERROR:\n" + "Exporting the game state failed:\n" + "\n" + "Export exception: " + x.to_s + ".\n" + "\n" +
            "Original comments: " + (with_comments ? with_comments.to_s : "(none)") + ".\n" + "\n" +
            "If the export exception above looks confusing, you should let Lumenforge know about this error.\n" + "\n"
        nil
      end

      # Each failing tick gets its own dump, even for the same exception
      # again. The command placed in the prompt keeps the reason the console
      # was shown for, so the console hides once the game runs again.
      def pretty_print_exception_and_export! e
        text = __pretty_print_exception__(e, nil)
        export! text
        @exception_occured = true
        reason = @is_reloading ? :exception_on_load : :exception
        show_console reason
        if @console.command_set_at != Kernel.global_tick_count
          @console.set_command(__docs_command_in__(e.to_s) || "$velk.reset seed: #{$velk.seed}", reason)
        end
        nil
      end

      # The documentation call an exception names after "** docs: ", such as
      # "$velk.docs.rect". Exception text can carry outside data, so nothing
      # but such a call is put into the prompt.
      def __docs_command_in__ message
        at = message.index("** docs: ")
        return nil unless at
        command = (message[(at + 9)..-1].to_s.split("\n")[0] || "").strip
        prefix = "$velk.docs."
        return nil unless command.start_with?(prefix)
        name = command[prefix.length..-1]
        name = name[0..-2] if name.end_with?("?") || name.end_with?("!")
        return nil if name.empty? || "0123456789".include?(name[0])
        valid = name.each_char.all? { |c| c == "_" || ("a" <= c && c <= "z") || ("A" <= c && c <= "Z") || ("0" <= c && c <= "9") }
        valid ? command : nil
      end

      # The state's text, written to file when one is named. The text is read
      # back without evaluation, so a value it could not hold (an object, an
      # infinite number, a value inside itself) fails here rather than on load.
      def serialize_state *opts
        if opts[0].is_a?(String)
          file = opts[0]
          state = opts[1]
        else
          file = nil
          state = opts[0]
        end
        text = Velk::Literal.write(state)
        if file
          unless __write_game_file__(file, text)
            raise "* ERROR:\nThe state could not be saved: writing the file #{file} failed.\n"
          end
          log_info "State with length of #{text.length} saved to file #{file}."
        end
        log_important Velk::Help.serialization_too_large if text.length > 20000
        text
      end

      def deserialize_state *args
        s = args[0].to_s
        data = nil
        if s.start_with?("{") || s.start_with?("[")
          data = s
        else
          data = read_file(s)
          stripped = s.strip
          data = s if data.nil? && ![".txt", ".dat", ".rb"].any? { |ending| stripped.end_with?(ending) }
        end
        return nil if data.nil?
        begin
          $load_data = Velk::Literal.read(data)
          saved_tick = $load_data.is_a?(Hash) ? $load_data[:tick_count] : nil
          __check_saved_tick__ saved_tick unless saved_tick.nil?
          result = Velk::OpenEntity.parse_serialization_data($load_data)
          Kernel.tick_count = saved_tick if saved_tick.is_a?(Integer)
          result
        rescue Exception => x
          raise x.exception("Failed to eval: #{Velk::Literal.excerpt(data)}. #{x}.\nSerialization data may be corrupt.")
        end
      end

      # The highest game tick a save may carry: 60 ticks a second for more
      # than 500 years, far from where tick arithmetic overflows.
      MAX_SAVED_TICK = 2**40 unless const_defined?(:MAX_SAVED_TICK, false)

      # A saved tick becomes Kernel.tick_count: a negative one would stop the
      # game's tick for good, a huge one overflow.
      def __check_saved_tick__ tick
        return if tick.is_a?(Integer) && tick >= 0 && tick <= MAX_SAVED_TICK
        raise "* ERROR:\nThe save's :tick_count is #{tick.inspect}; it must be a whole number from 0 to " \
              "#{MAX_SAVED_TICK}.\n"
      end

      def save_state
        serialize_state "game_state_#{Time.now.to_i}.txt", @args.state
        serialize_state "game_state.txt", @args.state
      end

      # A missing save leaves the state as it is: a nil state would break
      # every later tick.
      # A plain Hash is taken as the state's properties; anything else that
      # is not an entity is refused, and args.state stays as it was.
      def load_state
        state = deserialize_state("game_state.txt")
        if state.nil?
          log "* WARNING: ~load_state~ found no saved state in game_state.txt; args.state is unchanged."
          return nil
        end
        state = Velk::OpenEntity.new.load_entity_data!(state) if state.is_a?(Hash)
        unless state.is_a?(Velk::OpenEntity) || state.is_a?(Velk::StrictEntity)
          raise "* ERROR:\n~load_state~ refused game_state.txt: it holds #{Velk::Literal.excerpt(state.inspect)}, " \
                "not a saved state (a Hash of the state's properties). args.state is unchanged.\n"
        end
        @args.state = state
        state
      end

      def serialize
        { argv: @argv, platform: @platform, required_files: @required_files, reload_list_history: @reload_list_history }
      end

      # Writes a file into the game directory; true only when every byte was
      # written.
      def __write_game_file__ file, text
        written = @ffi_file.write(file, text)
        hotload_on_write_file file
        written ? true : false
      end

      # The game tick the state holds, or the runtime's own when the state
      # cannot say.
      def __state_tick_count__
        state = @args.state
        value = state ? state.tick_count : nil
        value.nil? ? Kernel.tick_count : value
      rescue Exception
        Kernel.tick_count
      end
    end
  end
end
