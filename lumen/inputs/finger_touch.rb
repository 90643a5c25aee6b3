# One finger on a touch screen: where it is, when it went down and moved, and
# its order among the fingers down. Simulation thread.
module Velk
  class FingerTouch
    include Velk::PointerPosition

    attr_accessor :moved, :moved_at, :global_moved_at, :down_at, :global_down_at, :touch_order,
                  :first_tick_down, :x, :y

    def initialize
      @moved = false
      @moved_at = 0
      @global_moved_at = 0
      @down_at = 0
      @global_down_at = 0
      @touch_order = 0
      @first_tick_down = true
      @x = 0
      @y = 0
    end

    def serialize
      { x: x, y: y, touch_order: touch_order, moved: moved, moved_at: moved_at, global_moved_at: global_moved_at,
        down_at: down_at, global_down_at: global_down_at }
    end

    def to_s
      serialize.to_s
    end

    alias_method :inspect, :to_s
  end
end
