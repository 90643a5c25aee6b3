# The developer console: its log, evaluation, history, toasts, keys and
# prompt, on a fresh console that stands in for the runtime's own.

# A fresh console as the runtime's console for the block; the history file
# is private to the test.
def with_console history_file = "console_test_history.txt"
  saved = $velk.console
  saved_global = $console
  $velk.ffi_file.write_root(history_file, "")
  console = Velk::Console.new
  console.instance_variable_set(:@history_fname, history_file)
  console.load_history
  $velk.instance_variable_set(:@console, console)
  $console = console
  yield console
ensure
  $velk.instance_variable_set(:@console, saved)
  $console = saved_global
  $velk.instance_variable_set(:@quit_requested, false)
end

def history_of console
  console.instance_variable_get(:@command_history)
end

def run_command console, text
  console.current_input_str = text
  console.eval_the_set_command
end

def test_console_repeated_text_folds_into_a_count args, assert
  with_console do |console|
    console.add_text "before"
    3.times { console.add_text "x" }
    assert.equal! console.log, ["Console ready.", "before\n", "x\n (3)"]
    2.times { console.add_text "one\ntwo\nthree" }
    assert.equal! console.log[-4..-1], ["x\n (3)", "one\n", "two\n", "three\n (2)"]
  end
end

def test_console_repeat_after_clear_or_sprite_is_a_new_entry args, assert
  with_console do |console|
    console.add_text "again"
    console.clear
    console.add_text "again"
    assert.equal! console.log, ["again\n"]
    sprite = { path: "a.png", w: 10, h: 10, id: :s }
    console.add_sprite sprite
    console.add_text "again"
    assert.equal! console.log, ["again\n", sprite, "again\n"]
  end
end

def test_console_log_and_archive_stay_bounded args, assert
  with_console do |console|
    console.log = (1..1001).map { |i| "line #{i}\n" }
    console.add_text "newest"
    assert.equal! console.log.length, 1001
    assert.equal! console.log[0], "line 2\n"
    console.show
    console.hide
    console.hide
    assert.equal! console.archived_log.length, 1000
    assert.equal! console.log, []
    console.show
    console.log = (1..500).map { |i| "more #{i}\n" }
    console.hide
    assert.equal! console.archived_log.length, 1000
    assert.equal! console.archived_log[-1], "more 500\n"
  end
end

def test_console_evaluates_and_echoes args, assert
  with_console do |console|
    run_command console, "  nil  "
    assert.equal! console.log[-2..-1], ["-> nil\n", "=> nil\n"]
    run_command console, "1 + 2"
    assert.equal! console.log[-1], "=> 3\n"
    run_command console, "raise 'broken'"
    assert.equal! console.log[-1], "* EXCEPTION: broken\n"
    assert.true! console.last_command_errored
    run_command console, "$console.clear"
    assert.equal! console.log, []
    assert.equal! console.archived_log, []
    run_command console, "quit"
    assert.true! $velk.quit_requested?
    assert.false! console.log.any? { |line| line.include?("quit\n") }, console.log.inspect
    assert.equal! history_of(console), ["quit", "$console.clear", "raise 'broken'", "1 + 2", "nil"]
  end
end

def test_console_history_file_keeps_the_newest_thousand args, assert
  file = "console_test_long_history.txt"
  lines = (1..1200).map { |i| "cmd #{i}" }
  with_console(file) do |console|
    $velk.ffi_file.write_root(file, (lines + ["cmd 1199", "", "last"]).join("\r\n") + "\r\n")
    console.load_history
    history = history_of(console)
    assert.equal! history.length, 1000
    assert.equal! history[0, 3], ["last", "cmd 1199", "cmd 1200"]
    assert.equal! history.count("cmd 1199"), 1
    assert.equal! history[-1], "cmd 202"
    console.save_history
    assert.equal! $velk.ffi_file.read(file).split("\n").length, 1000
  end
end

def test_console_placed_commands_and_history_bound args, assert
  with_console do |console|
    console.set_command "first"
    console.set_command "second"
    assert.equal! console.current_input_str, "first"
    assert.equal! history_of(console), ["first", "second"]
    assert.equal! $velk.ffi_file.read("console_test_history.txt"), "second\nfirst"
    console.instance_variable_set(:@command_history, (1..1000).map { |i| "typed #{i}" })
    console.set_command_silent "placed"
    assert.equal! history_of(console).length, 1000
    assert.equal! history_of(console)[-1], "placed"
    assert.equal! history_of(console)[0], "typed 1"
  end
end

def test_console_toasts args, assert
  with_console do |console|
    error = begin
      console.toast "not a symbol", "m"
      nil
    rescue => e
      e
    end
    assert.true! error.to_s.start_with?("* ERROR:\nargs.velk.console.toast has the following signature:\n")
    console.toast :first, "hello"
    assert.equal! console.show_reason, :toast
    assert.true! console.currently_toasting?
    assert.equal! console.current_input_str, "$velk.console.hide"
    console.toast :second, "ignored"
    assert.false! console.toast_ids.include?(:second)
    console.hide
    console.toast :first, "again"
    assert.true! console.hidden?
  end
end

def test_console_log_level args, assert
  with_console do |console|
    saved = $velk.log_level
    $velk.log_level = :loud
    assert.equal! $velk.log_level, :on
    $velk.log_level = :off
    log_info "hidden from the console"
    puts "shown in the console"
    assert.false! console.log.any? { |line| line.to_s.include?("hidden from") }
    assert.true! console.log.any? { |line| line.to_s.include?("shown in the console") }
    $velk.log_level = saved
  end
end

def test_console_line_colours args, assert
  with_console do |console|
    [
      ["| a | b |", console.text_color.to_a],
      ["something error: here", console.error_color.to_a],
      ["a :error: name", console.text_color.to_a],
      ["* INFO: heading", console.header_color.to_a],
      ["* app/main.rb:3", console.text_color.to_a],
      ["==== rule", console.header_color.to_a],
      ["file reloaded", [255, 255, 255, 127]],
    ].each do |text, rgba|
      assert.equal! console.color_for_log_entry(text).to_a, rgba, text
    end
  end
end

def test_prompt_candidate_table args, assert
  with_console do |console|
    prompt = console.prompt
    console.log = []
    prompt.pretty_print_strings_as_table ["a", "bb", "ccc"]
    assert.equal! console.log, ["+-----+-----+-----+\n", "|   a |  bb | ccc |\n", "+-----+-----+-----+\n"]
    console.log = []
    prompt.pretty_print_strings_as_table []
    assert.equal! console.log, ["+--------+\n", "| (none) |\n", "+--------+\n"]
    # Three columns of width 6 fit into 18; the short last row is padded
    # and its empty cells run together.
    prompt.console_text_width = 18
    console.log = []
    prompt.pretty_print_strings_as_table ["aa", "b", "c", "d"]
    assert.equal! console.log, ["+----+----+----+\n", "| aa |  b |  c |\n", "+----+----+----+\n",
                                "|  d |         |\n", "+----+----+----+\n"]
  end
end

def test_prompt_word_moves args, assert
  with_console do |console|
    prompt = console.prompt
    prompt.current_input_str = "foo bar"
    seen = 3.times.map { prompt.move_cursor_left_word; prompt.instance_variable_get(:@cursor_position) }
    assert.equal! seen, [4, 3, 0]
    seen = 2.times.map { prompt.move_cursor_right_word; prompt.instance_variable_get(:@cursor_position) }
    assert.equal! seen, [3, 7]
  end
end

# The cursor is a character index: Backspace, Delete and the moves take
# whole characters, also beyond ASCII (a Backspace after "é" took one of its
# two bytes when the cursor counted bytes).
def test_prompt_cursor_counts_characters args, assert
  with_console do |console|
    prompt = console.prompt
    cursor = -> { prompt.instance_variable_get(:@cursor_position) }
    [
      ["é", [:backspace], "", 0],
      ["aé", [:backspace], "a", 1],
      ["éé", [:backspace], "é", 1],
      ["a€😀", [:backspace, :backspace], "a", 1],
      ["éa", [:move_cursor_home, :delete], "a", 0],
      ["ñañ", [:move_cursor_left, :move_cursor_left, :backspace], "añ", 0],
      ["wörd wörd", [:move_cursor_left_word], "wörd wörd", 5],
      ["wörd wörd", [:move_cursor_home, :move_cursor_right_word], "wörd wörd", 4],
    ].each do |text, keys, left, at|
      prompt.current_input_str = text
      assert.equal! cursor.call, text.length, "#{text}: the cursor stands after the last character"
      keys.each { |key| prompt.send(key) }
      assert.equal! [prompt.current_input_str, cursor.call], [left, at], "#{text} after #{keys}"
    end
    prompt.current_input_str = "aé"
    prompt.move_cursor_left
    prompt << "ü"
    assert.equal! [prompt.current_input_str, cursor.call], ["aüé", 2]
    before = prompt.instance_variable_get(:@cursor_position_px)
    prompt.move_cursor_end
    assert.true! prompt.instance_variable_get(:@cursor_position_px) > before, "the cursor moves past the \"é\""
  end
end

class ConsoleCompletionProbe
  attr_reader :calls

  def initialize
    @calls = 0
    @plain = self
  end

  def boom
    @calls += 1
    self
  end

  def value=(v)
  end
end

def test_prompt_tab_completion args, assert
  with_console do |console|
    prompt = console.prompt
    $console_probe = ConsoleCompletionProbe.new
    [
      # text, tabs, text afterwards, candidate table shown
      ["$args.inp", 1, "$args.inp", "| inputs |"],
      ["$args.inp", 2, "$args.inputs", nil],
      ["$args.inp", 3, "$args.inputs", nil],
      ["$console_probe.val", 2, "$console_probe.value = ", nil],
      ["$console_probe.plain.bo", 2, "$console_probe.plain.boom", nil],
      ["$console_probe.boom.bo", 2, "$console_probe.boom.bo", "| (none) |"],
      ["$velk.request_quit.x", 2, "$velk.request_quit.x", nil],
      ["$nothing_here.x", 2, "$nothing_here.x", nil],
    ].each do |text, tabs, expected, table_line|
      console.log = []
      prompt.clear
      prompt << text
      tabs.times { prompt.autocomplete }
      assert.equal! prompt.current_input_str, expected, text
      assert.true! console.log.include?("#{table_line}\n"), console.log.inspect if table_line
    end
    assert.equal! $console_probe.calls, 0
    assert.false! $velk.quit_requested?
  end
end

# Keys and text arrive through the runtime's own callbacks, as from the host.
def console_tick_with console, args
  yield
  console.tick args
  $velk.next_keyboard_inputs_after_tick
  $velk.clear_inputs
end

def test_console_keys_through_the_callbacks args, assert
  with_console do |console|
    real = $velk.args
    console_tick_with(console, real) { $velk.key_down_raw(96, 0); $velk.textinput("`") }
    assert.true! console.visible?
    console_tick_with(console, real) { $velk.key_up_raw(96, 0); $velk.textinput("1 + 1") }
    assert.equal! console.current_input_str, "1 + 1"
    console_tick_with(console, real) { $velk.key_down_raw(13, 0) }
    assert.equal! console.log[-1], "=> 2\n"
    console_tick_with(console, real) { $velk.key_up_raw(13, 0); $velk.textinput("typed") }
    console_tick_with(console, real) { $velk.key_down_raw(1073741906, 0) }
    assert.equal! console.current_input_str, "1 + 1"
    console_tick_with(console, real) { $velk.key_up_raw(1073741906, 0); $velk.key_down_raw(1073741905, 0) }
    assert.equal! console.current_input_str, "typed"
    assert.false! !!real.inputs.keyboard.key_held.down
    logged = console.log.length
    console_tick_with(console, real) { $velk.key_down_raw(96, 0); $velk.textinput("`") }
    assert.true! console.hidden?
    assert.equal! console.current_input_str, "typed"
    assert.equal! console.log.length, logged
    assert.equal! console.archived_log, []
  end
end

# Typed text arrives as UTF-8 from the host; Backspace takes its last
# character whole.
def test_console_backspace_takes_a_typed_character_whole args, assert
  with_console do |console|
    real = $velk.args
    console_tick_with(console, real) { $velk.key_down_raw(96, 0); $velk.textinput("`") }
    console_tick_with(console, real) { $velk.key_up_raw(96, 0); $velk.textinput("né") }
    assert.equal! console.current_input_str, "né"
    console_tick_with(console, real) { $velk.key_down_raw(8, 0) }
    assert.equal! console.current_input_str, "n"
  end
end

def test_notifications args, assert
  with_console do |console|
    $velk.notify! "hello"
    $velk.notify! "hello"
    assert.equal! console.log.count("* NOTIFY: hello\n"), 1
    console.show
    $velk.tick_notification
    assert.equal! $velk.instance_variable_get(:@notification_message), nil
  end
end

# A recording whose runtime only counts: a started recording or replay
# resets nothing of the running game.
class MenuTestRuntime
  attr_reader :seeds
  def initialize
    @seeds = []
    @files = {}
  end
  def __reset__(*) = nil
  def set_rng(seed) = @seeds << seed
  def console = nil
  def ffi_file = self
  def hotload_on_write_file(_name) = nil
  def read_file(name) = @files[name]

  def write(name, text)
    @files[name] = text
    true
  end
end

# Clicks the menu button with this text in one console tick, as the player
# does: the console shown and settled, the menu open, the mouse clicked on it.
def click_menu_button console, args, text
  console.show unless console.visible?
  console.instance_variable_set(:@toggled_at, Kernel.global_tick_count - 600)
  console.menu.show_menu_clicked
  button = console.menu.__buttons_of_this_tick__(args).find { |b| b[:text] == text }
  rect = button[:rect]
  args.inputs.mouse.click = Velk::MousePoint.new(rect[:x] + 10, rect[:y] + 10)
  console.tick args
  args.inputs.mouse.click
ensure
  args.inputs.mouse.click = nil
end

def test_console_menu_records_and_replays args, assert
  saved_recording = $recording
  [["record gameplay", lambda { |r, runtime| [r.is_recording?, runtime.seeds] }, [true, [100]]],
   ["start replay", lambda { |r, runtime| [r.is_replaying?, r.replay_file_name, runtime.seeds] },
    [true, "replay.txt", [7]]]].each do |text, look, expected|
    with_console do |console|
      runtime = MenuTestRuntime.new
      earlier = Velk::Recording.new(runtime)
      earlier.start 7
      earlier.stop "replay.txt"
      runtime.seeds.clear
      $recording = Velk::Recording.new(runtime)
      left_click = click_menu_button(console, $velk.args, text)
      assert.equal!(look.call($recording, runtime), expected, text)
      assert.nil!(left_click, "#{text}: the click is taken")
      assert.false!(console.instance_variable_get(:@disabled), "#{text}: the console stays enabled")
    end
  end
ensure
  $recording = saved_recording
  $replay_data = nil
end

# One engine tick in the runtime's order: the host's callbacks, the
# housekeeping before the game, the console, the housekeeping after it.
def console_tick_in_runtime_order console, args
  yield
  $velk.next_keyboard_inputs_before_tick
  console.tick args
  $velk.next_keyboard_inputs_after_tick
  $velk.clear_inputs
end

# Quick taps: each key pressed and released within one tick still acts.
def test_console_takes_keys_tapped_within_one_tick args, assert
  with_console do |console|
    real = $velk.args
    console.show
    console.current_input_str = "12345678901234"
    12.times { console_tick_in_runtime_order(console, real) { $velk.key_down_raw(8, 0); $velk.key_up_raw(8, 0) } }
    assert.equal! console.current_input_str, "12"
    console.current_input_str = "1 + 2"
    console_tick_in_runtime_order(console, real) { $velk.key_down_raw(13, 0); $velk.key_up_raw(13, 0) }
    assert.equal! console.log[-1], "=> 3\n"
    assert.true! console.visible?
  end
end

# The console an exception shows keeps that reason when the exception's
# command is placed in the prompt, so it hides once the game runs again
# (after a reload of the fixed file, the game is unpaused).
def test_console_shown_for_an_exception_hides_when_the_game_runs_again args, assert
  [[false, :exception], [true, :exception_on_load]].each do |reloading, reason|
    with_console do |console|
      $velk.instance_variable_set(:@is_reloading, reloading)
      e = begin
        raise "shown on purpose"
      rescue => x
        x
      end
      $velk.pretty_print_exception_and_export!(e)
      assert.equal! console.show_reason, reason
      assert.true! console.visible?
      assert.true! console.current_input_str.start_with?("$velk.reset seed: "), console.current_input_str
      assert.false! $velk.paused
      console.calc args
      assert.true! console.hidden?, "shown for #{reason}"
    end
  end
ensure
  $velk.instance_variable_set(:@is_reloading, false)
  $velk.instance_variable_set(:@exception_occured, false)
end
