# The host's callbacks into the runtime (Velk::Runtime::CBridge, included by
# Velk::Runtime): keyboard, mouse, controllers, sticks, raw joysticks and
# touches, written into args.inputs, and the measured frame rates. The host
# calls them by name during its event decoding, before the runtime's tick.
# Simulation thread.
module Velk
  class Runtime
    module CBridge
      RAW_CONTROLLER_KEY_LOOKUP = {
        1 => :up, 2 => :down, 3 => :left, 4 => :right, 13 => :start, 14 => :b, 15 => :a, 16 => :x, 17 => :y,
        18 => :l1, 19 => :r1, 20 => :l3, 21 => :r3, 22 => :l2, 23 => :r2, 24 => :directional_up,
        25 => :directional_down, 26 => :directional_left, 27 => :directional_right
      }.freeze

      # The recorded name of each controller event, by event and player.
      CONTROLLER_EVENT_NAMES = {
        key_down: [:key_down_player_one, :key_down_player_two],
        key_held: [:key_held_player_one, :key_held_player_two],
        key_up: [:key_up_player_one, :key_up_player_two]
      }.freeze

      def c_bridge_init(sender)
        @rcb_sender = sender
      end

      # The host's measured rates, reported every tick; Framerate reads them.
      def current_fps(simulation_fps, rendering_fps)
        @current_framerate_calc = simulation_fps
        @current_framerate_render = rendering_fps
        nil
      end

      # ---- Keyboard ----

      # While a replay runs, a live console toggle key stops it and goes on
      # as live input; any other live key is dropped.
      def key_down_raw(raw_key, modifier, sender = false)
        if __live_during_replay__?(sender)
          keys = Velk::KeyboardKeys
          name = :"#{keys.char_to_method(keys.char_with_shift(raw_key, modifier), raw_key).first}!"
          console = @rcb_sender.console
          return nil unless console && console.console_toggle_keys.include?(name)
          @rcb_sender.recording.stop_replay
        end
        __record_input__(:key_down_raw, raw_key, modifier, 2)
        key_down_in_game(raw_key.to_i, __input_integer__(modifier))
      end

      def key_up_raw(raw_key, modifier, sender = false)
        return nil if __live_during_replay__?(sender)
        __record_input__(:key_up_raw, raw_key, modifier, 2)
        key_up_in_game(raw_key.to_i, __input_integer__(modifier))
      end

      # A repeating held key does not come back into the down set; its
      # modifier names can. A key released since the last tick is no longer
      # held: pressed again, it is a new press, and it ends the tick held.
      def key_down_in_game(raw_key, modifier)
        names = Velk::KeyboardKeys.sdl_to_key(raw_key, modifier)
        return nil unless names
        keyboard = @rcb_sender.args.inputs.keyboard
        held = keyboard.key_held.truthy_keys
        key_up = keyboard.key_up
        released = key_up.__any_truthy__? ? key_up.truthy_keys : nil
        held -= released if released
        keys_to_set = (names - held).uniq
        keyboard.__note_pressed_again__(keys_to_set & released) if released
        key_down = keyboard.key_down
        key_down.char = Velk::KeyboardKeys.char_with_shift(raw_key, modifier)
        key_down.raw_key = raw_key
        key_down.set(keys_to_set, true)
      end

      def key_up_in_game(raw_key, modifier, sender = false)
        names = Velk::KeyboardKeys.sdl_to_key(raw_key, modifier)
        return nil unless names
        names = names.uniq
        keyboard = @rcb_sender.args.inputs.keyboard
        keyboard.__note_released__(names)
        keyboard.key_up.set(names, true)
      end

      def textinput(str)
        @rcb_sender.args.inputs.text << str
        nil
      end

      # ---- Mouse ----

      def mouse_move(mousex, mousey, sender = false)
        return nil if __live_during_replay__?(sender)
        __record_input__(:mouse_move, mousex, mousey, 2)
        mouse = @rcb_sender.args.inputs.mouse
        mouse.x = untransform_mouse_x(mousex)
        mouse.y = untransform_mouse_y(mousey)
        mouse.moved = true
        mouse.moved_at = Kernel.tick_count
        mouse.global_moved_at = Kernel.global_tick_count
        nil
      end

      def mouse_button_pressed(button, sender = false)
        return nil if __live_during_replay__?(sender)
        __record_input__(:mouse_button_pressed, button, 0, 1)
        mouse = @rcb_sender.args.inputs.mouse
        update_mouse_buttons(mouse.button_bits | (1 << (__input_integer__(button) - 1)))
        mouse.click = Velk::MousePoint.new(mouse.x, mouse.y)
        nil
      end

      def mouse_button_up(button, sender = false)
        return nil if __live_during_replay__?(sender)
        __record_input__(:mouse_button_up, button, 0, 1)
        mouse = @rcb_sender.args.inputs.mouse
        update_mouse_buttons(mouse.button_bits & ~(1 << (__input_integer__(button) - 1)))
        mouse.up = Velk::MousePoint.new(mouse.x, mouse.y)
        nil
      end

      def mouse_pressed(mousex, mousey, sender = false)
        mouse_button_pressed(1, sender)
      end

      def mouse_up(mousex, mousey, sender = false)
        mouse_button_up(1, sender)
      end

      # Several wheel events in one tick add up.
      def mouse_wheel(x, y, sender = false)
        return nil if __live_during_replay__?(sender)
        __record_input__(:mouse_wheel, x, y, 2)
        mouse = @rcb_sender.args.inputs.mouse
        wheel = mouse.wheel
        if wheel.nil?
          wheel = Velk::OpenEntity.new
          wheel.x = x
          wheel.y = y
          mouse.wheel = wheel
        else
          wheel.x += x
          wheel.y += y
        end
        wheel.created_at = Kernel.tick_count
        wheel.created_at_time = Kernel.global_tick_count
        nil
      end

      def window_mouse_focus_changed(gained)
        @rcb_sender.args.inputs.mouse.has_focus = gained
        nil
      end

      def window_keyboard_focus_changed(gained)
        @rcb_sender.args.inputs.keyboard.has_focus = gained
        nil
      end

      def untransform_mouse_x(x)
        @rcb_sender.args.grid.untransform_x(x)
      end

      def untransform_mouse_y(y)
        @rcb_sender.args.grid.untransform_y(y)
      end

      def update_mouse_buttons(bits)
        mouse = @rcb_sender.args.inputs.mouse
        mouse.button_bits = bits
        mouse.button_left = bits & 1 != 0
        mouse.button_middle = bits & 2 != 0
        mouse.button_right = bits & 4 != 0
        mouse.button_x1 = bits & 8 != 0
        mouse.button_x2 = bits & 16 != 0
        nil
      end

      # ---- Controllers ----

      def controller_key_down(player_num, raw_key, sender = false)
        controller_key_event(player_num, raw_key, :key_down, sender)
      end

      def controller_key_held(player_num, raw_key, sender = false)
        controller_key_event(player_num, raw_key, :key_held, sender)
      end

      def controller_key_up(player_num, raw_key, sender = false)
        controller_key_event(player_num, raw_key, :key_up, sender)
      end

      def key_down_player_one(raw_key, sender = false)
        controller_key_down(1, raw_key, sender)
      end

      def key_held_player_one(raw_key, sender = false)
        controller_key_held(1, raw_key, sender)
      end

      def key_up_player_one(raw_key, sender = false)
        controller_key_up(1, raw_key, sender)
      end

      def key_down_player_two(raw_key, sender = false)
        controller_key_down(2, raw_key, sender)
      end

      def key_held_player_two(raw_key, sender = false)
        controller_key_held(2, raw_key, sender)
      end

      def key_up_player_two(raw_key, sender = false)
        controller_key_up(2, raw_key, sender)
      end

      # Replayed values arrive as Floats: a whole Float finds its slot.
      def controller_key_event(player_num, raw_key, event, sender = false)
        return nil if __live_during_replay__?(sender)
        player = __input_integer__(player_num)
        names = CONTROLLER_EVENT_NAMES[event]
        __record_input__(names[player == 2 ? 1 : 0], raw_key, 0, 1) if names
        label = RAW_CONTROLLER_KEY_LOOKUP.fetch(__input_integer__(raw_key))
        controller = @rcb_sender.args.inputs.controllers[player - 1]
        case event
        when :key_down then controller.activate_down(label)
        when :key_held then controller.activate_held(label)
        when :key_up then controller.activate_up(label)
        else
          raise "  * ERROR:\n  Layout#set_key failed for player_num: #{player_num}, raw_key: #{raw_key}, event: #{event}.\n\n"
        end
        nil
      end

      # Quantised to thousands; a value seen last time changes nothing and
      # is not recorded. Up is positive in the game, negative on the device.
      [[:left, :x, 1], [:left, :y, 1], [:right, :x, 1], [:right, :y, 1],
       [:left, :x, 2], [:left, :y, 2], [:right, :x, 2], [:right, :y, 2]].each do |stick, axis, player|
        name = :"#{stick}_analog_#{axis}_player_#{player}"
        previous = :"@previous_#{name}"
        raw_writer = :"#{stick}_analog_#{axis}_raw="
        perc_writer = :"#{stick}_analog_#{axis}_perc="
        index = player - 1
        sign = axis == :y ? -1 : 1
        define_method(name) do |value, sender = false|
          return nil if __live_during_replay__?(sender)
          v = value.idiv(1000) * 1000
          return nil if v == instance_variable_get(previous)
          instance_variable_set(previous, v)
          __record_input__(name, v, 0, 1)
          controller = @rcb_sender.args.inputs.controllers[index]
          controller.send(raw_writer, sign * v)
          controller.send(perc_writer, analog_to_perc(sign * v))
          nil
        end
      end

      # Steps of 0.25 from -1.0 to 1.0.
      def analog_to_perc(value)
        (value / 8000.0).to_i / 4.0
      end

      # ---- Raw joysticks, for the controller configuration screen ----

      def rawjoystick_connected(jid, joystickname, guid)
        config = @rcb_sender.controller_config
        config.rawjoystick_connected(jid, joystickname, guid) if config
      end

      def rawjoystick_disconnected(jid)
        config = @rcb_sender.controller_config
        config.rawjoystick_disconnected(jid) if config
      end

      def rawjoystick_axis(jid, axis, value)
        config = @rcb_sender.controller_config
        config.rawjoystick_axis(jid, axis, value) if config
      end

      def rawjoystick_hat(jid, hat, value)
        config = @rcb_sender.controller_config
        config.rawjoystick_hat(jid, hat, value) if config
      end

      def rawjoystick_button(jid, button, pressed)
        config = @rcb_sender.controller_config
        config.rawjoystick_button(jid, button, pressed) if config
      end

      # ---- Touch ----
      #
      # The host of this build delivers no touches; the callbacks serve game
      # code and other hosts. They are not recorded: a replay event holds at
      # most two values, and a finger needs three.

      def finger_down(touchid, touchx, touchy, sender = false)
        return nil if __live_during_replay__?(sender)
        inputs = @rcb_sender.args.inputs
        finger = inputs.touch[touchid] ||= Velk::FingerTouch.new
        finger.moved = true
        finger.down_at = Kernel.tick_count
        finger.moved_at = Kernel.tick_count
        finger.x = untransform_mouse_x(touchx)
        finger.y = untransform_mouse_y(touchy)
        finger.touch_order = @rcb_sender.increase_touch_count
        finger.global_down_at = Kernel.global_tick_count
        finger.global_moved_at = Kernel.global_tick_count
        inputs.finger_one = finger if finger.touch_order == 0
        inputs.finger_two = finger if finger.touch_order == 1
        nil
      end

      def finger_move(touchid, touchx, touchy, sender = false)
        return nil if __live_during_replay__?(sender)
        finger = @rcb_sender.args.inputs.touch[touchid]
        return nil unless finger
        finger.x = untransform_mouse_x(touchx)
        finger.y = untransform_mouse_y(touchy)
        finger.moved = true
        finger.moved_at = Kernel.tick_count
        finger.global_moved_at = Kernel.global_tick_count
        nil
      end

      def finger_up(touchid, sender = false)
        return nil if __live_during_replay__?(sender)
        inputs = @rcb_sender.args.inputs
        finger = inputs.touch.delete(touchid)
        if finger
          inputs.finger_one = nil if finger.touch_order == 0
          inputs.finger_two = nil if finger.touch_order == 1
        end
        if inputs.touch.empty?
          @rcb_sender.reset_touch_count
          inputs.finger_one = nil
          inputs.finger_two = nil
        end
        nil
      end

      # ---- The window's clear colour ----

      # The window pass's colour, for callers that ask the runtime.
      def background_color
        @rcb_sender.args.outputs.background_color
      end

      # ---- The replay gate ----

      # Live input while a replay runs.
      def __live_during_replay__?(sender)
        return false if sender == :replay
        recording = @rcb_sender.recording
        recording ? recording.is_replaying? : false
      end

      def __record_input__(name, value_1, value_2, value_count)
        @rcb_sender.record_input_history(name, value_1, value_2, value_count)
      end

      # A replayed Integer comes back as a whole Float.
      def __input_integer__(value)
        value.is_a?(Float) && value.finite? && value == value.floor ? value.to_i : value
      end
    end
  end
end
