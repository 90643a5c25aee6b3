# One set (down, held or up) of a game controller's button flags. A flag is
# nil when the button is not in the set, else the tick it entered it.
# Simulation thread.
module Velk
  class Controller
    class Keys
      include Velk::Serialize

      LABELS = [:up, :down, :left, :right, :a, :b, :x, :y, :l1, :r1, :l2, :r2, :l3, :r3, :start, :select,
                :directional_up, :directional_down, :directional_left, :directional_right].freeze

      # The flag variable of each label, interned once: the per-tick
      # housekeeping walks them without making new objects.
      IVARS = LABELS.map { |label| :"@#{label}" }.freeze

      LABELS.each { |label| attr label }

      def activate(key)
        instance_variable_set(IVARS[LABELS.index(key)], Kernel.tick_count + 1)
      end

      def deactivate(key)
        instance_variable_set(IVARS[LABELS.index(key)], nil)
      end

      def active?(key)
        instance_variable_get(IVARS[LABELS.index(key)])
      end

      def clear
        i = 0
        while i < IVARS.length
          instance_variable_set(IVARS[i], nil)
          i += 1
        end
        nil
      end

      def truthy_keys
        LABELS.select { |label| send(label) }
      end
    end
  end
end
