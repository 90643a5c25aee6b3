# Velk::Runtime::Hotload, included by Velk::Runtime: hot reload, the runtime's
# side. The watched source files, their modification times and the change test
# that sends a changed (or forced) file on to the reload queue. Simulation
# thread.
module Velk
  class Runtime
    module Hotload
      # FRAMEWORK_FILES, the framework's sources in the order the image
      # loads them, is generated from lumen/load_order.txt at build time.

      # The one file outside tools drop code into; a game's own files whose
      # names merely end the same way are ordinary sources.
      MAILBOX = "app/mailbox.rb"

      CORE_FILES = ["repl.rb", "app/main.rb", "app/repl.rb", "app/tests.rb", "app/test.rb",
                    "app/stdin.rb"]

      def hotload_init
        @hotload_if_needed = 0
        @mailbox_if_needed = 0
        @file_mtimes = {}
        @handled_stamps = {}
        @suppress_mailbox = true
        files_to_reload.each { |file| init_mtimes file }
        init_mtimes MAILBOX
      end

      # A write of the mailbox makes the next tick look at it.
      def hotload_on_write_file file_name
        return nil unless file_name.to_s == MAILBOX
        @mailbox_if_needed = :force
      end

      # Built anew on every call; the framework's own files only where their
      # sources are present.
      def files_to_reload
        files = []
        files.concat FRAMEWORK_FILES unless @rcb_release_mode
        files.concat core_files_to_reload
        files.concat @required_files
        files
      end

      def core_files_to_reload
        CORE_FILES.dup
      end

      # The times kept are change stamps (nanoseconds where the file system
      # has them), so two saves within one second still differ.
      def init_mtimes file
        mtime = __change_stamp__(file)
        current_key, last_key = __mtime_keys__(file)
        @file_mtimes[current_key] = mtime if @file_mtimes[current_key].nil?
        @file_mtimes[last_key] = mtime if @file_mtimes[last_key].nil?
      end

      # Every 60th host tick: one look at every watched file.
      def hotload_source_files
        @hotload_if_needed += 1
        return nil unless @hotload_if_needed == 60
        @hotload_if_needed = 0
        files_to_reload.each { |file| reload_if_needed file }
        @console.enable
        nil
      end

      def mailbox_timeout
        @suppress_mailbox ? 60 : 3
      end

      def check_mailbox
        if @mailbox_if_needed == :force
          reload_if_needed MAILBOX, true
          @mailbox_if_needed = 1
          return nil
        end
        @mailbox_if_needed += 1
        return nil unless @mailbox_if_needed.mod_zero?(mailbox_timeout)
        @mailbox_if_needed = 1
        reload_if_needed MAILBOX
      end

      def hotload_if_needed
        hotload_source_files
        check_mailbox
      end

      def on_load_succeeded file
        @files_reloaded << file
        @reloaded_files << file
        Velk::Trace.untrace_classes!
      end

      # The change test: a file whose stamp moved (or any forced file) goes to
      # reload_ruby_file; a file that failed waits until it changes again.
      # A missing file waits until it is there again. A change the queue
      # turned away (too soon after the file's last reload) stays unhandled
      # and is tried on the next look, unless the version turned away is the
      # one already queued.
      def reload_if_needed file, force = false
        current_key, last_key = __mtime_keys__(file)
        mtimes = @file_mtimes
        current = mtimes[current_key] = @ffi_file.change_stamp(file)
        last = mtimes[last_key]
        mtimes[last_key] = nil if last.nil? && !mtimes.key?(last_key)
        return nil if current == -1
        return nil if !force && last == current
        result = reload_ruby_file file
        on_load_succeeded file if result == true
        return nil if result.nil? && @handled_stamps[file] != current
        @handled_stamps[file] = current
        @file_mtimes[last_key] = current
      end

      # Called where a file is queued outside the change test (require).
      def __stamp_handled__ file
        @handled_stamps[file] = __change_stamp__(file)
      end

      def __change_stamp__ file
        @ffi_file.change_stamp(file)
      end

      # Kept per path: interning the two Symbols on every poll costs more
      # than the file system's answer.
      def __mtime_keys__ file
        @mtime_keys ||= {}
        @mtime_keys[file] || (@mtime_keys[file] = [:"current_#{file}", :"last_#{file}"])
      end
    end
  end
end
