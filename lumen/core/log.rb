# The framework's logger: levels, colours and once-only messages, appended
# to "logs/log.txt" in the base directory and shown on standard output and
# the console. Silent in production. Simulation thread (the main thread at
# shutdown).
#
# Logging must never become the failure: every value is turned into text
# with a to_s that cannot raise, and a failing file or console call falls
# back to standard output.
module Velk
  class Log
    LOG_FILE = "logs/log.txt" unless const_defined?(:LOG_FILE, false)

    class << self
      def write_to_log_and_puts(*args)
        return nil if __production__?
        texts = args.map { |arg| __text__(arg) }
        __append__ texts.join("\n") + "\n"
        args.each_with_index { |arg, index| __show__ arg, texts[index], Velk::Log }
        nil
      end

      def write_to_log_and_print(*args)
        return nil if __production__?
        text = args.map { |arg| __text__(arg) }.join("\n")
        __append__ text
        # Kernel's own print: inside this class a bare print is Log.print.
        Kernel.print text
        nil
      rescue Exception
        nil
      end

      # puts(id, message) or puts(message); the id is not shown.
      def puts(*args)
        message = args.length >= 2 ? args[1] : args[0]
        write_to_log_and_puts message
      end

      def print(*args)
        write_to_log_and_print(*args)
      end

      # Reaches the console whatever the log level, with a notification.
      def puts_important(*args)
        return nil if __production__?
        texts = args.map { |arg| __text__(arg) }
        __append__ texts.join("\n")
        __notify__ "Important notification occurred."
        args.each_with_index { |arg, index| __show__ arg, texts[index], nil }
        nil
      end

      def puts_error(*args)
        puts format_message("ERROR", args)
      end

      def puts_info(*args)
        puts format_message("INFO", args)
      end

      def puts_once(*ids, message)
        id = __inspect_text__(ids)
        return nil if once.key?(id)
        once[id] = id
        return nil if __production__?
        unless __recording_or_replaying__?
          __notify__ "Open the Lumenforge Console by pressing [`] [~] [²] [^] [º] or [§]. [Message ID: #{id}]."
        end
        ["", __text__(message).strip, "", "[Message ID: #{id}]", ""].each { |line| write_to_log_and_puts line }
        nil
      end

      def puts_once_info(*ids, message)
        id = __inspect_text__(ids)
        return nil if once.key?(id)
        once[id] = id
        puts_info message
      end

      def multiline?(*args)
        return true if args.length > 1
        __text__(args[0]).include?("\n")
      end

      def join_lines(args)
        return args if args.is_a?(String)
        return "" if args.length == 0
        return args[0] if args.length == 1
        args.map { |arg| __text__(arg) }.join("\n")
      end

      def headline(name)
        body = __text__(join_lines(yield))
        "* #{__text__(name)}\n" + body.each_line.map { |line| "  #{line}" }.join
      end

      def dynamic_block
        "#+BEGIN:\n" + __text__(join_lines(yield)) + "\n#+END:\n\n"
      end

      # The message of puts_error and puts_info, word being "ERROR" or "INFO".
      def format_message(word, args)
        title = __text__(args[0])
        additional = args.length > 1 ? args[1..-1] : ""
        if !multiline?(title) && multiline?(join_lines(additional))
          headline("#{word}: #{title}") { dynamic_block { additional } }
        elsif multiline?(title)
          headline("#{word}: ") { dynamic_block { args } }
        else
          shown = additional.is_a?(Array) ? __inspect_text__(additional) : additional
          "* #{word}: #{title} #{shown}".strip
        end
      end

      # Ids already logged by puts_once: kept for the life of the process,
      # also across reloads of this file.
      def once
        @once ||= {}
      end

      # A text for any value: to_s, and when that raises or answers no
      # String, the class's name.
      def __text__(value)
        text = value.to_s
        text.is_a?(String) ? text : "#<#{value.class}>"
      rescue Exception
        begin
          "#<#{value.class}>"
        rescue Exception
          "#<?>"
        end
      end

      def __inspect_text__(value)
        __text__(value.inspect)
      rescue Exception
        value.is_a?(Array) ? "[#{value.map { |element| __inspect_text__(element) }.join(', ')}]" : __text__(value)
      end

      def __production__?
        runtime = $velk
        runtime ? !!runtime.production : false
      rescue Exception
        false
      end

      def __recording_or_replaying__?
        keys = $velk.cli_arguments
        keys.key?(:replay) || keys.key?(:record)
      rescue Exception
        false
      end

      # Appends to a file in the base directory.
      def __append__(text, file = LOG_FILE)
        runtime = $velk
        return nil unless runtime
        if runtime.respond_to?(:append_file_root)
          runtime.append_file_root file, text
        elsif runtime.ffi_file && runtime.ffi_file.respond_to?(:append_root)
          runtime.ffi_file.append_root file, text
        end
        nil
      rescue Exception
        nil
      end

      def __notify__(text)
        runtime = $velk
        runtime.notify! text if runtime && runtime.respond_to?(:notify!)
        nil
      rescue Exception
        nil
      end

      # Standard output and the console, through the runtime's own log
      # where the console gives it one; otherwise standard output only.
      def __show__(value, text, sender)
        runtime = $velk
        if __console_log__?(runtime)
          sender ? runtime.log(value, sender) : runtime.log(value)
        else
          Kernel.__stdout_puts__ text
        end
        nil
      rescue Exception
        Kernel.__stdout_puts__ text
        nil
      end

      # Until the console adds the runtime's log(obj, sender), the runtime
      # answers log with Object#log, which comes straight back here.
      def __console_log__?(runtime)
        return false unless runtime
        owner = runtime.method(:log).owner
        owner != Object && owner != Kernel
      rescue Exception
        false
      end
    end
  end
end
