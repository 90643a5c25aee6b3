# The runtime's console role: the log every printed line goes through, the
# log level, and the console's tick. Included by Velk::Runtime. Simulation
# thread.
module Velk
  class Runtime
    module DeveloperConsole
      # Standard output always; the console for plain lines, and for the
      # logger's lines while the log level is :on.
      def log(obj, sender = nil)
        Kernel.__stdout_puts__ obj
        if @console && (sender.nil? || (sender == Velk::Log && log_level == :on))
          @console.add_text obj
        end
        nil
      end

      def disable_console
        @console.disable
      end

      def enable_console
        @console.enable
      end

      def show_console(reason = nil)
        @console.show reason
      end

      def toast(id, message)
        @console.toast id, message
      end

      def tick_console
        return nil if @take_screenshot
        @console.tick @args
      end

      def print_console_activation_help
        return nil if @no_tick
        log_once :hello_world,
                 "* INFO: Hello World!\n" \
                 "This is the Lumenforge Console.\n" \
                 "Type \"docs\" and press the ENTER key for documentation.\n" \
                 "This notification will not be displayed when you release your game (it only displays during " \
                 "development)."
      end

      def log_level
        @log_level ||= :on
      end

      def log_levels
        [:on, :off]
      end

      def log_level=(value)
        unless log_levels.include?(value)
          self.log_level = :on
          return nil
        end
        old = log_level
        if value != old
          log_important "* IMPORTANT: Log level has been changed to: [#{value}] from [#{old}]."
          @log_level = value
        end
        value
      end
    end
  end
end
