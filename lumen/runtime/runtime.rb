# Velk::Runtime, the framework's central object: one instance, made by the
# host at start-up through TopLevelView, called by the host by method name
# every tick. Its roles are modules of their own (the include list below),
# each in its own file.
# Constructed on the main thread; every other call but quit! comes on the
# simulation thread.
module Velk
  class Runtime
    # The runtime's roles, each in a file of its own (Velk::Runtime::<Role>,
    # Velk::Backup), in the order they take part: a later one comes first in
    # the method lookup.
    include Readers
    include HTTPClient
    include Audio
    include DevServer
    include CBridge
    include Deprecated
    include Hotload
    include FramerateDiagnostics
    include Framerate
    include Draw
    include Velk::Backup
    include AsyncRequire
    include Autocomplete
    include CommandLine
    include StateFiles
    include InputHousekeeping
    include ReplayControls
    include DeveloperConsole
    include Notifications
    extend CommandLine::ClassMethods

    attr_accessor :argv, :required_files, :files_reloaded, :paused, :time_per_tick, :reloaded_files,
                  :scheduled_callbacks, :suppress_hotload, :suppress_mailbox, :reload_list_history

    attr_reader :ffi_file, :ffi_mrb, :ffi_misc, :input_history, :recording, :console, :reserved_primitives,
                :ffi_draw, :args, :platform, :controller_config, :production, :logical_width, :logical_height,
                :device_width, :device_height, :binary_path, :current_framerate_render,
                :current_framerate_calc, :sdl_tick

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

      @recording = Velk::Recording.new(self)
      @console = Velk::Console.new
      @tests = Velk::Tests.new
      @args = Velk::Args.new(self, @recording)
      @quit_requested = false

      top_level_source = @ffi_file.read("lumen/top_level.rb")
      @rcb_release_mode = top_level_source.nil? || top_level_source.strip.empty?

      @sound_queue = []
      @legacy_sound_index = 0
      @scheduled_callbacks = {}
      @protect_from_gc = []
      @http_requests = []
      @controller_config = Velk::Controller::Config.new(self)
      @slowmo_factor = 1
      @load_status = :lumenforge_started
      @cursor_shown = true
      @current_framerate_calc = 60
      @current_framerate_render = 60
      @current_touch_count = 0

      puts "WARNING: YOU ARE IN AN UNOPTIMIZED DEV MODE." unless @rcb_release_mode

      @remote_hotload_client_wrapper = Velk::RemoteHotloadClientWrapper.new(self)
      @remote_hotload_client_wrapper.start if @platform == "iOS"
      @api = Velk::Api.new

      hotload_init
      c_bridge_init self
      framerate_init
      async_require_init
      __reset__

      $remote_hotload_client = @remote_hotload_client_wrapper
      $recording ||= @recording
      $replay ||= Velk::Replay
      $console ||= @console
      $args ||= @args
      $state ||= @args.state
      $tests ||= @tests
      $wizards ||= @args.wizards
      $fn ||= @args.fn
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
      hotload_on_write_file file_name
    rescue Exception => e
      raise e.class, "* ERROR:\n~$velk.write_file~ for #{file_name} failed.\n#{e}\n"
    end

    def append_file file_name, text
      @ffi_file.append(file_name, text)
      hotload_on_write_file file_name
    rescue Exception => e
      raise e.class, "* ERROR:\n~$velk.append_file~ for #{file_name} failed.\n#{e}\n"
    end

    def write_file_root file_name, text
      @ffi_file.write_root(file_name, text)
      hotload_on_write_file file_name
    end

    def append_file_root file_name, text
      @ffi_file.append_root(file_name, text)
      hotload_on_write_file file_name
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

    # ---- Window title and commands ----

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

    # Runs a program with an argument list and no shell between, so paths and
    # names reach it exactly as given, whatever blanks, quotes or "$(...)"
    # they hold. env: nil or a Hash of variables added for this program.
    # Answers { exit_status:, output:, errors: }; exit_status is nil when the
    # program could not be started at all (errors says why).
    def run_command argv, env = nil
      answer = @ffi_misc.run_command(argv.map(&:to_s), env)
      return { exit_status: nil, output: "", errors: "out of memory" } unless answer
      { exit_status: answer[0], output: answer[1], errors: answer[2] }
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
      if cli_arguments.key?(:record) && @recording.is_recording?
        @recording.stop_recording "replay_#{Time.now.to_i}.txt"
      end
      @console.save_history
      @http_requests.dup.each(&:reject)
      nil
    end

    def set_rng value
      if @recording.is_replaying? || @recording.is_recording?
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
      hotload_if_needed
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
      return true if @controller_config.should_tick?
      return true unless @slowmo_factor_debounce.nil?
      return true unless @load_status == :ready
      return true if @is_reloading
      return true if @reload_debounce > 0
      false
    end

    def tick_velk_engine_before
      stage_replay_values
      clear_draw_passes
      next_keyboard_inputs_before_tick
      inputs = @args.inputs
      inputs.http_requests = @http_requests.dup if inputs
      Kernel.global_tick_count += 1 if @load_status == :ready
      tick_console
      tick_notification
      @controller_config.tick @args if @platform != "iOS"
      @recording.tick
      render_replay_mouse
      state = @args.state
      state.__touched__ = false if state
      @remote_hotload_client_wrapper.tick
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
      tick_api
      check_framerate
      outputs = @args.outputs
      passes = @args.passes
      if outputs && passes
        outputs.target = nil
        passes << outputs
        i = 0
        while i < passes.length
          passes[i].tick
          i += 1
        end
      end
      unless @http_requests.empty?
        expired = @http_requests.select { |request| request.ignore_tick_count <= Kernel.tick_count }
        expired.each(&:reject)
      end
      @args.audio = {} unless @args.audio.is_a?(Hash)
      migrate_legacy_sounds
      next_keyboard_inputs_after_tick
      clear_inputs
      start_server! port: 9001, enable_in_prod: false
      touches = @args.inputs && @args.inputs.touch
      touches.each_value { |touch| touch.first_tick_down = false } if touches && !touches.empty?
      nil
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
      reset_framerate_calculation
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

    # ---- Nil coercion (lumen/core/nil_class_false_class.rb) ----

    # Turns the coercion off for good. Both arms are taken down before the
    # methods go: an armed method_missing calling an undefined
    # __check_thrash__! would recurse without end.
    def disable_nil_coersion!
      return nil if $disable_nil_coersion
      $disable_nil_coersion = true
      nil.unassign_method_missing
      false.unassign_method_missing
      methods = NilClassFalseClass.instance_methods(false)
      [NilClass, FalseClass].each do |klass|
        methods.each { |m| klass.send(:undef_method, m) }
      end
      nil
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
      reset_framerate_calculation
      Velk::Entity.strict_entities.clear
      Velk::Trace.untrace_classes!
      pin_root_values
      mark_ruby_file_for_reload "app/main.rb" if @load_status == :ready && Kernel.global_tick_count > 1000
      __reset_game__
      unpause!
      @console.hide
      @console.toast_ids.clear
      set_rng(seed || rng_override || Time.now.to_i)
      @is_resetting = false
      grid = @args.grid
      grid.origin_bottom_left! if grid
      write_file_root "logs/log.txt",
                      "Lumenforge Velk Log Messages. Set $velk.log_level = :off to disable logging to the " \
                      "Console/HUD (log messages will still be written here). Log options are: :on, :off.\n"
      write_file_root "logs/puts.txt", ""
      nil
    end

    # The game's side of a reset; the game's own `reset` is optional.
    def __reset_game__
      reset_state
      Kernel.tick_count = -1
      state = @args.state
      state.tick_count = -1 if state
      outputs = @args.outputs
      outputs.clear if outputs
      clear_draw_passes
      $top_level.reset if $top_level.respond_to?(:reset)
    end

    def reset_state
      state = @args.state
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

    # ---- Developer messages: the runtime's own log and the logger ----

    def __log__ text
      log text
    end

    def __log_info__ text
      log_info text
    end

    def __log_once__ id, text
      log_once id, text
    end

    # ---- Development tools ----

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
