# Frame-rate diagnostics of the runtime: the measured ticks per second, the
# warning when the rate stays low, the diagnostics text and its overlay, and
# the host's own rates, which the host reports through CBridge#current_fps
# (lumen/runtime/c_bridge.rb). Included by Velk::Runtime. Simulation thread.
module Velk
  class Runtime
    module Framerate
      def framerate_init
        @tick_time = Time.now.to_i
      end

      def delta_framerate
        current_framerate - (@previous_framerate || 0)
      end

      def reset_framerate_calculation
        @tick_speed_sum = 0
        @tick_speed_count = 0
        @previous_framerate = 0
      end

      # After every tick. The clock is read in whole seconds, so the rate is
      # exact only over spans of several seconds.
      def check_framerate
        if @framerate_diagnostics_requested
          log "=" * 32
          log framerate_get_diagnostics
          @framerate_diagnostics_requested = false
        end
        if @paused
          reset_framerate_calculation
          return nil
        end
        now = Time.now.to_i
        if @tick_time
          @tick_speed_count = (@tick_speed_count || 0) + 1
          @tick_speed_sum = (@tick_speed_sum || 0) + (now - @tick_time)
          if @tick_speed_count > 120
            __warn_about_framerate__ if framerate_below_threshold?
            @previous_framerate = current_framerate.floor
          end
        end
        @tick_time = now
        nil
      rescue StandardError
        reset_framerate_calculation
        nil
      end

      # Through the logger, so that the log level :off silences it in the
      # console; the first warning of the runtime's life is important.
      def __warn_about_framerate__
        @last_framerate = current_framerate
        return nil if @console && @console.visible?
        if @framerate_important_notification_happened
          Velk::Log.puts framerate_warning_message
        else
          @framerate_important_notification_happened = true
          log_important framerate_warning_message
        end
      end

      def framerate_diagnostics
        @framerate_diagnostics_requested = true
        nil
      end

      # Ticks per second over the measured span, in Floats; 60 when nothing
      # was measured or the rate is above 58.
      def current_framerate
        return 60 if @tick_speed_sum.nil?
        rate = 100.0 / ((@tick_speed_sum.to_f / @tick_speed_count.to_f) * 100.0)
        return 60 if rate.nan? || rate.infinite? || rate > 58
        rate
      rescue StandardError
        60
      end

      # A new low under 50, after the game's first ten seconds.
      def framerate_below_threshold?
        @last_framerate ||= 60
        rate = current_framerate
        rate < @last_framerate && rate < 50 && rate < (@previous_framerate || 0) && Kernel.tick_count > 600
      end
    end

    module FramerateDiagnostics
      # Each draw layer's collection, in the walk's order (its static twin beside it).
      COLLECTIONS_COUNTED = Primitive::DRAW_LAYERS.map(&:first).freeze

      def framerate_get_diagnostics
        outputs = @args.outputs
        counts = COLLECTIONS_COUNTED.map do |name|
          static = outputs.send(:"static_#{name}")
          "#{"#{name}:".ljust(12)}#{outputs.send(name).length}, #{static.length}"
        end
        <<-TEXT
* INFO: Framerate Diagnostics
You can display these diagnostics over your game with:

#+begin_src
  def tick args
    # ....

    # IMPORTANT: Put this at the END of the ~tick~ method.
    args.outputs.debug << args.velk.framerate_diagnostics_primitives
  end
#+end_src

** Draw Calls: ~<<~ Invocation Perf Counter
Here is how many times ~args.outputs.PRIMITIVE_ARRAY <<~ was called:

#{$perf_counter_outputs_push_count} times invoked.

If the number above is high, consider pushing one mapped Array instead
of pushing inside a loop.

#+begin_src
  # BAD
  args.state.enemies.each do |e|
    args.outputs.sprites << { x: e.x, y: e.y, w: 32, h: 32, path: "sprites/enemy.png" }
  end

  # GOOD
  args.outputs.sprites << args.state.enemies.map do |e|
    { x: e.x, y: e.y, w: 32, h: 32, path: "sprites/enemy.png" }
  end
#+end_src

** Array Primitives
#{$perf_counter_primitive_is_array} Array Primitives.

Primitives given as Arrays have to be converted every time they are drawn.
Hashes (or your own classes) are drawn directly:

#+begin_src
  # SLOW
  args.outputs.solids << [0, 0, 100, 100, 255, 0, 0]

  # FAST
  args.outputs.solids << { x: 0, y: 0, w: 100, h: 100, r: 255, g: 0, b: 0 }
#+end_src

** Primitive Counts
Here are the counts of the primitives of the last tick:

PRIMITIVE   COUNT, STATIC COUNT
#{counts.join("\n")}

** Additional Help
Type ~docs_search "performance"~ in the Console for the documentation on
performance, and read lumen/runtime/framerate.rb for how these numbers are
gathered.
TEXT
      end

      def framerate_warning_message
        "* WARNING:\nYour average framerate dropped below 60 fps for two seconds.\n\n" \
        "The average FPS was #{current_framerate}.\n\n" \
        "** How To Disable Warning\nIf this warning is getting annoying put the following in your tick method:\n\n" \
        "#+begin_src\n  args.velk.log_level = :off\n#+end_src\n\n" \
        "#{framerate_get_diagnostics}\n"
      end

      def framerate_diagnostics_primitives
        white = { r: 255, g: 255, b: 255, size_enum: -2 }
        texts = [
          "More Info via Lumenforge Console: $velk.framerate_diagnostics",
          "FPS: #{format('%.2f', current_framerate)}",
          "Draw Calls: #{$perf_counter_outputs_push_count}",
          "Array Primitives: #{$perf_counter_primitive_is_array}",
          "Mouse: #{@args.inputs.mouse.point}"
        ]
        [{ x: 0, y: 93.from_top, w: 500, h: 93, r: 0, g: 0, b: 0, a: 128 }.solid] +
          texts.each_with_index.map do |text, i|
            { x: 5, y: (5 + 15 * i).from_top, text: text }.merge(white).label
          end
      end

      def current_framerate_primitives
        framerate_diagnostics_primitives
      end
    end
  end
end
