# Where a pointer is (the mouse, a finger) as a point, and the tests of that
# point against rectangles and circles. Mixed into classes that answer x and
# y. Simulation thread.
module Velk
  module PointerPosition
    def point
      [x, y].point
    end

    def position
      point
    end

    def inside_rect?(rect)
      point.inside_rect?(rect)
    end

    def inside_circle?(center, radius)
      point.point_inside_circle?(center, radius)
    end
  end
end
