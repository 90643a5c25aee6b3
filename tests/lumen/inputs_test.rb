# args.inputs: key tables, key sets, controllers, mouse and the directional
# helpers, on fresh model objects.

def test_sdl_to_key_table args, assert
  shift = 1
  caps_lock = 8192
  [
    [[97, 0], [:a]],
    [[97, shift], [:a, :shift]],
    [[97, 2], [:a, :shift]],
    [[49, shift], [:exclamation_point, :shift]],
    [[51, shift], [:hash, :shift]],
    [[49, shift | caps_lock], [:one, :shift]],
    [[96, 0], [:backtick]],
    [[96, shift], [:tilde, :shift]],
    [[13, 0], [:enter]],
    [[27, 0], [:escape]],
    [[8, 0], [:backspace]],
    [[9, 0], [:tab]],
    [[127, 0], [:delete]],
    [[32, 0], [:space]],
    [[178, 0], [:superscript_two]],
    [[167, 0], [:section_sign]],
    [[186, 0], [:ordinal_indicator]],
    [[1073741906, 0], [:up]],
    [[1073741903, 0], [:right]],
    [[1073741899, 0], [:pageup]],
    [[1073741901, 0], [:end]],
    [[1073742049, shift], [:shift_left, :shift, :shift]],
    [[1073742052, 128], [:control_right, :control, :control]],
    [[97, 64], [:a, :control]],
    [[97, 256 | 1024 | 64 | 1], [:a, :alt, :meta, :control, :shift]],
    [[1073741881, 0], nil],
    [[256, 0], nil],
    [[-1, 0], nil],
  ].each do |(raw_key, modifier), expected|
    assert.equal!(Velk::KeyboardKeys.sdl_to_key(raw_key, modifier), expected, "sdl_to_key(#{raw_key}, #{modifier})")
  end
end

def test_char_with_shift args, assert
  keys = Velk::KeyboardKeys
  assert.equal!([keys.char_with_shift(97, 0), keys.char_with_shift(97, 1), keys.char_with_shift(97, 3),
                 keys.char_with_shift(97, 1 | 4096), keys.char_with_shift(47, 2), keys.char_with_shift(300, 0)],
                ["a", "A", "A", "a", "?", nil])
  assert.equal!(keys.char_to_method_hash.length, 93)
  # The table hands out copies.
  keys.char_to_method("A") << :x
  assert.equal!(keys.char_to_method("A"), [:a])
  assert.equal!(keys.char_to_method("\x01", 1), [:"\x01"])
end

def test_truthy_keys_keep_the_order_they_were_first_set args, assert
  keys = Velk::KeyboardKeys.new
  keys.char = "a"
  keys.raw_key = 97
  keys.set([:a])
  assert.equal!(keys.truthy_keys, [:char, :raw_key, :a])
  fresh = Velk::KeyboardKeys.new
  [:z, :m, :b, :y, :c, :x, :enter, :space].each { |name| fresh.set([name]) }
  fresh.clear_key(:m)
  assert.equal!(fresh.truthy_keys, [:z, :b, :y, :c, :x, :enter, :space])
  fresh.set([:m])
  assert.equal!(fresh.truthy_keys, [:z, :m, :b, :y, :c, :x, :enter, :space])
  assert.equal!(fresh.all, ["z", "m", "b", "y", "c", "x", "enter", "space"])
  fresh.clear
  assert.equal!(fresh.truthy_keys, [])
end

def test_key_set_error_names_the_raw_key_and_the_name args, assert
  keys = Velk::KeyboardKeys.new
  keys.raw_key = 1
  message = begin
    keys.set([:"\x01"])
    nil
  rescue NameError => e
    e.message
  end
  assert.true!(message && message.include?("the property isn't available for raw_key 1 \x01.\n"), message)
  assert.true!(message.include?("associate the raw_key 1\nwith a friendly property name"), message)
end

def test_consuming_readers args, assert
  keys = Velk::KeyboardKeys.new
  keys.set([:enter, :a])
  assert.true!(keys.enter!.is_a?(Integer))
  assert.equal!(keys.enter!, false)
  assert.true!(keys.any?([:b, :a!]))
  assert.equal!(keys.a, false)
  assert.false!(keys.all?([:a, :b]))
  assert.equal!(keys.get([:enter]), [[:enter, false]])
  message = begin
    keys.send(:"not a name")
  rescue NameError => e
    e.message
  end
  assert.true!(message.start_with?("* ERROR:\nThere is no member on the keyboard called not a name."), message)
end

def test_directional_helpers args, assert
  keyboard = Velk::Keyboard.new
  keyboard.key_held.set([:left, :right])
  assert.equal!(keyboard.left_right, -1)
  keyboard = Velk::Keyboard.new
  keyboard.key_held.set([:up, :right])
  vector = keyboard.directional_vector
  assert.equal!(vector.length, 3)
  assert.true!((vector[0] - 0.7071).abs < 0.001 && (vector[1] - 0.7071).abs < 0.001 && vector[2] == 1, vector)
  keyboard = Velk::Keyboard.new
  keyboard.key_down.set([:a])
  assert.true!(keyboard.left, "the A key is left from its first tick")
  assert.equal!(keyboard.directional_vector, [-1, 0])
  assert.equal!(Velk::Keyboard.new.directional_vector, nil)
  keyboard = Velk::Keyboard.new
  keyboard.key_up.set([:s, :control])
  assert.true!(keyboard.ctrl_s, "ctrl_s in the tick S is released with control held")
  assert.false!(keyboard.ctrl_d)
end

def test_mixin_checks_the_api args, assert
  message = begin
    Class.new do
      def up; end
      def down; end
      def left; end
      def right; end
      def key_down; end
      include Velk::DirectionalInputHelperMethods
    end
    nil
  rescue RuntimeError => e
    e.message
  end
  assert.true!(message && message.start_with?("* ERROR\nThe Velk::DirectionalKeys module should only"), message)
  assert.true!(message.include?("- key_held: false\n- key_down: true\n\nPlease implement"), message)
end

def test_controller_sets args, assert
  controller = Velk::Controller.new
  controller.activate_down(:up)
  assert.true!(controller.key_down.up && !controller.up, "down, not yet up")
  # Until a tick has seen the press (the runtime then empties the down set),
  # a held report keeps it down.
  controller.activate_held(:up)
  assert.true!(controller.key_down.up && !controller.key_held.up, "a press not yet seen")
  controller.key_down.clear
  controller.activate_held(:up)
  held_at = controller.key_held.up
  assert.true!(controller.up && !controller.key_down.up)
  controller.activate_held(:up)
  assert.equal!(controller.key_held.up, held_at, "a held key keeps its tick")
  controller.activate_up(:up)
  assert.true!(controller.up && !controller.key_held.up)
  assert.equal!(controller.key_up.truthy_keys, [:up])
  assert.equal!(controller.key_up.up, Kernel.tick_count + 1)
end

def test_mouse_clear_keeps_the_previous_click args, assert
  mouse = Velk::Mouse.new
  mouse.x = 10
  mouse.y = 20
  mouse.click = Velk::MousePoint.new(10, 20)
  mouse.clear
  assert.equal!([mouse.click, mouse.up, mouse.moved, mouse.wheel], [nil, nil, nil, nil])
  assert.equal!([mouse.previous_click.x, mouse.previous_click.y], [10, 20])
  assert.equal!([mouse.x, mouse.y], [10, 20])
  assert.true!(mouse.inside_rect?([0, 0, 50, 50]))
  assert.false!(mouse.inside_rect?([11, 0, 50, 50]))
end

def test_inputs_defaults args, assert
  inputs = Velk::Inputs.new
  assert.equal!([inputs.controllers.length, inputs.touch, inputs.text, inputs.http_requests, inputs.finger_one,
                 inputs.click, inputs.left_right, inputs.up_down, inputs.directional_vector],
                [2, {}, [], [], nil, nil, 0, 0, nil])
  inputs.controller_one.activate_held(:down)
  assert.equal!([inputs.up_down, inputs.directional_vector], [-1, [0, -1]])
  assert.equal!(inputs.serialize.keys, [:controller_one, :controller_two, :keyboard, :mouse, :text])
end
