# Velk::Runtime::AsyncRequire, included by Velk::Runtime: the reload queue and
# its handshake with the host: the framework lists the files, the host loads
# them between two ticks and reports back. A game's `require`
# (lumen/core/object/require.rb) queues here instead of loading. Simulation
# thread.
module Velk
  class Runtime
    module AsyncRequire
      def async_require_init
        @reload_list = []
        @reload_list_history = {}
        @reload_debounce = 0
      end

      def most_recent_reload_history path
        record = @reload_list_history[path]
        return nil unless record
        history = record[:history]
        return nil if !history || history.empty?
        history[-1]
      end

      # Engine ticks stand at -1 until the game is ready, so during the first
      # load every path is queued at most once.
      def mark_ruby_file_for_reload path
        g = Kernel.global_tick_count
        record = __reload_history_record__(path)
        recent = most_recent_reload_history(path)
        return nil if recent && recent[:global_at] + 50 > g
        current = record[:current]
        return nil if current && current[:event] && current[:global_at] + 60 > g
        __record_reload_event__ path, :reload_queued
        __log__ "** INFO: =#{path}= queued to load via ~require~. (#{g}, #{Kernel.tick_count})"
        @reload_list << path
        @reload_list.uniq!
        path
      rescue Exception => e
        raise e.class, "* EXCEPTION: ~Runtime#mark_ruby_file_for_reload~ failed for =#{path}=.\n#{e}"
      end

      # The host empties the very Array answered here, shifting each path out.
      def get_ruby_reload_list
        return [] if @reload_list.empty?
        @reload_list.each { |path| __record_reload_event__ path, :processing }
        @exception_occured = false
        @is_reloading = true
        @reload_list
      end

      def reload_complete
        return nil unless @is_reloading
        @is_reloading = false
        unless @exception_occured
          unpause!
          @console.hide if @console && @console.show_reason == :exception
        end
        @reload_list_history.each do |path, record|
          event = record[:current][:event]
          next unless event == :processing || event == :reload_queued
          __log__ "* INFO: =#{path}= reloaded. (#{Kernel.global_tick_count}, #{Kernel.tick_count})"
          __record_reload_event__ path, :reload_completed
        end
        main_rb_loaded!
      end

      def main_rb_reload_completed?
        __reload_completed__?("app/main.rb") || __reload_completed__?("app/main.rbc")
      end

      def main_rb_loaded!
        return nil if @load_status == :ready || pending_reload? || !main_rb_reload_completed?
        @load_status = :ready
        __log__ "* INFO: ~Velk::Runtime#load_status~ set to ~:ready~."
        Kernel.tick_count = -1
        Kernel.global_tick_count = -1
        # A remote client compares this time to notice a restart.
        write_file_root "tmp/src_backup/boot.txt", Time.now.to_i.to_s
        $top_level.boot @args if $top_level.respond_to?(:boot)
      end

      def load_status
        @load_status
      end

      def pending_reload?
        @reload_list_history.values.any? do |record|
          event = record[:current][:event]
          event == :reload_queued || event == :processing
        end
      end

      # Queues one file for the host (or runs the mailbox): true on success,
      # false on failure, nil when the queue turned the file away for now
      # (too soon after its last reload event).
      def reload_ruby_file file
        extension = File.extname(file)
        return false unless extension == ".rb" || extension == ".rbc"
        return true if @suppress_hotload
        backup_create file
        text = @ffi_file.read(file) || ""
        return true if text.strip.empty?
        # Bytecode cannot be checked; source is.
        if extension == ".rb"
          result = @ffi_mrb.parse(text)
          raise "  ** Failed to reload #{file}.\n  #{result}\n\n" unless result == "Syntax OK"
        end
        if file == Hotload::MAILBOX
          code = (read_file(file) || "").strip
          return __process_mailbox__(file, code) unless code.empty?
        else
          return nil unless mark_ruby_file_for_reload file
        end
        __log_info__ "Marked #{file} for reload. (#{Kernel.global_tick_count})"
        notify_subdued!
        true
      rescue Exception => e
        __export_exception__ e
        pause!
        show_console :exception
        false
      end

      # Moves the mailbox's code into "mailbox-processed/" beside it and
      # queues that copy. The copy is written and read back before the
      # mailbox is emptied: when it cannot be, the mailbox stays as it was.
      def __process_mailbox__ file, code
        name = "mailbox-processed/mailbox-#{Kernel.global_tick_count}.rb"
        copy = file.gsub("mailbox.rb", name)
        unless @ffi_file.write(copy, code) && @ffi_file.read(copy) == code
          __log__ "* ERROR:\nThe mailbox could not be copied to =#{copy}=, so =#{file}= was left as it was.\n"
          return false
        end
        write_file file, ""
        reload_if_needed copy, true
        true
      end

      # A ".rb" name whose compiled twin exists loads the twin.
      def require file
        if File.extname(file) == ".rb" && @ffi_file.path_exists("#{file}c")
          file = "#{file}c"
        elsif !@ffi_file.path_exists(file)
          raise "#{file} does not exist."
        end
        __stamp_handled__ file if mark_ruby_file_for_reload(file)
        @required_files << file
        @required_files.uniq!
        @required_files
      end

      def __reload_history_record__ path
        @reload_list_history[path] ||= { current: {}, history: [] }
      end

      def __record_reload_event__ path, event
        record = __reload_history_record__(path)
        entry = { path: path, global_at: Kernel.global_tick_count, event: event }
        record[:current] = entry
        record[:history] << entry
        entry
      end

      def __reload_completed__? path
        record = @reload_list_history[path]
        record && record[:history].any? { |entry| entry[:event] == :reload_completed }
      end
    end
  end
end
