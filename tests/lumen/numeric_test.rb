# Runs the block with the game tick set to tick, restoring it afterwards.
def numeric_test_at_tick tick
  saved = Kernel.tick_count
  Kernel.tick_count = tick
  yield
ensure
  Kernel.tick_count = saved
end

def numeric_test_error
  yield
  nil
rescue => e
  e
end

def test_numeric_fractions args, assert
  [
    [5.half, 2.5, Float],
    [4.half, 2.0, Float],
    [7.idiv(2), 3, Integer],
    [-7.idiv(2), -3, Integer],
    [7.5.idiv(2), 3, Integer],
    [-7.ifloor(5), -5, Integer],
    [7.ifloor(5), 5, Integer],
    [12.7.ifloor(5), 10, Integer],
    [1.fdiv(8), 0.125, Float],
    [5.fdiv(2), 2.5, Float],
    [5.percentage_of(10), 0.5, Float],
    [20.percentage_of(10), 1, Integer],
    [-5.percentage_of(10), 0, Integer],
    [0.percentage_of(0), 1.0, Float],
    [-1.percentage_of(0), 0.0, Float],
  ].each_with_index do |(actual, expected, klass), i|
    assert.equal!(actual, expected, "case #{i}")
    assert.true!(actual.is_a?(klass), "case #{i}: #{actual.class}")
  end
  assert.true!(numeric_test_error { 5.idiv(0) }.is_a?(ZeroDivisionError))
end

def test_numeric_clamp_wrap args, assert
  [
    [5, 0, 10, 5],
    [11, 0, 10, 1],
    [-1, 0, 10, 9],
    [20, 0, 10, 10],
    [30, 0, 10, 10],
    [25, 0, 10, 5],
    [0, 0, 10, 0],
    [10, 0, 10, 10],
    [11, 10, 0, 1],
    [7, 3, 3, 3],
    [10.5, 0, 10, 0.5],
    [1_000_000_007, 0, 10, 7],
    [-1_000_000_003, 0, 10, 7],
    [-3, -10, -5, -8],
  ].each do |value, min, max, expected|
    assert.equal!(value.clamp_wrap(min, max), expected, "#{value}.clamp_wrap(#{min}, #{max})")
  end
  [Float::INFINITY, -Float::INFINITY, Float::NAN].each do |value|
    e = numeric_test_error { value.clamp_wrap(0, 10) }
    assert.true!(e.is_a?(ArgumentError), "#{value}: #{e.class}")
    assert.true!(e.message.include?("finite"), e.message)
  end
end

def test_numeric_towards args, assert
  [
    [10, 3, 4, 6],
    [10, 8, 4, 8],
    [10, 10, 4, 10],
    [3, 10, 4, 7],
    [9, 10, 4, 10],
    [0, 4, 4, 4],
  ].each do |value, target, magnitude, expected|
    assert.equal!(value.towards(target, magnitude), expected, "#{value}.towards(#{target}, #{magnitude})")
  end
end

def test_numeric_frame_index args, assert
  [
    [0, true, 0],
    [1, true, 0],
    [5, true, 0],
    [6, true, 1],
    [11, true, 2],
    [16, true, 3],
    [21, true, 0],
    [45, true, 0],
    [21, false, 0],
    [22, false, nil],
    [-1, true, nil],
  ].each do |tick, repeat, expected|
    numeric_test_at_tick(tick) do
      assert.equal!(0.frame_index(4, 5, repeat), expected, "tick #{tick} repeat #{repeat}")
      assert.equal!(0.frame_index(count: 4, hold_for: 5, repeat: repeat), expected, "hash form, tick #{tick}")
    end
  end
  numeric_test_at_tick(10) do
    # The override only decides expiry; the frame still follows the game tick.
    assert.equal!(0.frame_index(4, 5, false, 100), nil)
    assert.equal!(0.frame_index(4, 5, false, 5), 1)
    e = numeric_test_error { 0.frame_index(4, 0, true) }
    assert.true!(e.message.start_with?("* ERROR:\n"), e.message)
  end
end

def test_numeric_tick_time args, assert
  numeric_test_at_tick(100) do
    assert.true!(100.new?)
    assert.false!(99.new?)
    assert.equal!(90.elapsed_time, 10)
    assert.equal!(90.elapsed_time(95), 5)
    assert.equal!(90.elapsed_time_percent(20), 0.5)
    assert.true!(90.elapsed?(5))
    assert.false!(90.elapsed?(10))
    assert.equal!(70.ease(60, :quad), 0.25)
    assert.equal!(100.ease(0), 1.0)
  end
  assert.equal!(60.seconds, 3600)
end

def test_numeric_operator_guard args, assert
  [
    [5, :+, nil, nil],
    [5, :-, false, nil],
    [5, :*, nil, nil],
    [5, :/, nil, nil],
    [2.5, :+, nil, nil],
    [5, :+, 3, 8],
    [5, :/, 2, 2],
    [5.0, :/, 2, 2.5],
    [5, :<, nil, false],
    [5, :>=, false, false],
    [2.5, :>, nil, false],
    [3, :<, 5, true],
    [3, :>, 5, false],
  ].each do |left, op, right, expected|
    assert.equal!(left.send(op, right), expected, "#{left} #{op} #{right.inspect}")
  end
end

def test_numeric_operator_guard_errors args, assert
  e = numeric_test_error { 5.send(:+, "a") }
  assert.true!(e.message.start_with?("* ERROR:\nAttempted to invoke :+ on 5 with the right hand argument of:\n\na\n\nThe object above is not a Numeric.\n\n"), e.message)
  e = numeric_test_error { 5.send(:/, 0) }
  assert.true!(e.is_a?(ZeroDivisionError), e.class.to_s)
  # The kept comparisons are the interpreter's own and raise on nil.
  assert.true!(numeric_test_error { 5.gt(nil) }.is_a?(StandardError))
  assert.true!(5.gt(3))
  assert.true!(2.5.lte(2.5))
end

def test_numeric_guard_prepended_once args, assert
  Integer.prepend(Velk::NumericGuard)
  Float.prepend(Velk::NumericGuard)
  assert.equal!(Integer.ancestors.select { |m| m == Velk::NumericGuard }.length, 1)
  assert.equal!(Float.ancestors.select { |m| m == Velk::NumericGuard }.length, 1)
  assert.equal!(5.send(:+, nil), nil)
end

def test_numeric_integer_additions args, assert
  [
    [4.even?, true],
    [3.odd?, true],
    [-3.odd?, true],
    [3.nan?, false],
    [15.round(-1), 15],
    [-4.sign, -1],
    [0.sign, 0],
    [2.5.sign, 1],
    [1.pos?, true],
    [-1.neg?, true],
    [90.sin, 1.0],
    [1.to_sf, "1.00"],
    [3.14159.to_sf, "3.14"],
    [3.numbers, [0, 1, 2, 3]],
    [2.combinations(1), [[0, 0], [0, 1], [1, 0], [1, 1], [2, 0], [2, 1]]],
    [300.to_byte, 255],
    [-4.to_byte, 0],
    [7.cap(5), 5],
    [7.cap_min_max(0, 5), 5],
    [3.lesser(2), 2],
    [3.greater(2), 3],
    [9.mod_zero?(2, 3), true],
    [7.zmod?(2), false],
    [0.zero?, true],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
end

def test_float_replace_infinity args, assert
  [
    [(1.0 / 0), 100, 100],
    [(-1.0 / 0), 100, -100],
    [2.5, 100, 2.5],
    [(1.0 / 0), nil, (1.0 / 0)],
  ].each do |value, scalar, expected|
    assert.equal!(value.replace_infinity(scalar), expected, "#{value}.replace_infinity(#{scalar})")
  end
end

def test_numeric_deprecated args, assert
  e = numeric_test_error { 1.5.pos? }
  assert.true!(e.message.start_with?("* ERROR:\nNumeric#pos? has been deprecated."), e.message)
  e = numeric_test_error { 1.5.neg? }
  assert.true!(e.message.include?("1.negative?"), e.message)
  e = numeric_test_error { 1.perc_to_one(0, 10) }
  assert.true!(e.message.include?("start_time.ease(duration)"), e.message)
end

def test_numeric_iteration args, assert
  assert.equal!(3.map { 1 }, [1, 1, 1])
  assert.equal!(3.map_with_index { |i| i * 2 }, [0, 2, 4])
  assert.equal!(2.map_with_ys(2) { |x, y| [x, y] }, [[0, 0], [0, 1], [1, 0], [1, 1]])
  seen = []
  3.each_with_index { |i| seen << i }
  assert.equal!(seen, [0, 1, 2])
  [
    [:map, "Numeric#map"],
    [:map_with_index, "Numeric#map"],
    [:each, "Numeric#each"],
    [:times_with_index, "Numeric#times_with_index"],
  ].each do |m, name|
    e = numeric_test_error { 3.send(m) }
    assert.equal!(e.message, "* ERROR:\nA block is required for #{name}.\n\n")
  end
end

def test_numeric_randomize args, assert
  20.times do
    assert.true!([5, -5].include?(5.randomize(:sign)))
    r = 5.randomize(:ratio)
    assert.true!(r >= 0 && r <= 5)
    assert.true!((0...5).include?(5.randomize(:int)))
  end
end
