# 2-D geometry on render primitives: overlap, containment, distances and
# angles in degrees, lines, scaling. Runs on the simulation thread.
module Velk
  module Geometry
    class << self
      def cubic_bezier(t, a, b, c, d)
        s = 1 - t
        s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d
      end

      def contract_intersect_rect?
        [:left, :right, :top, :bottom]
      end

      def intersect_rect?(rect_one, rect_two, tolerance = 0.1)
        return false if __right_of__(rect_one) - tolerance < rect_two.left + tolerance
        return false if rect_one.left + tolerance > __right_of__(rect_two) - tolerance
        return false if __top_of__(rect_one) - tolerance < rect_two.bottom + tolerance
        return false if rect_one.bottom + tolerance > __top_of__(rect_two) - tolerance
        true
      rescue => e
        help = ""
        missing = __missing_methods__(rect_one, contract_intersect_rect?)
        unless missing.empty?
          help += "rect_one needs to implement the following methods: #{missing}\n\nYou may want to try include the ~AttrRect~ module which will give you these methods.\n"
        end
        missing = __missing_methods__(rect_two, contract_intersect_rect?)
        unless missing.empty?
          help += "* FAILURE REASON:\nrect_two needs to implement the following methods: #{missing}\nNOTE: You may want to try include the ~Velk::Geometry~ module which will give you these methods.\n"
        end
        __reraise__(e, "* ERROR:\n:intersect_rect? failed for\n- rect_one: #{rect_one}\n- rect_two: #{rect_two}\n#{help}\n")
      end

      def inside_rect?(inner_rect, outer_rect, tolerance = 0)
        inner_rect.x + tolerance >= outer_rect.x - tolerance &&
          __right_of__(inner_rect) - tolerance <= __right_of__(outer_rect) + tolerance &&
          inner_rect.y + tolerance >= outer_rect.y - tolerance &&
          __top_of__(inner_rect) - tolerance <= __top_of__(outer_rect) + tolerance
      rescue => e
        __reraise__(e, ":inside_rect? failed for inner_rect: #{inner_rect} outer_rect: #{outer_rect}.")
      end

      # A rectangle without a width (a Hash point has none) is as wide as a
      # point: its right is its left. A nil right would compare as inside.
      def __right_of__(rect)
        right = rect.right
        right.nil? ? rect.left : right
      end

      # Likewise without a height: its top is its bottom.
      def __top_of__(rect)
        top = rect.top
        top.nil? ? rect.bottom : top
      end

      def point_inside_circle?(point, circle_center_point, radius)
        dx = point.x - circle_center_point.x
        dy = point.y - circle_center_point.y
        dx * dx + dy * dy < radius * radius
      rescue => e
        __reraise__(e, ":point_inside_circle? failed for point: #{point} circle_center_point: #{circle_center_point} radius: #{radius}")
      end

      def distance(point_one, point_two)
        dx = point_two.x - point_one.x
        dy = point_two.y - point_one.y
        Math.sqrt(dx * dx + dy * dy)
      rescue => e
        __reraise__(e, ":distance failed for point_one: #{point_one} point_two #{point_two}.")
      end

      def angle_from(start_point, end_point)
        (Math::PI + Math.atan2(end_point.y - start_point.y, end_point.x - start_point.x)).to_degrees
      rescue => e
        __reraise__(e, ":angle_from failed for start_point: #{start_point} end_point: #{end_point}.")
      end

      def angle_to(start_point, end_point)
        angle_from(end_point, start_point)
      rescue => e
        __reraise__(e, ":angle_to failed for start_point: #{start_point} end_point: #{end_point}.")
      end

      def line_slope(line, replace_infinity: nil)
        return replace_infinity if line.x2 == line.x
        (line.y2 - line.y).fdiv(line.x2 - line.x).replace_infinity(replace_infinity)
      end

      # A vertical line meets the y axis nowhere (or everywhere): nil.
      def line_y_intercept(line)
        slope = line_slope(line)
        return nil unless slope
        line.y - slope * line.x
      end

      def angle_between_lines(line_one, line_two, replace_infinity: nil)
        m1 = line_slope(line_one, replace_infinity: replace_infinity)
        m2 = line_slope(line_two, replace_infinity: replace_infinity)
        return nil unless m1 && m2
        Math.atan((m1 - m2).fdiv(1 + m2 * m1)).to_degrees
      end

      # Intersection of the two infinite lines from their endpoints, so
      # horizontal and vertical lines need no slope; parallel lines divide
      # by zero and give infinite or not-a-number coordinates.
      def line_intersect(line_one, line_two)
        x1 = line_one.x
        y1 = line_one.y
        x2 = line_one.x2
        y2 = line_one.y2
        x3 = line_two.x
        y3 = line_two.y
        x4 = line_two.x2
        y4 = line_two.y2
        denominator = ((x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)).to_f
        a = x1 * y2 - y1 * x2
        b = x3 * y4 - y3 * x4
        [(a * (x3 - x4) - (x1 - x2) * b) / denominator,
         (a * (y3 - y4) - (y1 - y2) * b) / denominator]
      end

      def line_rise_run(line)
        rise = (line.y2 - line.y).to_f
        run = (line.x2 - line.x).to_f
        if rise.abs > run.abs && rise != 0
          magnitude = rise.abs
          rise /= magnitude
          run /= magnitude
        elsif run.abs > rise.abs && run != 0
          magnitude = run.abs
          rise /= magnitude
          run /= magnitude
        else
          rise /= rise.abs if rise != 0
          run /= run.abs if run != 0
        end
        { x: run, y: rise }
      end

      def ray_test(point, line)
        slope = (line.y2 - line.y).fdiv(line.x2 - line.x)
        if line.x > line.x2
          start_x, start_y, end_x, end_y = line.x2, line.y2, line.x, line.y
        else
          start_x, start_y, end_x, end_y = line.x, line.y, line.x2, line.y2
        end
        r = (end_x - start_x) * (point.y - start_y) - (point.x - start_x) * (end_y - start_y)
        return :on if r == 0
        if r < 0
          slope >= 0 ? :right : :left
        else
          slope >= 0 ? :left : :right
        end
      end

      def line_rect(line)
        if line.x > line.x2
          x, y, x2, y2 = line.x2, line.y2, line.x, line.y
        else
          x, y, x2, y2 = line.x, line.y, line.x2, line.y2
        end
        { x: x, y: y, w: x2 - x, h: y2 - y }
      end

      def shift_line(line, x, y)
        if line.is_a?(Array)
          copy = line.dup
          copy[0] += x
          copy[1] += y
          copy[2] += x
          copy[3] += y
          copy
        elsif line.is_a?(Hash)
          copy = line.dup
          copy[:x] += x
          copy[:y] += y
          copy[:x2] += x
          copy[:y2] += y
          copy
        else
          raise "shift_line for #{line} is not supported."
        end
      end

      def to_square(size, x, y, anchor_x = 0.5, anchor_y = nil)
        anchor_y ||= anchor_x
        [x.shift_left(size * anchor_x), y.shift_down(size * anchor_y), size, size]
      rescue => e
        __reraise__(e, ":to_square failed for size: #{size} x: #{x} y: #{y} anchor_x: #{anchor_x} anchor_y: #{anchor_y}.")
      end

      def center_inside_rect(rect, other_rect)
        __place__(rect.shift_rect(0, 0),
                  other_rect.x + (other_rect.w - rect.w) / 2.0,
                  other_rect.y + (other_rect.h - rect.h) / 2.0)
      rescue => e
        __reraise__(e, "* ERROR:\ncenter_inside_rect for self #{self} and other_rect #{other_rect}. Failed with exception #{e}.\n")
      end

      def center_inside_rect_x(rect, other_rect)
        __place__(rect.shift_rect(0, 0),
                  other_rect.x + (other_rect.w - rect.w) / 2.0,
                  other_rect.y)
      rescue => e
        __reraise__(e, "* ERROR:\ncenter_inside_rect_x for self #{self} and other_rect #{other_rect}. Failed with exception #{e}.\n")
      end

      def center_inside_rect_y(rect, other_rect)
        __place__(rect.shift_rect(0, 0),
                  other_rect.x,
                  other_rect.y + (other_rect.h - rect.h) / 2.0)
      rescue => e
        __reraise__(e, "* ERROR:\ncenter_inside_rect_y for self #{self} and other_rect #{other_rect}. Failed with exception #{e}.\n")
      end

      def scale_rect(rect, percentage, *anchors)
        anchors = anchors.flatten
        anchor_x = anchors[0] || 0
        anchor_y = anchors[1] || anchor_x
        scale_rect_extended(rect, percentage_x: percentage, percentage_y: percentage,
                                  anchor_x: anchor_x, anchor_y: anchor_y)
      rescue => e
        __reraise__(e, ":scale_rect failed for rect: #{rect} percentage: #{percentage} anchors [#{anchor_x} (x), #{anchor_y} (y)].")
      end

      def scale_rect_extended(rect, percentage_x: nil, percentage_y: nil, anchor_x: nil, anchor_y: nil)
        anchor_x ||= 0
        anchor_y ||= 0
        percentage_x ||= 1
        percentage_y ||= 1
        w = rect.w
        h = rect.h
        new_w = w * percentage_x
        new_h = h * percentage_y
        new_x = rect.x + (w - new_w) * anchor_x
        new_y = rect.y + (h - new_h) * anchor_y
        if rect.is_a?(Array)
          [new_x, new_y, new_w, new_h] + (rect[4..-1] || [])
        elsif rect.is_a?(Hash)
          rect.merge(x: new_x, y: new_y, w: new_w, h: new_h)
        else
          rect.x = new_x
          rect.y = new_y
          rect.w = new_w
          rect.h = new_h
          rect
        end
      rescue => e
        __reraise__(e, ":scale_rect_extended failed for rect: #{rect} percentage_x: #{percentage_x} percentage_y: #{percentage_y} anchors_x: #{anchor_x} anchor_y: #{anchor_y}.")
      end

      def intersects_rect?(*args)
        raise "intersects_rect? (with an \"s\") has been deprecated.\nUse intersect_rect? instead (remove the \"s\").\n\n* NOTE:\nRuby's naming convention is to *never* include the \"s\" for\ninterrogative method names (methods that end with a ?). It\ndoesn't sound grammatically correct, but that has been the\nrule for a long time (and why intersects_rect? has been deprecated).\n\n"
      end

      # The same exception class again, carrying this function's own text.
      def __reraise__(e, message)
        replacement = begin
                        e.class.new(message)
                      rescue StandardError
                        RuntimeError.new(message)
                      end
        raise replacement
      end

      def __missing_methods__(object, methods)
        if object.respond_to?(:__help_contract_implementation)
          report = object.__help_contract_implementation(methods)
          return report[:not_implemented_methods] || [] unless report[:exception]
        end
        methods.reject { |m| object.respond_to?(m) }
      end

      def __place__(rect, x, y)
        if rect.is_a?(Hash)
          rect[:x] = x
          rect[:y] = y
        else
          rect.x = x
          rect.y = y
        end
        rect
      end
    end

    def inside_rect?(outer, tolerance = 0)
      Velk::Geometry.inside_rect?(self, outer, tolerance)
    end

    def intersect_rect?(other, tolerance = 0.1)
      Velk::Geometry.intersect_rect?(self, other, tolerance)
    end

    def intersects_rect?(*args)
      Velk::Geometry.intersects_rect?(*args)
    end

    def scale_rect(percentage, *anchors)
      Velk::Geometry.scale_rect(self, percentage, *anchors)
    end

    # A keyword left out is read from the receiver's method of that name.
    def scale_rect_extended(percentage_x: __geometry_default__(:percentage_x),
                            percentage_y: __geometry_default__(:percentage_y),
                            anchor_x: __geometry_default__(:anchor_x),
                            anchor_y: __geometry_default__(:anchor_y))
      Velk::Geometry.scale_rect_extended(self, percentage_x: percentage_x, percentage_y: percentage_y,
                                               anchor_x: anchor_x, anchor_y: anchor_y)
    end

    def angle_to(other_point)
      Velk::Geometry.angle_to(self, other_point)
    end

    def angle_from(other_point)
      Velk::Geometry.angle_from(self, other_point)
    end

    def point_inside_circle?(circle_center_point, radius)
      Velk::Geometry.point_inside_circle?(self, circle_center_point, radius)
    end

    def center_inside_rect(other_rect)
      Velk::Geometry.center_inside_rect(self, other_rect)
    end

    def center_inside_rect_x(other_rect)
      Velk::Geometry.center_inside_rect_x(self, other_rect)
    end

    def center_inside_rect_y(other_rect)
      Velk::Geometry.center_inside_rect_y(self, other_rect)
    end

    def anchor_rect(anchor_x, anchor_y)
      shift_rect(-(anchor_x * w), -(anchor_y * h))
    end

    def angle_given_point(other_point)
      raise ":angle_given_point has been deprecated use :angle_from instead."
    end

    def __geometry_default__(name)
      respond_to?(name) ? send(name) : nil
    end
  end
end

# Documentation of the geometry functions hangs here.
module Geometry
end
