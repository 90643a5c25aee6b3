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
