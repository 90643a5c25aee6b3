# The runtime's per-tick input housekeeping around the game's tick, the
# key-up queue and the touch counter. Written to make no new objects on a
# tick without input events. Included by Velk::Runtime. Simulation thread.
module Velk
  class Runtime
    module InputHousekeeping
      # Keys released since the last tick leave the held set before the game
      # sees the release. The down set holds only presses the game has not
      # seen yet (the last tick's end emptied it): a key pressed and released
      # since then stays down for this tick, beside its release, so that a
      # quick tap is not lost.
      def next_keyboard_inputs_before_tick
        return nil if @slowmo_factor_debounce
        keyboard = @args.inputs.keyboard
        key_up = keyboard.key_up
        return nil unless key_up.__any_truthy__?
        keyboard.key_held.set(key_up.truthy_keys, false)
        nil
      end

      # What was down this tick is held from now on, unless its last event
      # was a release (a tap); releases end.
      def next_keyboard_inputs_after_tick
        return nil if @slowmo_factor_debounce
        keyboard = @args.inputs.keyboard
        key_down = keyboard.key_down
        key_up = keyboard.key_up
        if key_down.__any_truthy__?
          pressed = key_down.truthy_keys
          key_down.set(pressed, false)
          pressed -= keyboard.__released_for_good__ if key_up.__any_truthy__?
          keyboard.key_held.set(pressed, true)
        end
        key_up.clear
        keyboard.__forget_pressed_again__
        nil
      end

      def clear_inputs
        __empty_list__ @files_reloaded
        __empty_list__ @reloaded_files
        return nil if @slowmo_factor_debounce
        inputs = @args.inputs
        controllers = inputs.controllers
        controllers[0].key_down.clear
        controllers[0].key_up.clear
        controllers[1].key_down.clear
        controllers[1].key_up.clear
        inputs.mouse.clear
        inputs.text = [] unless inputs.text.empty?
        inputs.http_requests = [] unless inputs.http_requests.empty?
        nil
      end

      # Nothing in the framework reads this queue.
      def queue_key_up(key)
        @key_up_queue << key.to_sym
      end

      def reset_touch_count
        @current_touch_count = 0
      end

      def increase_touch_count
        count = @current_touch_count
        @current_touch_count += 1
        count
      end

      # Emptied in place (others hold these lists), and only when there is
      # something to drop.
      def __empty_list__(list)
        list.slice!(0, list.length) if list.is_a?(Array) && !list.empty?
        nil
      end
    end
  end
end
