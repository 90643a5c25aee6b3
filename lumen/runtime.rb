# The framework's central object: one instance, made by the host at start-up
# through TopLevelView, called by the host by method name every tick.
# Constructed on the main thread; every other call but quit! comes on the
# simulation thread.
#
# Services whose framework files are not in the image yet are looked up
# where they are used (`__framework_class__`, `respond_to?`): an absent one
# is skipped, never imitated.
module Velk
  class Runtime
    # The mixins, in the order they take part; each only once its file is in
    # the image, except the draw walk, which always is.
    [[:Runtime, :CBridge], [:Runtime, :Deprecated], [:Runtime, :Hotload],
     [:Runtime, :FramerateDiagnostics], [:Runtime, :Framerate], [:Runtime, :Draw],
     [nil, :Backup], [:Runtime, :AsyncRequire], [:Runtime, :Autocomplete]].each do |owner, name|
      scope = owner ? Velk::Runtime : Velk
      include scope.const_get(name) if name == :Draw || scope.const_defined?(name, false)
    end

    attr_accessor :argv, :required_files, :files_reloaded, :paused, :time_per_tick, :reloaded_files,
                  :scheduled_callbacks, :suppress_hotload, :suppress_mailbox, :reload_list_history

    attr_reader :ffi_file, :ffi_mrb, :ffi_misc, :input_history, :recording, :console, :reserved_primitives,
                :ffi_draw, :args, :platform, :controller_config, :production, :logical_width, :logical_height,
                :device_width, :device_height, :binary_path, :current_framerate_render,
                :current_framerate_calc, :sdl_tick

    class << self
      def argv_window_width(argv)
        (parse_cli_argument(argv, :window_width) || "1280").to_i
      end

      def argv_window_height(argv)
        (parse_cli_argument(argv, :window_height) || "720").to_i
      end

      def argv_window_scale(argv)
        (parse_cli_argument(argv, :window_scale) || "1.0").to_f
      end

      def argv_window_position_x(argv)
        (parse_cli_argument(argv, :window_position_x) || "-1").to_i
      end

      def argv_window_position_y(argv)
        (parse_cli_argument(argv, :window_position_y) || "-1").to_i
      end

      def parse_cli_argument(argv, name, default = nil)
        value = parse_cli_arguments(argv)[name]
        value.nil? ? default : value
      end

      def parse_cli_argument_i(argv, name, default = 0)
        (parse_cli_argument(argv, name) || default).to_i
      end

      # "path game --speed 2 --record" => { lumenforge: "game", speed: "2", record: nil }.
      # A switch marker with no name after it ("-- --x") adds nothing.
      def parse_cli_arguments(argv)
        pairs = argv.to_s.strip.split(" --").map do |piece|
          words = piece.split(" ")
          next nil if words.empty?
          rest = words[1..-1].join(" ").strip
          rest = nil if rest.empty?
          if words[0].include?("lumenforge")
            value = rest || "mygame"
            value = "" if value == "./"
            [:lumenforge, value]
          else
            [words[0].to_sym, rest]
          end
        end
        pairs.compact.to_h
      end
    end

    def initialize(platform, production, logical_width, logical_height, argv, binary_path)
      $velk = self if $velk.nil?
      $runtime = self if $runtime.nil?
      @binary_path = binary_path.strip
      @log_level = :on
      @platform = platform
      @production = production
      # strip also drops the NULs the host pads the text with.
      @argv = argv.strip

      @ffi_file = FFI::File.new
      @ffi_misc = FFI::Misc.new
      @ffi_mrb = FFI::MRB.new
      @ffi_draw = FFI::Draw.new
      device_size = @ffi_misc.device_size
      @device_width = device_size[0]
      @device_height = device_size[1]
      @logical_width = logical_width
      @logical_height = logical_height

      @required_files = []
      @files_reloaded = []
      @reserved_primitives = []
      @key_up_queue = []

      @recording = __new_service__([:Velk, :Recording], self)
      @console = __new_service__([:Velk, :Console])
      @tests = __new_service__([:Velk, :Tests])
      @args = Velk::Args.new(self, @recording)
      @quit_requested = false

      top_level_source = @ffi_file.read("lumen/top_level.rb")
      @rcb_release_mode = top_level_source.nil? || top_level_source.strip.empty?

      @sound_queue = []
      @legacy_sound_index = 0
      @scheduled_callbacks = {}
      @protect_from_gc = []
      @http_requests = []
      @controller_config = __new_service__([:Velk, :Controller, :Config], self)
      @slowmo_factor = 1
      @load_status = :lumenforge_started
      @cursor_shown = true
      @current_framerate_calc = 60
      @current_framerate_render = 60
      @current_touch_count = 0

      puts "WARNING: YOU ARE IN AN UNOPTIMIZED DEV MODE." unless @rcb_release_mode

      @remote_hotload_client_wrapper = __new_service__([:Velk, :RemoteHotloadClientWrapper], self)
      @remote_hotload_client_wrapper.start if @remote_hotload_client_wrapper && @platform == "iOS"
      @api = __new_service__([:Velk, :Api])

      hotload_init
      c_bridge_init self if respond_to?(:c_bridge_init)
      framerate_init if respond_to?(:framerate_init)
      async_require_init
      __reset__

      $remote_hotload_client = @remote_hotload_client_wrapper
      $recording ||= @recording
      $replay ||= __framework_class__(:Velk, :Replay)
      $console ||= @console
      $args ||= @args
      $state ||= @args.state if @args
      $tests ||= @tests
      $wizards ||= @args.wizards if @args
      $fn ||= @args.fn if @args
      $api ||= @api
    end

    def version
      VELK_VERSION
    end

    def tests
      @tests
    end

    def seed
      @seed
    end

    # ---- Command line ----

    def cli_arguments
      @cli_arguments ||= Velk::Runtime.parse_cli_arguments(@argv)
    end

    # Applies the switches on the first call only; of record, replay, eval
    # and test the first present one wins.
    def process_argsv
      return nil if @argsv_processed
      @argsv_processed = true
      cli = cli_arguments
      @simulation_speed = (cli[:speed] || "1").to_i.abs
      @simulation_speed = 1 if @simulation_speed == 0

      if cli.key?(:record)
        seed = cli[:seed] || 100
        __log_info__ "--record switch found. Recording will be started with a seed value of #{seed} (--seed)."
        __start_cli_service__ :start_recording, seed.to_i
      elsif cli.key?(:replay)
        file = cli[:replay] || "last_replay.txt"
        __log_info__ "--replay switch found. Replay will be started using file [#{file}] (--replay FILENAME) " \
                     "with replay speed [#{@simulation_speed}] (--speed SPEED)."
        __start_cli_service__ :start_replay, file
      elsif cli.key?(:eval)
        path = cli[:eval]
        __log_info__ "--eval switch found. Executing code inside of #{path} before first tick executes."
        @eval_path = __existing_cli_file__(path)
        if cli.key?(:"no-tick")
          __log_info__ "--no-tick switch found. Exiting."
          @no_tick = true
          # With no file and no ticks the run could only idle forever.
          __end_run_with_failure__ "* ERROR: --eval file #{path} does not exist; there is nothing to run." unless @eval_path
        end
      elsif cli.key?(:test)
        path = cli[:test]
        __log_info__ "--test switch found. Executing code inside of =#{path}=."
        @test_path = __existing_cli_file__(path)
        @no_tick = true
        if !@test_path
          __end_run_with_failure__ "* ERROR: --test file #{path} does not exist; no tests ran."
        elsif (problem = __syntax_problem__(@test_path))
          @test_path = nil
          __end_run_with_failure__ "* ERROR: --test file #{path} does not parse; no tests ran.\n#{problem}"
        end
      end
      nil
    end

    def __existing_cli_file__ path
      raise "File does not exist: #{path}" if path.nil? || read_file(path).nil?
      path
    rescue => e
      __log__ e
      nil
    end

    def __start_cli_service__ name, value
      if respond_to?(name)
        send name, value
      else
        __log__ "* WARNING: ~#{name}~ is not available in this build; the switch has no effect."
      end
    end

    # Quits at the end of this tick with a failing exit code, where the host
    # takes one.
    def __end_run_with_failure__ message, exit_code = 1
      __fail_run__ message, exit_code
      request_quit
    end

    # The run goes on, but the process will end with a failing exit code.
    def __fail_run__ message, exit_code = 1
      __log__ message
      @ffi_misc.exit_code = exit_code if @ffi_misc.respond_to?(:exit_code=)
      nil
    end

    # The parser's complaint about a Ruby source file, or nil when it parses
    # (or cannot be checked: compiled files, no parser bound).
    def __syntax_problem__ path
      return nil unless path.end_with?(".rb") && @ffi_mrb.respond_to?(:parse)
      result = @ffi_mrb.parse(read_file(path) || "")
      result.nil? || result == "Syntax OK" ? nil : result.to_s.strip
    end

    # ---- Files ----

    def read_file file_name
      @ffi_file.read(file_name)
    rescue Exception => e
      raise e.class, "* ERROR:\n~$velk.read_file~ for #{file_name} failed.\n#{e}\n"
    end

    # The writers answer what the hot reload answers for the written file;
    # whether the write itself succeeded is the FFI::File binding's answer.
    def write_file file_name, text
      @ffi_file.write(file_name, text)
      hotload_on_write_file file_name if respond_to?(:hotload_on_write_file)
    rescue Exception => e
      raise e.class, "* ERROR:\n~$velk.write_file~ for #{file_name} failed.\n#{e}\n"
    end

    def append_file file_name, text
      @ffi_file.append(file_name, text)
      hotload_on_write_file file_name if respond_to?(:hotload_on_write_file)
    rescue Exception => e
      raise e.class, "* ERROR:\n~$velk.append_file~ for #{file_name} failed.\n#{e}\n"
    end

    def write_file_root file_name, text
      @ffi_file.write_root(file_name, text)
      hotload_on_write_file file_name if respond_to?(:hotload_on_write_file)
    end

    def append_file_root file_name, text
      @ffi_file.append_root(file_name, text)
      hotload_on_write_file file_name if respond_to?(:hotload_on_write_file)
    end

    def load_image file_name
      @ffi_file.load_image(file_name)
    end

    def get_base_dir
      (@ffi_file.get_base_dir || "").strip
    end

    def get_game_dir
      (@ffi_file.get_game_dir || "").strip.gsub("//", "/")
    end

    # A game file's path as the game's own directory names it.
    def game_directory file_name
      directory = "mygame"
      directory = cli_arguments[:lumenforge] if cli_arguments[:lumenforge]
      directory = "" if @production
      name = file_name.start_with?("/") ? file_name[1..-1] : file_name
      directory.empty? ? name : File.join(directory, name)
    end

    # ---- Window title and shell commands ----

    def set_window_title newtitle
      @ffi_misc.set_window_title newtitle
      nil
    end

    # The command's standard output (run by /bin/sh).
    def exec cmd
      `#{cmd}`
    end

    def system cmd
      puts exec(cmd)
    end

    # ---- Quitting and the random seed ----

    def request_quit
      __log_info__ "* INFO: Quit requested (#{Kernel.global_tick_count})."
      @quit_requested = true
    end

    def quit_requested?
      @quit_requested
    end

    def quit!
      if cli_arguments.key?(:record) && @recording && @recording.is_recording?
        @recording.stop_recording "replay_#{Time.now.to_i}.txt"
      end
      @console.save_history if @console
      @http_requests.dup.each(&:reject)
      nil
    end

    def set_rng value
      if @recording && (@recording.is_replaying? || @recording.is_recording?)
        __log__ "* WARNING:\nAttempting to set the RNG was ignored because you are either in record or replay mode.\n\n"
        return nil
      end
      @seed = value
      srand value
      __log_info__ "RNG seed has been set to #{value}."
    end

    # ---- The host step ----

    def tick sdl_tick
      @sdl_tick = sdl_tick
      eval_or_create_main_rb
      hotload_if_needed if respond_to?(:hotload_if_needed)
      process_argsv
      # Calls closer than 13 ms to the last simulated one are catch-up calls.
      return nil if @last_sdl_tick && sdl_tick - @last_sdl_tick < 13
      @last_sdl_tick = sdl_tick
      calc_wrapper
      (@simulation_speed - 1).abs.times { calc_wrapper }
      nil
    rescue Exception => e
      __tick_failed__ e
      nil
    end

    def __tick_failed__ e
      if __exception_seems_vague__?(e.to_s)
        log_once :trace_tip,
                 "* INFO: Try using ~trace!~\n" \
                 "If the exception isn't helpful, try putting ~trace!~ near where you think the error occurred.\n" \
                 "The built-in documentation may help too: search it with ~docs_search \"TERM\"~ in the Console.\n"
      end
      log_info "Game state and exception will be written to exceptions/game_state_#{__state_tick_count__}.txt " \
               "and exceptions/current.txt."
      pretty_print_exception_and_export! e
      pause!
    rescue Exception => x
      # Reporting failed too: the game must still stop.
      @paused = true
      Kernel.__stdout_puts__ "* EXCEPTION: #{e.inspect}", "* EXCEPTION while reporting it: #{x.inspect}"
    end

    def __export_exception__ e
      pretty_print_exception_and_export! e
    end

    def eval_or_create_main_rb
      return nil unless @load_status == :lumenforge_started
      begin
        if @ffi_file.path_exists("app/main.rbc")
          reload_if_needed "app/main.rbc", true
        elsif @ffi_file.path_exists("app/main.rb")
          reload_if_needed "app/main.rb", true
        end
      ensure
        @load_status = :main_rb_first_time_load
      end
    end

    # ---- The engine step ----

    def calc_wrapper tick_override_lambda = nil
      if @slowmo_factor && @slowmo_factor != 1
        @slowmo_factor_debounce = @slowmo_factor if @slowmo_factor_debounce.nil?
        if @slowmo_factor_debounce > 0
          @slowmo_factor_debounce -= 1
        else
          @slowmo_factor_debounce = nil
        end
      end
      tick_cli_eval
      return nil if @no_tick
      tick_velk_engine_before
      tick_usr_engine
      tick_velk_engine_after
    end

    def skip_tick_usr_engine?
      return true if @paused
      return true if quit_after_startup_eval?
      return true if @controller_config && @controller_config.should_tick?
      return true unless @slowmo_factor_debounce.nil?
      return true unless @load_status == :ready
      return true if @is_reloading
      return true if @reload_debounce > 0
      false
    end

    def tick_velk_engine_before
      stage_replay_values if respond_to?(:stage_replay_values)
      clear_draw_passes
      next_keyboard_inputs_before_tick if respond_to?(:next_keyboard_inputs_before_tick)
      inputs = @args && @args.inputs
      inputs.http_requests = @http_requests.dup if inputs
      Kernel.global_tick_count += 1 if @load_status == :ready
      tick_console if respond_to?(:tick_console)
      tick_notification if respond_to?(:tick_notification)
      @controller_config.tick @args if @controller_config && @platform != "iOS"
      @recording.tick if @recording
      render_replay_mouse if respond_to?(:render_replay_mouse)
      state = @args && @args.state
      state.__touched__ = false if state
      @remote_hotload_client_wrapper.tick if @remote_hotload_client_wrapper
      return nil if skip_tick_usr_engine?
      Kernel.tick_count += 1
      state.tick_count = Kernel.tick_count if state
      callback = @scheduled_callbacks[Kernel.tick_count]
      callback.call if callback
      nil
    end

    def tick_usr_engine
      return nil if skip_tick_usr_engine?
      @slowmo_was_invoked = false
      $perf_counter_outputs_push_count = 0
      $perf_counter_primitive_is_array = 0
      tick_core
      # Slow motion lasts only while the game asks for it on every tick.
      @slowmo_factor = 1 unless @slowmo_was_invoked
      nil
    end

    def tick_core
      $top_level.tick @args if Kernel.tick_count >= 0
    end

    def tick_velk_engine_after
      tick_api if respond_to?(:tick_api)
      check_framerate if respond_to?(:check_framerate)
      outputs = @args && @args.outputs
      passes = @args && @args.passes
      if outputs && passes
        outputs.target = nil
        passes << outputs
        passes.each(&:tick)
      end
      expired = @http_requests.select { |request| request.ignore_tick_count <= Kernel.tick_count }
      expired.each(&:reject)
      if @args
        @args.audio = {} unless @args.audio.is_a?(Hash)
        migrate_legacy_sounds if respond_to?(:migrate_legacy_sounds)
      end
      next_keyboard_inputs_after_tick if respond_to?(:next_keyboard_inputs_after_tick)
      clear_inputs if respond_to?(:clear_inputs)
      start_server! port: 9001, enable_in_prod: false if respond_to?(:start_server!)
      touches = @args && @args.inputs && @args.inputs.touch
      touches.each_value { |touch| touch.first_tick_down = false } if touches
      nil
    end

    # ---- --eval and --test ----

    def tick_cli_eval
      if @eval_path
        if !@reload_list_history[@eval_path]
          mark_ruby_file_for_reload @eval_path
        elsif __reload_completed__?(@eval_path) && quit_after_startup_eval?
          @eval_path = nil
          request_quit
        end
      end
      if @test_path
        if !@reload_list_history[@test_path]
          mark_ruby_file_for_reload @test_path
        elsif __reload_completed__?(@test_path) && quit_after_startup_eval?
          path = @test_path
          @test_path = nil
          __start_tests__ path
          request_quit
        end
      end
      nil
    end

    # A --test run ends with a failing exit code unless its tests were found
    # and all of them ran without failing.
    def __start_tests__ path
      tests = $tests
      unless tests && tests.respond_to?(:start)
        return __fail_run__ "* ERROR: This build has no test runner; the tests in =#{path}= did not run."
      end
      tests.start
      if tests.respond_to?(:passing?) && !tests.passing?
        __fail_run__ "* ERROR: The tests in =#{path}= did not pass (#{tests.failed.length} failed, " \
                     "#{tests.invalid_signatures.length} with a wrong signature)."
      end
      nil
    rescue Exception => e
      __fail_run__ "* ERROR: The test run of =#{path}= stopped: #{e.inspect}"
    end

    def quit_after_startup_eval?
      return false unless @no_tick
      return true if @scheduled_callbacks.empty?
      Kernel.tick_count > @scheduled_callbacks.keys.max + 1
    end

    # ---- Callbacks, pause, slow motion ----

    def schedule_callback tick_count, &callback
      if @scheduled_callbacks.key?(tick_count)
        raise "Callback has already been scheduled for tick #{tick_count}. " \
              "If you meant to do this, execute $velk.scheduled_callbacks.clear first."
      end
      @scheduled_callbacks[tick_count] = callback
    end

    def pause!
      @paused = true
    end

    def unpause!
      clear_draw_passes
      reset_framerate_calculation if respond_to?(:reset_framerate_calculation)
      @paused = false
    end

    def paused?
      @paused
    end

    def slowmo! factor
      @slowmo_was_invoked = true
      factor = factor.to_i
      factor = 1 if factor < 1
      return nil if factor == @slowmo_factor
      if factor != 1
        __log_info__ "~def tick args~ SlowMo factor has been set to a factor of #{factor}."
      else
        __log_info__ "~def tick args~ SlowMo factor has been set to normal speed."
      end
      @slowmo_factor = factor
      @slowmo_factor_debounce = nil
    end

    # ---- Reset ----

    def reset rng_override = nil, seed: @seed
      return nil if Kernel.tick_count <= 0
      __reset__ rng_override, seed: seed
    end

    def __reset__ rng_override = nil, seed: @seed
      # A reset asked for from inside a reset is ignored.
      return nil if @is_resetting == Kernel.global_tick_count
      @is_resetting = Kernel.global_tick_count
      nil.unassign_method_missing if !$disable_nil_coersion && nil.respond_to?(:unassign_method_missing)
      reset_framerate_calculation if respond_to?(:reset_framerate_calculation)
      entity_class = __framework_class__(:Velk, :Entity)
      entity_class.strict_entities.clear if entity_class
      trace_class = __framework_class__(:Velk, :Trace)
      trace_class.untrace_classes! if trace_class
      pin_root_values
      mark_ruby_file_for_reload "app/main.rb" if @load_status == :ready && Kernel.global_tick_count > 1000
      __reset_game__
      unpause!
      if @console
        @console.hide
        @console.toast_ids.clear
      end
      set_rng(seed || rng_override || Time.now.to_i)
      @is_resetting = false
      grid = @args && @args.grid
      grid.origin_bottom_left! if grid
      if respond_to?(:write_file_root)
        write_file_root "logs/log.txt",
                        "Lumenforge Velk Log Messages. Set $velk.log_level = :off to disable logging to the " \
                        "Console/HUD (log messages will still be written here). Log options are: :on, :off.\n"
        write_file_root "logs/puts.txt", ""
      end
      nil
    end

    # The game's side of a reset. The game tick and the game's own `reset`
    # do not depend on args, so they take effect whether or not args is in
    # the image yet.
    def __reset_game__
      reset_state if @args
      Kernel.tick_count = -1
      state = @args && @args.state
      state.tick_count = -1 if state
      outputs = @args && @args.outputs
      outputs.clear if outputs
      clear_draw_passes
      $top_level.reset if $top_level.respond_to?(:reset)
    end

    def reset_state
      state = @args && @args.state
      return nil unless state
      state.as_hash.clear
      state.entity_id = Velk::Entity.id!
      state
    end

    def pin_root_values
      @files_reloaded = [] unless @files_reloaded.is_a?(Array)
      @reloaded_files = [] unless @reloaded_files.is_a?(Array)
      @paused = false if @paused.nil?
      @time_per_tick = 16 unless @time_per_tick
    end

    # ---- Exceptions, state export and save/load ----

    def __exception_seems_vague__? message
      text = message.to_s
      return false if text.include?(".rb does not exist.")
      !text.gsub("* EXCEPTION:\n", "").strip.include?("\n")
    end

    # Writes the exception and the game's data to "exceptions/current.txt"
    # and the file of the failing tick; a failure is logged, never raised.
    def export! with_comments = nil, file_name_override = nil
      text = ""
      if with_comments
        text += with_comments.to_s.each_line.map { |line| "# #{line.strip}" }.join("\n") + "\n\n"
      end
      text += "Game State:\n"
      text += @args && @args.respond_to?(:serialize) ? @args.serialize.to_s : @args.to_s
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

    def pretty_print_exception_and_export! e
      text = __pretty_print_exception__(e, nil)
      export! text
      @exception_occured = true
      show_console(@is_reloading ? :exception_on_load : :exception) if respond_to?(:show_console)
      console = @console
      if console && console.respond_to?(:set_command) &&
         (!console.respond_to?(:command_set_at) || console.command_set_at != Kernel.global_tick_count)
        console.set_command(__docs_command_in__(e.to_s) || "$velk.reset seed: #{$velk.seed}")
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
      log_important __serialization_too_large_text__(text.length) if text.length > 20000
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
        result = __parse_serialization_data__($load_data)
        saved_tick = $load_data.is_a?(Hash) ? $load_data[:tick_count] : nil
        Kernel.tick_count = saved_tick if saved_tick.is_a?(Integer)
        result
      rescue Exception => x
        raise x.exception("Failed to eval: #{data}. #{x}.\nSerialization data may be corrupt.")
      end
    end

    def save_state
      serialize_state "game_state_#{Time.now.to_i}.txt", @args.state
      serialize_state "game_state.txt", @args.state
    end

    # A missing save leaves the state as it is: a nil state would break
    # every later tick.
    def load_state
      state = deserialize_state("game_state.txt")
      if state.nil?
        log "* WARNING: ~load_state~ found no saved state in game_state.txt; args.state is unchanged."
        return nil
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
      hotload_on_write_file file if respond_to?(:hotload_on_write_file)
      written ? true : false
    end

    def __parse_serialization_data__ value
      entity = __framework_class__(:Velk, :OpenEntity)
      entity ? entity.parse_serialization_data(value) : value
    end

    def __serialization_too_large_text__ length
      help = __framework_class__(:Velk, :Help)
      return help.serialization_too_large if help && help.respond_to?(:serialization_too_large)
      "* WARNING: The saved state is #{length} characters long. A state this large is slow to save and load; " \
        "keep only what the game needs in ~args.state~."
    end

    # The game tick the state holds, or the runtime's own when the state
    # cannot say.
    def __state_tick_count__
      state = @args && @args.state
      value = state ? state.tick_count : nil
      value.nil? ? Kernel.tick_count : value
    rescue Exception
      Kernel.tick_count
    end

    # ---- Framework services that may not be in the image yet ----

    # The class at the given constant path, or nil while it is not defined.
    def __framework_class__ *names
      names.inject(Object) do |scope, name|
        scope && scope.const_defined?(name, false) ? scope.const_get(name) : nil
      end
    end

    def __new_service__ names, *args
      klass = __framework_class__(*names)
      klass ? klass.new(*args) : nil
    end

    # Developer messages: the runtime's own log (the console's, once it is
    # in the image) and the logger.
    def __log__ text
      log text
    end

    def __log_info__ text
      log_info text
    end

    def __log_once__ id, text
      log_once id, text
    end
  end
end

# Global variables for the development tools. Installed once per process,
# so the interpreter's method is never reached through an earlier copy.
unless $object_global_variables_method_defined
  class Object
    def global_variables
      list = super
      list.reject! { |name| name == :$__g__ || name == :$object_global_variables_method_defined }
      list
    end
  end
end
$object_global_variables_method_defined = true

module Velk
  class Runtime
    # The text of a global's value. Only a name that global_variables lists
    # is looked up: the name is put into code that is evaluated.
    define_method(:__global_variable_get__) do |name|
      begin
        text = name.to_s
        text = text[1..-1] if text.start_with?("$")
        if !text.empty? && global_variables.include?(:"$#{text}")
          Kernel.eval "$__g__ = $#{text}"
          value = $__g__
          $__g__ = nil
          value.to_s
        else
          ""
        end
      rescue Exception
        $__g__ = nil
        ""
      end
    end
  end
end
