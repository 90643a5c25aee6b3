# The command line: the switches the host asks for before the runtime
# exists, their parsing, and the runtime's handling of --record, --replay,
# --eval, --no-tick, --test and --speed. Included by Velk::Runtime.
# Simulation thread (the class methods: main thread, at start-up).
module Velk
  class Runtime
    module CommandLine
      # Extended into Velk::Runtime: the host calls these with the argument
      # text before the runtime exists.
      module ClassMethods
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

      def cli_arguments
        @cli_arguments ||= Velk::Runtime.parse_cli_arguments(@argv)
      end

      # Applies the switches on the first call only; of record, replay, eval
      # and test the first present one wins.
      def process_argsv
        __start_pending_cli_service__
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
        @pending_cli_service = [name, value]
        __start_pending_cli_service__
      end

      # Recording and replay count engine ticks from their start. Started
      # while the game still loads, they would count the loading's ticks,
      # which vary from run to run; so they start once the game is ready.
      def __start_pending_cli_service__
        return nil unless @pending_cli_service && @load_status == :ready
        name, value = @pending_cli_service
        @pending_cli_service = nil
        send name, value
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
        @ffi_misc.exit_code = exit_code
        nil
      end

      # The parser's complaint about a Ruby source file, or nil when it parses
      # (or cannot be checked: compiled files).
      def __syntax_problem__ path
        return nil unless path.end_with?(".rb")
        result = @ffi_mrb.parse(read_file(path) || "")
        result.nil? || result == "Syntax OK" ? nil : result.to_s.strip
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
        tests.start
        unless tests.passing?
          __fail_run__ "* ERROR: The tests in =#{path}= did not pass (#{tests.failed_in_last_run.length} failed, " \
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
    end
  end
end
