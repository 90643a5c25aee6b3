# The test runner: top-level methods named test_* (or focus_test_*, which
# narrow a run to themselves) are called with a fresh args and a fresh
# Velk::Assert, and a summary is logged. Simulation thread, within one tick.
module Velk
  class Tests
    attr_accessor :failed, :passed, :inconclusive

    def initialize
      @failed = []
      @passed = []
      @inconclusive = []
      @invalid_signatures = []
      @tests_found = false
      @failed_before_last_run = 0
    end

    def run_test(m)
      args = __new_args__
      assert = Velk::Assert.new
      log_test_running m
      # Checked before the call: mruby's ArgumentError names no method, so
      # the message cannot tell the test's own signature from a bad call
      # made inside the test.
      unless __takes_args_and_assert__?(m)
        __signature_incorrect__ m
        return nil
      end
      begin
        send m, args, assert
        if assert.assertion_performed
          log_passed m
        else
          log_inconclusive m
        end
      rescue Exception => e
        if test_signature_invalid_exception?(e, m)
          __signature_incorrect__ m
        else
          mark_test_failed m, e
        end
      end
      nil
    end

    # Sorted: the interpreter lists methods in hash order, and a run must
    # go the same way every time.
    def test_methods_focused
      Object.methods.select { |m| m.to_s.start_with?("focus_test_") }.sort
    end

    def test_methods
      Object.methods.select { |m| m.to_s.start_with?("test_") }.sort
    end

    def start
      log "* TEST: velk.test.start has been invoked."
      # The three lists keep every run's results for the life of the
      # runtime; what the last run alone did is told by where it began.
      @failed_before_last_run = @failed.length
      @invalid_signatures = []
      focused = test_methods_focused
      names = focused.empty? ? test_methods : focused
      @tests_found = !names.empty?
      unless @tests_found
        log_no_tests_found
        return nil
      end
      @is_running = true
      begin
        names.each { |m| run_test m }
        print_summary
      ensure
        @is_running = false
      end
      nil
    end

    def mark_test_failed(m, e)
      @failed << { m: m, e: e }
      log "Failed."
    end

    def running?
      @is_running
    end

    def log_inconclusive(m)
      @inconclusive << { m: m }
      log "Inconclusive."
    end

    def log_passed(m)
      @passed << { m: m }
      log "Passed."
    end

    def log_no_tests_found
      log "No tests were found. To create a test. Define a method\n" \
          "that begins with test_. For example:\n" \
          "#+begin_src\n" \
          "def test_game_over args, assert\n" \
          "\n" \
          "end\n" \
          "#+end_src\n"
    end

    def log_test_running(m)
      log "** Running: #{m}"
    end

    # A wrong-arity error raised by the call of the test itself, told apart
    # by the test's arity.
    def test_signature_invalid_exception?(e, m)
      e.to_s.include?("wrong number of arguments") && !__takes_args_and_assert__?(m)
    end

    def log_test_signature_incorrect(m)
      log "TEST METHOD INVALID:",
          "I found a test method called :#{m}. But it needs to have\n" \
          "the following method signature:\n" \
          "#+begin_src\n" \
          "def #{m} args, assert\n" \
          "\n" \
          "end\n" \
          "#+end_src\n" \
          "Please update the method signature to match the code above. If you\n" \
          "did not intend this to be a test method. Rename the method so it does\n" \
          "not start with \"test_\".\n"
    end

    def print_summary
      log "** Summary"
      log "*** Passed"
      log "#{@passed.length} test(s) passed."
      @passed.each { |test| log "**** :#{test[:m]}" }
      log "*** Inconclusive"
      unless @inconclusive.empty?
        log_once :assertion_ok_note,
                 "NOTE FOR INCONCLUSIVE TESTS: No assertion was performed in the test.\n" \
                 "Add assert.ok! at the end of the test if you are using your own assertions.\n"
      end
      log "#{@inconclusive.length} test(s) inconclusive."
      @inconclusive.each { |test| log "**** :#{test[:m]}" }
      log "*** Failed"
      log "#{@failed.length} test(s) failed."
      @failed.each do |test|
        log "**** Test name: :#{test[:m]}"
        log Velk::Log.__text__(test[:e]).gsub("* ERROR:", "").strip
        # Where it failed: the exception's text alone seldom says.
        where = test[:e].__backtrace_to_org__
        log where unless where.empty?
      end
    end

    # Tests whose signature was wrong in the last run; they ran nowhere.
    def invalid_signatures
      @invalid_signatures
    end

    # The tests that failed in the last run (the list `failed` also holds
    # earlier runs' failures).
    def failed_in_last_run
      @failed[@failed_before_last_run..-1] || []
    end

    # The last run found tests, and none failed or had a wrong signature.
    def passing?
      @tests_found && failed_in_last_run.empty? && @invalid_signatures.empty?
    end

    def __signature_incorrect__(m)
      @invalid_signatures << { m: m }
      log_test_signature_incorrect m
    end

    def __takes_args_and_assert__?(m)
      arity = method(m).arity
      arity == 2 || (arity < 0 && -arity - 1 <= 2)
    rescue Exception
      true
    end

    # A fresh Velk::Args per test.
    def __new_args__
      Velk::Args.new($velk, nil)
    end
  end
end
