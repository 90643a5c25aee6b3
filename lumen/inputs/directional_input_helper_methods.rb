# Directions from four pressed-state readers, mixed into the keyboard and the
# controllers; unknown key names become down-or-held readers on first use.
# Simulation thread.
module Velk
  module DirectionalInputHelperMethods
    REQUIRED_METHODS = [:up, :down, :left, :right, :key_held, :key_down].freeze

    def self.included(klass)
      methods = klass.instance_methods
      found = REQUIRED_METHODS.map { |name| [name, methods.include?(name)] }
      return nil if found.all? { |_, present| present }
      directions = "up|down|left|right"
      raise "* ERROR\n" \
            "The Velk::DirectionalKeys module should only be included in objects that respond to the following api heirarchy:\n" \
            "\n" \
            "- (#{directions})\n" \
            "- key_held.(#{directions})\n" \
            "- key_down.(#{directions})\n" \
            "\n" +
            klass.to_s + " does not respond to all of these methods (here is the diagnostics):\n" +
            found.map { |name, present| "- #{name}: #{present}" }.join("\n") + "\n" \
            "\n" \
            "Please implement the methods that returned false inthe list above.\n"
    end

    # -1, 1 or 0 from two pressed states; left wins when both are pressed.
    def self.left_right(left, right)
      return -1 if left
      return 1 if right
      0
    end

    def self.up_down(up, down)
      return 1 if up
      return -1 if down
      0
    end

    def left_right
      Velk::DirectionalInputHelperMethods.left_right(left, right)
    end

    def up_down
      Velk::DirectionalInputHelperMethods.up_down(up, down)
    end

    def directional_vector
      lr = left_right
      ud = up_down
      return nil if lr == 0 && ud == 0
      return [45.vector_x * lr.sign, 45.vector_y * ud.sign, ud.sign] if lr.abs == ud.abs
      [lr, ud]
    end

    # ctrl_<key>: the key released while control was held. Any other name:
    # the key down or held. The reader becomes a singleton method, so later
    # calls skip this lookup.
    def method_missing(m, *args)
      name = m.to_s
      if name.start_with?("ctrl_")
        other = name[(name.rindex("_") + 1)..-1].to_sym
        define_singleton_method(m) do
          released = key_up.send(other)
          released ? key_up.control : released
        end
      else
        define_singleton_method(m) { key_down.send(m) || key_held.send(m) }
      end
      send(m)
    end
  end
end
