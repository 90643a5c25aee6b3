# A point where the mouse was clicked or released, and when. Simulation
# thread.
module Velk
  class MousePoint
    include Velk::Geometry

    attr_accessor :x, :y, :point, :created_at, :global_created_at

    def initialize(x, y)
      @x = x
      @y = y
      @point = [x, y]
      @created_at = Kernel.tick_count
      @global_created_at = Kernel.global_tick_count
    end

    def w
      0
    end

    def h
      0
    end

    def left
      x
    end

    def right
      x
    end

    def top
      y
    end

    def bottom
      y
    end

    def created_at_elapsed
      created_at.elapsed_time
    end

    def serialize
      { x: x, y: y, created_at: created_at, global_created_at: global_created_at }
    end

    alias_method :to_hash, :serialize

    def inspect
      serialize.to_s
    end

    def to_s
      serialize.to_s
    end
  end
end
