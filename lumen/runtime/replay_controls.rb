# The runtime's side of recording and replay: the console's and the command
# line's entry points, the hand-off from the input callbacks, the replay
# step at the start of every engine tick and the replayed mouse marker.
# Included by Velk::Runtime. Simulation thread.
module Velk
  class Runtime
    module ReplayControls
      def start_replay file_name = nil
        file_name ||= "last_replay.txt"
        @console.hide if @console && read_file(file_name)
        @recording.start_replay file_name
      end

      def stop_replay
        @recording.stop_replay
      end

      def start_recording seed_value
        @console.hide if @console
        @recording.start_recording seed_value
      end

      def stop_recording file_name = nil
        @recording.stop_recording file_name
      end

      def record_input_history name, value_1, value_2, value_count, clear_cache = false
        @recording.record_input_history name, value_1, value_2, value_count, clear_cache
      end

      def stage_replay_values
        @recording.stage_replay_values
      end

      REPLAY_CLICK_TICKS = 12

      # A box around the replayed mouse, and a shrinking one where it clicked.
      def render_replay_mouse
        return nil unless @recording.is_replaying?
        mouse = @args.inputs.mouse
        x = mouse.x || 0
        y = mouse.y || 0
        if mouse.click
          @replay_click_at = Kernel.tick_count
          @replay_click_x = x
          @replay_click_y = y
        end
        borders = @args.outputs.borders
        borders << [x - 5, y - 5, 10, 10]
        borders << [x - 6, y - 6, 12, 12, 255, 255, 255]
        return nil unless @replay_click_at
        if Kernel.tick_count - @replay_click_at > REPLAY_CLICK_TICKS
          @replay_click_at = nil
          return nil
        end
        e = @replay_click_at.ease(REPLAY_CLICK_TICKS)
        cx = @replay_click_x
        cy = @replay_click_y
        borders << { x: cx - 20 * e, y: cy - 20 * e, w: 40 * e, h: 40 * e, r: 0, g: 0, b: 0, a: 255 * e }
        borders << { x: cx - 21 * e, y: cy - 21 * e, w: 42 * e, h: 42 * e, r: 255, g: 255, b: 255, a: 255 * e }
        nil
      end
    end
  end
end
