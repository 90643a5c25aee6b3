# The runtime's notification strip along the bottom of the screen and the
# console button a game may draw. Included by Velk::Runtime. Simulation
# thread.
module Velk
  class Runtime
    module Notifications
      def notify!(message, duration = 300)
        return nil if @production
        text = message.nil? ? "" : message.to_s
        return nil if text == @notification_message
        @global_notification_at = Kernel.global_tick_count
        @notification_duration = duration
        @notification_message = text
        @console.add_text "* NOTIFY: #{text}" if @console && !text.strip.empty?
        nil
      end

      # The logo alone, for one second.
      def notify_subdued!
        notify! "", 60
      end

      # Fades in over 15 ticks and out over the last 15; dropped while the
      # console is open.
      def tick_notification
        if @console && @console.visible?
          @notification_message = nil
          return nil
        end
        return nil unless @notification_message
        at = @global_notification_at
        duration = @notification_duration
        elapsed = Kernel.global_tick_count - at
        unless elapsed < duration
          @notification_message = nil
          return nil
        end
        alpha = if elapsed >= duration - 15
                  255 * (at + duration - 15).global_ease(15, :flip)
                else
                  255 * at.global_ease(15, :identity)
                end
        grid = @args.grid
        reserved = @args.outputs.reserved
        unless @notification_message.empty?
          reserved << { x: grid.left, y: grid.bottom, w: @logical_width, h: 40, r: 0, g: 0, b: 0, a: alpha }.solid
          reserved << { x: grid.left + 60, y: grid.bottom + 30, text: @notification_message, size_enum: 0,
                        alignment_enum: 0, r: 255, g: 255, b: 255, a: alpha }.label
        end
        reserved << { x: grid.left + 10, y: grid.bottom, w: 40, h: 40, path: "console-logo.png", angle: 0,
                      a: alpha }.sprite
        nil
      end

      # For the game to render; a click on it opens the console.
      def console_button_primitive
        return nil if @production || (@console && @console.visible?)
        @console_button ||= { x: 55.from_right, y: 50.from_top, w: 50, h: 50, path: "console-logo.png",
                              a: 80 }.sprite
        click = @args.inputs.mouse.click
        show_console if click && click.inside_rect?(@console_button)
        @console_button
      end
    end
  end
end
