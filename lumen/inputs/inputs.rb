# args.inputs: everything the game may ask about input during a tick. The
# host callbacks write into it, the runtime's housekeeping moves and clears
# its flags between ticks. Simulation thread.
module Velk
  class Inputs
    attr_reader :controllers, :keyboard, :mouse, :touch
    attr_accessor :http_requests, :finger_one, :finger_two, :text, :history

    def initialize
      @controllers = [Velk::Controller.new, Velk::Controller.new]
      @keyboard = Velk::Keyboard.new
      @mouse = Velk::Mouse.new
      @touch = {}
      @http_requests = []
      @finger_one = nil
      @finger_two = nil
      @text = []
      @history = nil
    end

    def controller_one
      @controllers[0]
    end

    def controller_two
      @controllers[1]
    end

    # The keyboard first, then the first controller.
    def up
      @keyboard.up || (controller_one && controller_one.up)
    end

    def down
      @keyboard.down || (controller_one && controller_one.down)
    end

    def left
      @keyboard.left || (controller_one && controller_one.left)
    end

    def right
      @keyboard.right || (controller_one && controller_one.right)
    end

    def directional_vector
      @keyboard.directional_vector || (controller_one && controller_one.directional_vector)
    end

    def left_right
      Velk::DirectionalInputHelperMethods.left_right(left, right)
    end

    def up_down
      Velk::DirectionalInputHelperMethods.up_down(up, down)
    end

    def click
      click = @mouse.click
      click ? click.point : nil
    end

    # The typed text is left to its own housekeeping.
    def clear
      @mouse.clear
      @keyboard.clear
      @controllers[0].clear
      @controllers[1].clear
      @touch.clear unless @touch.empty?
      @http_requests = [] unless @http_requests.empty?
      @finger_one = nil
      @finger_two = nil
    end

    def serialize
      { controller_one: controller_one.serialize, controller_two: controller_two.serialize,
        keyboard: @keyboard.serialize, mouse: @mouse.serialize, text: @text }
    end
  end
end
