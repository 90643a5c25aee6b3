# The keyboard as the game sees it: the down, held and up sets and whether
# the window has keyboard focus. Simulation thread.
module Velk
  class Keyboard
    attr_accessor :key_up, :key_held, :key_down, :has_focus

    def initialize
      @key_up = Velk::KeyboardKeys.new
      @key_held = Velk::KeyboardKeys.new
      @key_down = Velk::KeyboardKeys.new
      @has_focus = false
      @pressed_again = {}
    end

    # Key names released and then pressed again since the game's last tick,
    # and not released since: they are down and up in the next tick, and
    # held after it, as the key is.
    def __note_pressed_again__(names)
      names.each { |name| @pressed_again[name] = true }
      nil
    end

    # A release after the press undoes the note.
    def __note_released__(names)
      names.each { |name| @pressed_again.delete(name) } unless @pressed_again.empty?
      nil
    end

    # The names in the up set whose last event was the release.
    def __released_for_good__
      released = @key_up.truthy_keys
      @pressed_again.empty? ? released : released.reject { |name| @pressed_again[name] }
    end

    # After the tick that saw them.
    def __forget_pressed_again__
      @pressed_again.clear unless @pressed_again.empty?
      nil
    end

    # An arrow in the up set or held (as with controllers, not in the tick of
    # the first press), else its letter down or held.
    def left
      @key_up.left || @key_held.left || a
    end

    def right
      @key_up.right || @key_held.right || d
    end

    def up
      @key_up.up || @key_held.up || w
    end

    def down
      @key_up.down || @key_held.down || s
    end

    # The P key, not Kernel#p.
    def p
      @key_down.p || @key_held.p
    end

    def clear
      @key_up.clear
      @key_held.clear
      @key_down.clear
      __forget_pressed_again__
    end

    def serialize
      { key_up: @key_up.serialize, key_held: @key_held.serialize, key_down: @key_down.serialize,
        has_focus: @has_focus }
    end

    # The serialized Hash as text: inspect must answer a String wherever the
    # keyboard is printed inside another value.
    def inspect
      serialize.to_s
    end

    def to_s
      serialize.to_s
    end

    def key
      down = @key_down.truthy_keys
      held = @key_held.truthy_keys
      { down: down, held: held, down_or_held: (down + held).uniq, up: @key_up.truthy_keys }
    end

    alias_method :keys, :key

    include Velk::DirectionalInputHelperMethods
  end
end
