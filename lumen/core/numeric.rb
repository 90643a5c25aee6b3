# Extends Numeric, Integer and Float: numbers as game code uses them: ticks
# and time, easing entry points, degrees, ranges, and operators that take a
# nil right-hand side softly. Runs on the simulation thread (and again on
# reload).
class Numeric
  include ValueType
  include NumericDeprecated

  # The interpreter's own comparisons (Comparable's here; Integer and Float
  # alias their own below), taken before any redefinition; they raise on a
  # right-hand side that is not a number.
  alias_method :gt, :> unless method_defined?(:gt)
  alias_method :above?, :> unless method_defined?(:above?)
  alias_method :right_of?, :> unless method_defined?(:right_of?)
  alias_method :gte, :>= unless method_defined?(:gte)
  alias_method :lt, :< unless method_defined?(:lt)
  alias_method :below?, :< unless method_defined?(:below?)
  alias_method :left_of?, :< unless method_defined?(:left_of?)
  alias_method :lte, :<= unless method_defined?(:lte)

  def self.from_top(n)
    $velk ? $velk.args.grid.top - n : 720 - n
  end

  def self.from_right(n)
    $velk ? $velk.args.grid.right - n : 1280 - n
  end

  def self.clamp(n, min, max)
    n.cap_min_max(min, max)
  end

  def >(other)
    return false if other.nil? || other.equal?(false)
    gt(other)
  end

  def >=(other)
    return false if other.nil? || other.equal?(false)
    gte(other)
  end

  def <(other)
    return false if other.nil? || other.equal?(false)
    lt(other)
  end

  def <=(other)
    return false if other.nil? || other.equal?(false)
    lte(other)
  end

  def seconds
    self * 60
  end

  def half
    self / 2.0
  end

  def to_byte
    cap_min_max(0, 255).to_i
  end

  # Wraps into min..max (both ends included) in one step; the distance
  # outside the range does not matter.
  def clamp_wrap(min, max)
    min, max = max, min if min > max
    return self if self >= min && self <= max
    return min if min == max
    unless finite? && min.finite? && max.finite?
      raise ArgumentError, "clamp_wrap needs finite numbers; got #{self} for the range #{min}..#{max}."
    end
    range = max - min
    if self < min
      value = self + Numeric.__ceil_div__(min - self, range) * range
    else
      value = self - Numeric.__ceil_div__(self - max, range) * range
    end
    # Float rounding may leave a large distance a hair outside.
    value.cap_min_max(min, max)
  end

  # Smallest whole k with k * divisor >= amount, for positive arguments.
  def self.__ceil_div__(amount, divisor)
    if amount.is_a?(Integer) && divisor.is_a?(Integer)
      (amount + divisor - 1).div(divisor)
    else
      amount.fdiv(divisor).ceil
    end
  end

  def elapsed_time(tick_count_override = nil)
    (tick_count_override || Kernel.tick_count) - self
  end

  def elapsed_time_percent(duration)
    elapsed_time.percentage_of(duration)
  end

  def new?
    elapsed_time == 0
  end

  def elapsed?(offset = 0, tick_count_override = Kernel.tick_count)
    self + offset < tick_count_override
  end

  def frame_index(*opts)
    if opts.length == 1 && opts[0].is_a?(Hash)
      count = opts[0][:count]
      hold_for = opts[0][:hold_for]
      repeat = opts[0][:repeat]
      tick_count_override = opts[0][:tick_count_override]
    else
      count, hold_for, repeat, tick_count_override = opts
    end
    tick = Kernel.tick_count
    tick_count_override ||= tick
    length = hold_for * count
    return nil if tick < self
    return nil if !repeat && self + length < tick_count_override - 1
    (tick - self - 1).idiv(hold_for) % count
  rescue => e
    raise "* ERROR:\n#{opts}\n#{e}\n"
  end

  def zero?
    self == 0
  end

  def zero
    0
  end

  def one
    1
  end

  def two
    2
  end

  def five
    5
  end

  def ten
    10
  end

  def shift_right(i)
    self + i
  end

  def shift_left(i)
    shift_right(-i)
  rescue => e
    raise_immediately(e, :shift_left, i)
  end

  def shift_up(i)
    self + i
  end

  def shift_down(i)
    shift_up(-i)
  rescue => e
    raise_immediately(e, :shift_down, i)
  end

  def randomize(*definitions)
    result = self
    result = result.rand_sign if definitions.include?(:sign)
    if definitions.include?(:ratio)
      result = rand * result
    elsif definitions.include?(:int)
      result = rand(result)
    end
    result
  end

  def rand_sign
    rand > 0.5 ? -self : self
  end

  def rand_ratio
    self * rand
  end

  def mod(n)
    self % n
  end

  def remainder_of_divide(n)
    self % n
  end

  def mod_zero?(*ns)
    ns.any? { |n| self % n == 0 }
  end

  def zmod?(n)
    self % n == 0
  end

  def mult(n)
    self * n
  end

  def fdiv(n)
    self / n.to_f
  end

  # Whole quotient truncated toward zero; a zero divisor is an error rather
  # than an infinite Float that cannot become an Integer.
  def idiv(n)
    raise ZeroDivisionError, "divided by 0" if n == 0
    (self / n.to_f).to_i
  end

  def towards(target, magnitude)
    return self if self == target
    return target if (self - target).abs < magnitude
    self < target ? self + magnitude : self - magnitude
  end

  # A zero-length span counts as complete once reached.
  def percentage_of(n)
    return (self < 0 ? 0.0 : 1.0) if n == 0
    (self / n.to_f).cap_min_max(0, 1)
  end

  def cap(i)
    self > i ? i : self
  end

  def cap_min_max(min, max)
    return min if self < min
    return max if self > max
    self
  end

  def lesser(other)
    other < self ? other : self
  end

  def greater(other)
    other > self ? other : self
  end

  def subtract(i)
    self - i
  end

  def minus(i)
    self - i
  end

  def add(i)
    self + i
  end

  def plus(i)
    self + i
  end

  def numbers
    result = []
    0.upto(floor) { |i| result << i }
    result
  end

  def combinations(other_int)
    numbers.product(other_int.numbers)
  end

  def map_with_ys(ys, &block)
    result = []
    to_i.times do |x|
      ys.to_i.times { |y| result << block.call(x, y) }
    end
    result
  rescue => e
    raise_immediately(e, :map_with_ys, [self, ys])
  end

  def map
    raise "* ERROR:\nA block is required for Numeric#map.\n\n" unless block_given?
    result = []
    to_i.times { result << yield }
    result
  end

  def each
    raise "* ERROR:\nA block is required for Numeric#each.\n\n" unless block_given?
    to_i.times { yield }
    self
  end

  def times_with_index
    raise "* ERROR:\nA block is required for Numeric#times_with_index.\n\n" unless block_given?
    to_i.times { |i| yield i }
    self
  end

  def each_with_index
    raise "* ERROR:\nA block is required for Numeric#each_with_index.\n\n" unless block_given?
    to_i.times { |i| yield i }
    self
  end

  def map_with_index
    raise "* ERROR:\nA block is required for Numeric#map.\n\n" unless block_given?
    result = []
    to_i.times { |i| result << yield(i) }
    result
  end

  def ease(duration, *definitions)
    ease_extended(Kernel.tick_count, duration,
                  Velk::Easing.initial_value(*definitions),
                  Velk::Easing.final_value(*definitions),
                  *definitions)
  end

  def global_ease(duration, *definitions)
    ease_extended(Kernel.global_tick_count, duration,
                  Velk::Easing.initial_value(*definitions),
                  Velk::Easing.final_value(*definitions),
                  *definitions)
  end

  def ease_extended(tick_count_override, duration, default_before, default_after, *definitions)
    Velk::Easing.ease_extended(self, tick_count_override, self + duration,
                               default_before, default_after, *definitions)
  end

  def ease_spline(duration, spline)
    ease_spline_extended(Kernel.tick_count, duration, spline)
  end

  def global_ease_spline(duration, spline)
    ease_spline_extended(Kernel.global_tick_count, duration, spline)
  end

  def ease_spline_extended(tick_count_override, duration, spline)
    Velk::Easing.ease_spline_extended(self, tick_count_override, self + duration, spline)
  end

  def to_radians
    self * (Math::PI / 180)
  end

  def to_degrees
    self / (Math::PI / 180)
  end

  def vector_x(max_value = 1)
    max_value * Math.cos(to_radians)
  end

  def x_vector(max_value = 1)
    vector_x(max_value)
  end

  def vector_y(max_value = 1)
    max_value * Math.sin(to_radians)
  end

  def y_vector(max_value = 1)
    vector_y(max_value)
  end

  def vector(max_value = 1)
    [vector_x(max_value), vector_y(max_value)]
  end

  def to_square(x, y, anchor_x = 0.5, anchor_y = nil)
    Velk::Geometry.to_square(self, x, y, anchor_x, anchor_y)
  end

  def serialize
    self
  end

  def from_top
    Numeric.from_top(self)
  end

  def from_right
    Numeric.from_right(self)
  end
end

module Velk
  # Integer and Float compute their operators themselves, so a guard on
  # Numeric is never reached: this module is prepended to both. Prepending
  # again on reload finds it already in place and adds nothing.
  module NumericGuard
    def >(other)
      return false if other.nil? || other.equal?(false)
      super
    end

    def >=(other)
      return false if other.nil? || other.equal?(false)
      super
    end

    def <(other)
      return false if other.nil? || other.equal?(false)
      super
    end

    def <=(other)
      return false if other.nil? || other.equal?(false)
      super
    end

    def +(other)
      return nil if other.nil? || other.equal?(false)
      super
    rescue => e
      NumericGuard.not_a_numeric!(:+, self, other, e)
    end

    def -(other)
      return nil if other.nil? || other.equal?(false)
      super
    rescue => e
      NumericGuard.not_a_numeric!(:-, self, other, e)
    end

    def *(other)
      return nil if other.nil? || other.equal?(false)
      super
    rescue => e
      NumericGuard.not_a_numeric!(:*, self, other, e)
    end

    def /(other)
      return nil if other.nil? || other.equal?(false)
      super
    rescue => e
      NumericGuard.not_a_numeric!(:/, self, other, e)
    end

    # A numeric right-hand side keeps its own error (a zero divisor is not
    # "not a Numeric").
    def self.not_a_numeric!(m, receiver, other, e)
      raise e if other.is_a?(Numeric)
      raise "* ERROR:\nAttempted to invoke :#{m} on #{receiver} with the right hand argument of:\n\n#{other}\n\nThe object above is not a Numeric.\n\n#{e}\n"
    end
  end
end

class Integer
  alias_method :__original_eq_eq__, :== unless method_defined?(:__original_eq_eq__)
  alias_method :__original_round__, :round unless method_defined?(:__original_round__)
  # Integer's own comparisons, ahead of Numeric's Comparable-based ones.
  alias_method :gt, :> unless instance_methods(false).include?(:gt)
  alias_method :above?, :> unless instance_methods(false).include?(:above?)
  alias_method :right_of?, :> unless instance_methods(false).include?(:right_of?)
  alias_method :gte, :>= unless instance_methods(false).include?(:gte)
  alias_method :lt, :< unless instance_methods(false).include?(:lt)
  alias_method :below?, :< unless instance_methods(false).include?(:below?)
  alias_method :left_of?, :< unless instance_methods(false).include?(:left_of?)
  alias_method :lte, :<= unless instance_methods(false).include?(:lte)

  prepend Velk::NumericGuard

  def ==(other)
    return true if __original_eq_eq__(other)
    return false unless other.is_a?(Velk::OpenEntity)
    __original_eq_eq__(other.entity_id)
  end

  def even?
    self % 2 == 0
  end

  def odd?
    !even?
  end

  def nan?
    false
  end

  def round(*args)
    __original_round__
  end

  def sign
    return -1 if self < 0
    return 1 if self > 0
    0
  end

  def pos?
    sign > 0
  end

  def neg?
    sign < 0
  end

  def cos
    Math.cos(to_radians)
  end

  def sin
    Math.sin(to_radians)
  end

  def to_sf
    format("%.2f", self)
  end

  def ifloor(int)
    idiv(int.to_i) * int.to_i
  end
end

class Float
  alias_method :gt, :> unless instance_methods(false).include?(:gt)
  alias_method :above?, :> unless instance_methods(false).include?(:above?)
  alias_method :right_of?, :> unless instance_methods(false).include?(:right_of?)
  alias_method :gte, :>= unless instance_methods(false).include?(:gte)
  alias_method :lt, :< unless instance_methods(false).include?(:lt)
  alias_method :below?, :< unless instance_methods(false).include?(:below?)
  alias_method :left_of?, :< unless instance_methods(false).include?(:left_of?)
  alias_method :lte, :<= unless instance_methods(false).include?(:lte)

  prepend Velk::NumericGuard

  def serialize
    self
  end

  def sign
    return -1 if self < 0
    return 1 if self > 0
    0
  end

  def to_sf
    format("%.2f", self)
  end

  def ifloor(int)
    idiv(int.to_i) * int.to_i
  end

  def replace_infinity(scalar)
    return self if !scalar || finite?
    self < 0 ? -scalar : scalar
  end
end
