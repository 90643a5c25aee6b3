# The console's button rows along the top of the screen: scrolling, closing,
# recording and replay, framerate diagnostics, documentation, the itch
# wizard and the game's reset. Simulation thread.
module Velk
  class Console
    class Menu
      attr_accessor :buttons

      def initialize(console)
        @console = console
      end

      # The buttons of this tick, drawn into outputs.reserved; a click on one
      # is consumed and calls its method.
      def tick(args)
        return nil if @console.hidden?
        @menu_shown ||= :hidden
        @buttons = __buttons_of_this_tick__(args)
        reserved = args.outputs.reserved
        @buttons.each { |b| b[:primitives].each { |primitive| reserved << primitive } }
        mouse = args.inputs.mouse
        click = mouse.click
        return nil unless click
        clicked = @buttons.find { |b| click.inside_rect?(b[:rect]) }
        return nil unless clicked
        mouse.click = nil
        send clicked[:method]
        nil
      end

      def __buttons_of_this_tick__(args)
        if $velk.production
          [
            button(id: :record, row: 0, col: 9, text: "record gameplay", method: :record_clicked),
            button(id: :replay, row: 0, col: 10, text: "start replay", method: :replay_clicked)
          ]
        elsif @menu_shown == :hidden
          [button(id: :show_menu, row: 0, col: 10, text: "show menu", method: :show_menu_clicked)]
        else
          [
            button(id: :scroll_up, row: 0, col: 6, text: "scroll up", method: :scroll_up_clicked),
            button(id: :scroll_down, row: 0, col: 7, text: "scroll down", method: :scroll_down_clicked),
            button(id: :scroll_down, row: 0, col: 8, text: "scroll end", method: :scroll_end_clicked),
            button(id: :close, row: 0, col: 9, text: "close console", method: :close_clicked),
            button(id: :hide, row: 0, col: 10, text: "hide menu", method: :hide_menu_clicked),
            button(id: :record, row: 1, col: 7, text: "record gameplay", method: :record_clicked),
            button(id: :replay, row: 1, col: 8, text: "start replay", method: :replay_clicked),
            button(id: :record, row: 1, col: 9, text: "framerate diagnostics",
                         method: :framerate_diagnostics_clicked),
            button(id: :reset, row: 1, col: 10, text: "reset game", method: :reset_clicked),
            button(id: :reset, row: 2, col: 10, text: "docs", method: :docs_clicked),
            button(id: :reset, row: 2, col: 9, text: "itch wizard", method: :itch_wizard_clicked)
          ] + custom_buttons
        end
      end

      def rect_for_layout(row, col)
        { x: 5 + 105 * col, y: (5 + 55 * row + 50).from_top, w: 100, h: 50 }
      end

      # opts: :id, :row, :col, :text, :method.
      def button(opts)
        rect = rect_for_layout(opts[:row], opts[:col])
        fh = @console.font_style.line_height_px / 2
        primitives = [
          rect.merge({ r: 0, g: 0, b: 0, a: 164 }).solid,
          rect.merge({ r: 255, g: 255, b: 255 }).border
        ]
        opts[:text].wrapped_lines(5).each_with_index do |line, i|
          primitives << { x: rect[:x] + rect[:w] / 2, y: rect[:y] + rect[:h] / 2 + fh - i * (fh + 2),
                          text: line.strip, size_enum: -3, alignment_enum: 1, r: 255, g: 255, b: 255 }.label
        end
        { id: opts[:id], rect: rect, text: opts[:text], method: opts[:method], primitives: primitives }
      end

      # Where further buttons are added.
      def custom_buttons
        []
      end

      def serialize
        { not_supported: to_s }
      end

      def record_clicked
        $recording.start(100)
      end

      def replay_clicked
        $replay.start("replay.txt")
      end

      def reset_clicked
        $velk.reset
      end

      def scroll_up_clicked
        @console.scroll_up_half
      end

      def scroll_down_clicked
        @console.scroll_down_half
      end

      def scroll_end_clicked
        @console.scroll_to_bottom
      end

      def show_menu_clicked
        @menu_shown = :visible
      end

      def hide_menu_clicked
        @menu_shown = :hidden
      end

      def close_clicked
        @menu_shown = :hidden
        @console.hide
      end

      def framerate_diagnostics_clicked
        @console.scroll_to_bottom
        $velk.framerate_diagnostics
      end

      def itch_wizard_clicked
        @console.scroll_to_bottom
        $wizards.itch.start
      end

      def docs_clicked
        @console.scroll_to_bottom
        log Kernel.docs_classes
      end
    end
  end
end
