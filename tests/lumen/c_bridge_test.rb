# The host's input callbacks and the runtime's housekeeping around the game's
# tick, called on the running runtime the way the host calls them.

# Fresh inputs and stick memory for one test; a tick number of its own.
def with_fresh_inputs
  args = $velk.args
  saved_inputs = args.inputs
  saved_tick = Kernel.tick_count
  saved_previous = $velk.instance_variables.select { |name| name.to_s.start_with?("@previous_") }
                                           .map { |name| [name, $velk.instance_variable_get(name)] }
  saved_previous.each { |name, _| $velk.instance_variable_set(name, nil) }
  args.inputs = Velk::Inputs.new
  Kernel.tick_count = 100
  yield args.inputs
ensure
  args.inputs = saved_inputs
  Kernel.tick_count = saved_tick
  saved_previous.each { |name, value| $velk.instance_variable_set(name, value) }
  args.grid.origin_bottom_left!
end

# One tick as the runtime runs it: the host's callbacks, the housekeeping
# before the game, the game (the block), the housekeeping after it.
def input_tick
  yield :callbacks
  Kernel.tick_count += 1
  $velk.next_keyboard_inputs_before_tick
  seen = yield :game
  $velk.next_keyboard_inputs_after_tick
  $velk.clear_inputs
  seen
end

LEFT_ARROW = 1073741904

def test_a_key_through_three_ticks args, assert
  with_fresh_inputs do |inputs|
    keyboard = inputs.keyboard
    look = lambda { [!!keyboard.key_down.left, !!keyboard.key_held.left, !!keyboard.key_up.left, !!keyboard.left] }
    seen = []
    seen << input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(LEFT_ARROW, 0) : look.call }
    seen << input_tick { |phase| phase == :callbacks ? nil : look.call }
    seen << input_tick { |phase| phase == :callbacks ? $velk.key_up_raw(LEFT_ARROW, 0) : look.call }
    seen << input_tick { |phase| phase == :callbacks ? nil : look.call }
    assert.equal!(seen, [[true, false, false, false], [false, true, false, true], [false, false, true, true],
                         [false, false, false, false]])
  end
end

def test_a_controller_button_through_three_ticks args, assert
  with_fresh_inputs do |inputs|
    pad = inputs.controller_one
    look = lambda { [!!pad.key_down.a, !!pad.key_held.a, !!pad.key_up.a, !!pad.a] }
    # What the host reports: down, held while pressed, then up once.
    reports = [:controller_key_down, :controller_key_held, :controller_key_up, nil]
    seen = reports.map do |report|
      input_tick { |phase| phase == :callbacks ? (report && $velk.send(report, 1, 15)) : look.call }
    end
    assert.equal!(seen, [[true, false, false, true], [false, true, false, true], [false, false, true, false],
                         [false, false, false, false]])
    $velk.key_down_player_two(15)
    assert.true!(inputs.controller_two.key_down.a && !inputs.controller_one.key_down.a)
  end
end

def test_replayed_floats_find_their_keys args, assert
  with_fresh_inputs do |inputs|
    $velk.controller_key_down(2.0, 15.0, :replay)
    assert.true!(inputs.controller_two.key_down.a)
    $velk.key_down_raw(97.0, 1.0, :replay)
    assert.equal!(inputs.keyboard.key_down.truthy_keys, [:char, :raw_key, :a, :shift])
    $velk.mouse_button_pressed(3.0, :replay)
    assert.true!(inputs.mouse.button_right)
    missing = begin
      $velk.controller_key_down(1, 7)
    rescue KeyError => e
      e
    end
    assert.true!(missing.is_a?(KeyError))
  end
end

def test_analog_sticks_cut_to_thousands_and_quarter_steps args, assert
  [
    # callback, value, raw, perc
    [:left_analog_x_player_1, 25999, 25000, 0.75],
    [:left_analog_x_player_1, -25999, -25000, -0.75],
    [:left_analog_y_player_1, -25999, 25000, 0.75],
    [:left_analog_y_player_1, 25999, -25000, -0.75],
    [:right_analog_x_player_1, 7999, 7000, 0.0],
    [:right_analog_x_player_1, 8000, 8000, 0.25],
    [:right_analog_y_player_1, -32768, 32000, 1.0],
    [:right_analog_x_player_1, 32767, 32000, 1.0],
    [:right_analog_x_player_1, -32768, -32000, -1.0],
  ].each do |callback, value, raw, perc|
    with_fresh_inputs do |inputs|
      $velk.send(callback, value)
      stick = callback.to_s.start_with?("left") ? "left" : "right"
      axis = callback.to_s.include?("_x_") ? "x" : "y"
      pad = inputs.controller_one
      assert.equal!([pad.send("#{stick}_analog_#{axis}_raw"), pad.send("#{stick}_analog_#{axis}_perc")], [raw, perc],
                    "#{callback}(#{value})")
    end
  end
  with_fresh_inputs do |inputs|
    $velk.right_analog_y_player_2(-16500)
    inputs.controller_two.right_analog_y_raw = 5
    # The same value again is the same quantised value: nothing changes.
    $velk.right_analog_y_player_2(-16001)
    assert.equal!(inputs.controller_two.right_analog_y_raw, 5)
    $velk.right_analog_y_player_2(0)
    assert.equal!([inputs.controller_two.right_analog_y_raw, inputs.controller_one.right_analog_y_raw], [0, 0])
  end
end

def test_shift_held_then_a args, assert
  with_fresh_inputs do |inputs|
    down = inputs.keyboard.key_down
    input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(1073742049, 1) : nil }
    seen = input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(97, 1) : [down.truthy_keys, down.char] }
    assert.equal!(seen, [[:char, :raw_key, :a], "A"])
    # A repeating held key stays out of the down set.
    seen = input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(97, 1) : down.truthy_keys }
    assert.equal!(seen, [:char, :raw_key])
  end
end

def test_a_click_in_the_centred_grid args, assert
  with_fresh_inputs do |inputs|
    $velk.args.grid.origin_center!
    $velk.mouse_move(640, 360)
    $velk.mouse_button_pressed(1)
    mouse = inputs.mouse
    assert.equal!([mouse.x, mouse.y, mouse.moved, mouse.button_left, mouse.button_bits], [0.0, 0.0, true, true, 1])
    assert.equal!(inputs.click, [0.0, 0.0])
    assert.true!(mouse.inside_rect?([-10, -10, 20, 20]))
    $velk.mouse_move(0, 0)
    assert.equal!([mouse.x, mouse.y], [-640.0, 360.0])
    $velk.args.grid.origin_bottom_left!
    $velk.mouse_move(100, 700)
    assert.equal!([mouse.x, mouse.y], [100.0, 20.0])
    $velk.mouse_button_pressed(3)
    assert.equal!([mouse.button_right, mouse.click.x, mouse.click.y], [true, 100.0, 20.0])
    $velk.mouse_button_up(3)
    assert.equal!([mouse.button_right, mouse.button_left, mouse.up.x], [false, true, 100.0])
    $velk.clear_inputs
    assert.equal!([mouse.click, mouse.up, mouse.previous_click.y], [nil, nil, 20.0])
  end
end

def test_wheel_adds_up_within_a_tick args, assert
  with_fresh_inputs do |inputs|
    $velk.mouse_wheel(0, 1)
    $velk.mouse_wheel(0, 2)
    assert.equal!([inputs.mouse.wheel.x, inputs.mouse.wheel.y], [0, 3])
    $velk.clear_inputs
    assert.nil!(inputs.mouse.wheel)
  end
end

def test_text_input_reaches_the_game_for_one_tick args, assert
  with_fresh_inputs do |inputs|
    seen = input_tick { |phase| phase == :callbacks ? ($velk.textinput("h"); $velk.textinput("é")) : inputs.text.dup }
    assert.equal!(seen, ["h", "é"])
    assert.equal!(seen.map(&:length), [1, 1])
    assert.equal!(inputs.text, [])
  end
end

def test_focus_and_touches args, assert
  with_fresh_inputs do |inputs|
    $velk.window_keyboard_focus_changed(true)
    $velk.window_mouse_focus_changed(true)
    assert.equal!([inputs.keyboard.has_focus, inputs.mouse.has_focus], [true, true])
    $velk.finger_down(7, 10, 710)
    $velk.finger_down(8, 20, 700)
    assert.equal!([inputs.finger_one.touch_order, inputs.finger_two.touch_order, inputs.finger_one.y], [0, 1, 10.0])
    $velk.finger_move(7, 30, 690)
    assert.equal!([inputs.finger_one.x, inputs.finger_one.moved], [30.0, true])
    $velk.finger_up(7)
    assert.equal!([inputs.finger_one, inputs.touch.keys], [nil, [8]])
    $velk.finger_up(8)
    $velk.finger_down(9, 0, 0)
    assert.equal!(inputs.finger_one.touch_order, 0)
    $velk.finger_up(9)
  end
end

# A stand-in for the recording while a replay runs.
class ReplayingRecording
  attr_reader :stopped

  def is_replaying?
    !@stopped
  end

  def stop_replay
    @stopped = true
  end

  # A running replay records nothing.
  def record_input_history(*)
    nil
  end
end

class ToggleKeysConsole
  def console_toggle_keys
    [:backtick!, :tilde!, :superscript_two!, :section_sign!, :ordinal_indicator!, :circumflex!]
  end
end

def test_live_keys_during_a_replay args, assert
  with_fresh_inputs do |inputs|
    recording = ReplayingRecording.new
    with_runtime_input_fields(:@recording => recording, :@console => ToggleKeysConsole.new) do
      $velk.key_down_raw(97, 0)
      $velk.mouse_move(5, 5)
      $velk.left_analog_x_player_1(30000)
      assert.equal!([inputs.keyboard.key_down.truthy_keys, inputs.mouse.moved, inputs.controller_one.left_analog_x_raw],
                     [[], nil, 0])
      $velk.key_down_raw(97, 0, :replay)
      assert.true!(inputs.keyboard.key_down.a)
      $velk.key_down_raw(96, 0)
      assert.true!(recording.stopped, "the backtick stops the replay")
      assert.true!(inputs.keyboard.key_down.backtick)
    end
  end
end

def with_runtime_input_fields fields
  saved = fields.keys.map { |name| [name, $velk.instance_variable_get(name)] }
  fields.each { |name, value| $velk.instance_variable_set(name, value) }
  yield
ensure
  saved.each { |name, value| $velk.instance_variable_set(name, value) }
end

# The inputs model runs every tick: with one key held, a tick's input work
# makes no object the collector would have to sweep.
def test_one_key_held_allocates_nothing_per_tick args, assert
  with_fresh_inputs do |inputs|
    $velk.key_down_raw(97, 0)
    $velk.controller_key_down(1, 15)
    names = [:left_analog_x_player_1, :left_analog_y_player_1, :right_analog_x_player_1, :right_analog_y_player_1,
             :left_analog_x_player_2, :left_analog_y_player_2, :right_analog_x_player_2, :right_analog_y_player_2]
    step = lambda do
      $velk.controller_key_held(1, 15)
      i = 0
      while i < 8
        $velk.send(names[i], 1200)
        i += 1
      end
      $velk.next_keyboard_inputs_before_tick
      $velk.next_keyboard_inputs_after_tick
      $velk.clear_inputs
    end
    step.call
    step.call
    GC.start
    GC.disable
    before = ObjectSpace.count_objects
    i = 0
    while i < 1000
      step.call
      i += 1
    end
    after = ObjectSpace.count_objects
    GC.enable
    made = (after[:TOTAL] - after[:FREE]) - (before[:TOTAL] - before[:FREE])
    # The first count made one Hash.
    assert.true!(made <= 1, "#{made} objects made in 1000 ticks")
    assert.true!(inputs.keyboard.a && inputs.controller_one.a)
  end
end

# The runtime answers the window pass's clear colour, as the game set it.
def test_the_runtime_answers_the_background_color args, assert
  outputs = $velk.args.outputs
  saved = outputs.instance_variable_get(:@background_color)
  saved_tick = Kernel.global_tick_count
  # The reader answers black until the engine's clock runs.
  Kernel.global_tick_count = 10
  outputs.background_color = [10, 20, 30]
  assert.equal!($velk.background_color, [10, 20, 30, 255])
  assert.equal!($velk.background_color, outputs.background_color)
ensure
  outputs.instance_variable_set(:@background_color, saved)
  Kernel.global_tick_count = saved_tick
end

# A press and its release delivered in one batch (a quick tap): the game
# sees the press and the release in that tick, nothing is left held, and the
# next tick starts clean. A key held across ticks is not touched by this.
def test_a_key_tapped_within_one_tick args, assert
  with_fresh_inputs do |inputs|
    keyboard = inputs.keyboard
    look = lambda do |name|
      [!!keyboard.key_down.send(name), !!keyboard.key_held.send(name), !!keyboard.key_up.send(name)]
    end
    tap = lambda { |raw, modifier = 0| $velk.key_down_raw(raw, modifier); $velk.key_up_raw(raw, modifier) }
    seen = input_tick { |phase| phase == :callbacks ? tap.call(97) : [look.call(:a), keyboard.a ? true : false] }
    assert.equal!(seen, [[true, false, true], true], "the tap's tick")
    seen = input_tick { |phase| phase == :callbacks ? nil : [look.call(:a), keyboard.a ? true : false] }
    assert.equal!(seen, [[false, false, false], false], "the tick after")
    # Twenty taps, one a tick: twenty presses and twenty releases.
    downs = 0
    ups = 0
    20.times do
      input_tick do |phase|
        next tap.call(97) if phase == :callbacks
        downs += 1 if keyboard.key_down.a
        ups += 1 if keyboard.key_up.a
      end
    end
    assert.equal!([downs, ups, !!keyboard.key_held.a], [20, 20, false])
    # Shift held, A tapped: A is down and up, shift stays as a held key's
    # release leaves it today.
    input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(1073742049, 1) : nil }
    seen = input_tick { |phase| phase == :callbacks ? tap.call(97, 1) : [look.call(:a), keyboard.key_down.char] }
    assert.equal!(seen, [[true, false, true], "A"])
  end
end

# Presses and releases of one key in one batch: the game sees a press and a
# release if there were any, and the key ends the tick in the state it is
# really in (held after a last press, free after a last release). Each row:
# whether A is held before, the batch, then A's [down, held, up] in the
# batch's tick, the tick after, and the tick after a release that follows.
def test_a_key_pressed_and_released_within_one_batch args, assert
  rows = [
    [false, [:down, :up, :down], [true, false, true], [false, true, false], [false, false, true]],
    [false, [:down, :up, :down, :up], [true, false, true], [false, false, false], [false, false, true]],
    [true, [:up, :down], [true, false, true], [false, true, false], [false, false, true]],
    [true, [:up, :down, :up], [true, false, true], [false, false, false], [false, false, true]],
    [true, [:up], [false, false, true], [false, false, false], [false, false, true]],
    [true, [:down], [false, true, false], [false, true, false], [false, false, true]]
  ]
  rows.each do |held_before, batch, *expected|
    with_fresh_inputs do |inputs|
      keyboard = inputs.keyboard
      look = lambda { [!!keyboard.key_down.a, !!keyboard.key_held.a, !!keyboard.key_up.a] }
      if held_before
        input_tick { |phase| phase == :callbacks ? $velk.key_down_raw(97, 0) : nil }
        input_tick { nil }
      end
      send_batch = lambda { batch.each { |event| event == :down ? $velk.key_down_raw(97, 0) : $velk.key_up_raw(97, 0) } }
      seen = [input_tick { |phase| phase == :callbacks ? send_batch.call : look.call }]
      seen << input_tick { |phase| phase == :callbacks ? nil : look.call }
      seen << input_tick { |phase| phase == :callbacks ? $velk.key_up_raw(97, 0) : look.call }
      assert.equal!(seen, expected, "#{held_before ? "held, then " : ""}#{batch.join(" ")}")
    end
  end
end

# Steps whose game tick is skipped (the runtime's catch-up rule): the host's
# reports still arrive, and nothing the game has not seen is taken back.
# Each row: the steps, each the host's report of player 1's A (or nil) and
# whether the step runs a game tick; then A's [down, held, up] in each game
# tick.
def test_controller_reports_in_steps_without_a_game_tick args, assert
  rows = [
    [[[:down, false], [:held, true], [:held, true], [:up, true], [nil, true]],
     [[true, false, false], [false, true, false], [false, false, true], [false, false, false]]],
    [[[:down, false], [:held, false], [:held, true], [:held, true]],
     [[true, false, false], [false, true, false]]],
    [[[:down, true], [:held, true], [:up, false], [:down, false], [:held, true], [:held, true]],
     [[true, false, false], [false, true, false], [true, false, true], [false, true, false]]],
    [[[:down, false], [:up, true], [nil, true]],
     [[true, false, true], [false, false, false]]]
  ]
  rows.each do |steps, expected|
    with_fresh_inputs do |inputs|
      pad = inputs.controller_one
      look = lambda { [!!pad.key_down.a, !!pad.key_held.a, !!pad.key_up.a] }
      report = lambda { |event| $velk.send(:"controller_key_#{event}", 1, 15) if event }
      seen = []
      steps.each do |event, ticks|
        next report.call(event) unless ticks
        seen << input_tick { |phase| phase == :callbacks ? report.call(event) : look.call }
      end
      assert.equal!(seen, expected, steps.inspect)
    end
  end
end

# The mouse keeps its buttons' state and the tick's click and release: a
# press, release and press in one batch shows both and leaves the button
# down; a click in a step without a game tick waits for the next one.
def test_a_mouse_button_pressed_and_released_within_one_batch args, assert
  with_fresh_inputs do |inputs|
    mouse = inputs.mouse
    look = lambda { [!!mouse.click, !!mouse.up, mouse.button_left] }
    batch = lambda { $velk.mouse_button_pressed(1); $velk.mouse_button_up(1); $velk.mouse_button_pressed(1) }
    seen = [input_tick { |phase| phase == :callbacks ? batch.call : look.call }]
    seen << input_tick { |phase| phase == :callbacks ? nil : look.call }
    $velk.mouse_button_up(1)
    $velk.mouse_button_pressed(1)
    seen << input_tick { |phase| phase == :callbacks ? nil : look.call }
    assert.equal!(seen, [[true, true, true], [false, false, true], [true, true, true]])
  end
end

def test_a_mouse_button_tapped_within_one_tick args, assert
  with_fresh_inputs do |inputs|
    mouse = inputs.mouse
    look = lambda { [!!mouse.click, !!mouse.up, mouse.button_left, inputs.click ? true : false] }
    seen = input_tick { |phase| phase == :callbacks ? ($velk.mouse_button_pressed(1); $velk.mouse_button_up(1)) : look.call }
    assert.equal!(seen, [true, true, false, true])
    seen = input_tick { |phase| phase == :callbacks ? nil : look.call }
    assert.equal!(seen, [false, false, false, false])
  end
end

def test_a_controller_button_tapped_within_one_tick args, assert
  with_fresh_inputs do |inputs|
    pad = inputs.controller_one
    look = lambda { [!!pad.key_down.a, !!pad.key_held.a, !!pad.key_up.a, !!pad.a] }
    seen = input_tick do |phase|
      phase == :callbacks ? ($velk.controller_key_down(1, 15); $velk.controller_key_up(1, 15)) : look.call
    end
    assert.equal!(seen, [true, false, true, true], "the tap's tick")
    seen = input_tick { |phase| phase == :callbacks ? nil : look.call }
    assert.equal!(seen, [false, false, false, false], "the tick after")
  end
end
