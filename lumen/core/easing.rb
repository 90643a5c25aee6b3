# Easing curves: progress through a span of ticks shaped into 0..1, and
# cubic Bézier splines over time. Stateless; runs on the simulation thread.
module Velk
  module Easing
    class << self
      def ease(start_tick, current_tick, duration, *definitions)
        ease_extended(start_tick, current_tick, start_tick + duration,
                      initial_value(*definitions), final_value(*definitions),
                      *definitions)
      end

      # default_before and default_after are accepted for older callers and
      # do not change the answer.
      def ease_extended(start_tick, current_tick, end_tick, default_before, default_after, *definitions)
        definitions = definitions.flatten
        definitions = [:identity] if definitions.empty?
        duration = end_tick - start_tick
        elapsed = current_tick - start_tick
        # percentage_of treats a zero duration as finished once started.
        y = elapsed.percentage_of(duration).cap_min_max(0, 1)
        definitions.each do |definition|
          y = exec_definition(definition, start_tick, duration, y)
        end
        y
      end

      def ease_spline(start_tick, current_tick, duration, spline)
        ease_spline_extended(start_tick, current_tick, start_tick + duration, spline)
      end

      def ease_spline_extended(start_tick, current_tick, end_tick, spline)
        return spline[-1][-1] if current_tick >= end_tick
        # Before the start the curve has not begun: its first value.
        return spline[0][0] if current_tick <= start_tick
        t = (current_tick - start_tick).fdiv(end_tick - start_tick)
        share = 1.fdiv(spline.length)
        s = t / share
        index = s.to_i
        # Rounding can carry s onto the end of the last curve.
        index = spline.length - 1 if index >= spline.length
        curve = spline[index]
        Velk::Geometry.cubic_bezier(s - index, curve[0], curve[1], curve[2], curve[3])
      end

      def initial_value(*definitions)
        definitions = definitions.flatten
        exec_definition(definitions[-1] || :identity, 0, 10, 0)
      end

      def final_value(*definitions)
        definitions = definitions.flatten
        exec_definition(definitions[-1] || :identity, 0, 10, 1.0)
      end

      def exec_definition(definition, start_tick, duration, x)
        if definition.is_a?(Symbol)
          Velk::Easing.send(definition, x).cap_min_max(0, 1)
        elsif definition.is_a?(Proc)
          definition.call(x, start_tick, duration).cap_min_max(0, 1)
        else
          raise "* ERROR:\nI don't know how to execute easing function with definition #{definition}.\n\n"
        end
      end

      def identity(x)
        x
      end

      def flip(x)
        1 - x
      end

      def quad(x)
        x * x
      end

      def cube(x)
        x * x * x
      end

      def quart(x)
        x * x * x * x * x
      end

      def quint(x)
        x * x * x * x * x * x
      end
    end
  end
end

Easing = Velk::Easing unless Object.const_defined?(:Easing)
