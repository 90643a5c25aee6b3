# One player's game controller as the game sees it: the down, held and up
# sets its buttons move through, and its two sticks. Simulation thread.
module Velk
  class Controller
    attr_reader :key_down, :key_up, :key_held

    attr_accessor :left_analog_x_raw, :left_analog_y_raw, :left_analog_x_perc, :left_analog_y_perc,
                  :right_analog_x_raw, :right_analog_y_raw, :right_analog_x_perc, :right_analog_y_perc

    def initialize
      @key_down = Velk::Controller::Keys.new
      @key_up = Velk::Controller::Keys.new
      @key_held = Velk::Controller::Keys.new
      @left_analog_x_raw = 0
      @left_analog_y_raw = 0
      @left_analog_x_perc = 0
      @left_analog_y_perc = 0
      @right_analog_x_raw = 0
      @right_analog_y_raw = 0
      @right_analog_x_perc = 0
      @right_analog_y_perc = 0
    end

    # The up set, not the down set: true while held and in the tick of the
    # release, not in the tick of the first press.
    def up
      @key_up.up || @key_held.up
    end

    def down
      @key_up.down || @key_held.down
    end

    def left
      @key_up.left || @key_held.left
    end

    def right
      @key_up.right || @key_held.right
    end

    # The runtime empties the down and up sets after each tick: a button in
    # them is a press or release the game has not seen yet, which the host's
    # later reports leave in place. A release not yet seen stays up for this
    # tick, beside the new press.
    def activate_down(key)
      @key_down.activate(key)
      @key_held.deactivate(key)
    end

    # A held button keeps the tick it became held. The host reports held on
    # every step, also on steps whose game tick is skipped: a press not yet
    # seen stays down, and the button becomes held on the report after.
    def activate_held(key)
      return nil if @key_down.active?(key)
      @key_held.activate(key) unless @key_held.active?(key)
      @key_up.deactivate(key)
    end

    # A press not yet seen stays down for this tick, beside its release.
    def activate_up(key)
      @key_held.deactivate(key)
      @key_up.activate(key)
    end

    def clear
      @key_down.clear
      @key_up.clear
      @key_held.clear
    end

    def serialize
      { key_down: @key_down.serialize, key_held: @key_held.serialize, key_up: @key_up.serialize }
    end

    include Velk::DirectionalInputHelperMethods
  end
end
