def easing_test_near? a, b
  (a - b).abs < 0.0001
end

def test_easing_ease args, assert
  half_way_up = lambda { |x, start_tick, duration| x / 2.0 }
  [
    [[0, 30, 60, :quad], 0.25],
    [[0, 30, 60, :flip], 0.5],
    [[0, 90, 60], 1],
    [[0, 30, 60, :flip, :quad], 0.25],
    [[0, 30, 60, [:flip, :quad]], 0.25],
    [[100, 30, 60], 0],
    [[100, 30, 60, :flip], 1],
    [[0, 90, 60, :flip], 0],
    [[0, 30, 60, half_way_up], 0.25],
    [[0, 15, 60, :cube], 0.015625],
    # A zero duration has no middle: before its start the first value,
    # from its start on finished.
    [[10, 9, 0], 0],
    [[10, 10, 0], 1],
    [[10, 10, 0, :flip], 0],
    [[10, 50, 0], 1],
  ].each do |arguments, expected|
    actual = Velk::Easing.ease(*arguments)
    assert.false!(actual.respond_to?(:nan?) && actual.nan?, "#{arguments} gave NaN")
    assert.true!(easing_test_near?(actual, expected), "#{arguments}: #{actual}")
  end
end

def test_easing_ease_spline args, assert
  spline = [[0, 0, 1, 1], [1, 1, 2, 2]]
  [
    [30, 1],
    [15, 0.5],
    [0, 0],
    [-10, 0],
    [60, 2],
    [90, 2],
    [59, Velk::Geometry.cubic_bezier(29.fdiv(30), 1, 1, 2, 2)],
  ].each do |tick, expected|
    actual = Velk::Easing.ease_spline(0, tick, 60, spline)
    assert.true!(easing_test_near?(actual, expected), "tick #{tick}: #{actual}")
  end
  assert.equal!(Velk::Easing.ease_spline(5, 5, 0, spline), 2)
  assert.equal!(Velk::Easing.ease_spline(100, 50, 60, [[7, 0, 0, 3]]), 7)
end

def test_easing_functions args, assert
  [
    [Velk::Easing.identity(0.3), 0.3],
    [Velk::Easing.flip(0.25), 0.75],
    [Velk::Easing.quad(0.5), 0.25],
    [Velk::Easing.cube(0.5), 0.125],
    [Velk::Easing.quart(0.5), 0.03125],
    [Velk::Easing.quint(0.5), 0.015625],
    [Velk::Easing.initial_value(:flip), 1],
    [Velk::Easing.final_value(:flip), 0],
    [Velk::Easing.initial_value, 0],
    [Velk::Easing.final_value(:quad), 1.0],
    [Velk::Easing.exec_definition(lambda { |x, s, d| x * 10 }, 0, 10, 0.5), 1],
  ].each_with_index do |(actual, expected), i|
    assert.true!(easing_test_near?(actual, expected), "case #{i}: #{actual}")
  end
  begin
    Velk::Easing.exec_definition(42, 0, 10, 0.5)
    assert.true!(false, "no error for an unknown definition")
  rescue => e
    assert.equal!(e.message, "* ERROR:\nI don't know how to execute easing function with definition 42.\n\n")
  end
  assert.true!(Easing.equal?(Velk::Easing))
end
