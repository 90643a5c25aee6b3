# The mouse as the game sees it: position in the game's grid, buttons, and
# the click, release, movement and wheel of the current tick. Simulation
# thread.
module Velk
  class Mouse
    include Velk::PointerPosition

    attr_accessor :moved, :moved_at, :global_moved_at, :up, :has_focus, :button_bits, :button_left,
                  :button_middle, :button_right, :button_x1, :button_x2, :wheel, :click, :previous_click, :x, :y

    def initialize
      @x = 0
      @y = 0
      @has_focus = false
      @button_bits = 0
      @button_left = false
      @button_middle = false
      @button_right = false
      @button_x1 = false
      @button_x2 = false
      clear
    end

    def intersect_rect?(other_rect)
      { x: x, y: y, w: 0, h: 0 }.intersect_rect?(other_rect)
    end

    def down
      click
    end

    # A click becomes the previous click; the tick's click, release,
    # movement and wheel end. Position, buttons and focus stay.
    def clear
      if @click
        previous = Velk::MousePoint.new(@click.x, @click.y)
        previous.created_at = @click.created_at
        previous.global_created_at = @click.global_created_at
        @previous_click = previous
      end
      @click = nil
      @up = nil
      @moved = nil
      @wheel = nil
    end

    def serialize
      result = {}
      if @click
        result[:click] = @click.serialize
        result[:down] = @click.serialize
      end
      result[:up] = @up.serialize if @up
      result[:x] = x
      result[:y] = y
      result[:moved] = moved
      result[:moved_at] = moved_at
      result[:has_focus] = has_focus
      result
    end

    def to_s
      serialize.to_s
    end

    alias_method :inspect, :to_s
  end
end
