# What a game can see of an array the output collections marked: the same
# answers whichever path marked it (the native push gives every array of a
# kind one shared chain; the Ruby reference path extends each array). The
# test runs on both paths.

module MarkedArrayTestExtra
  def extra
    :extra
  end
end

MARKED_ARRAY_KINDS = {
  solids: [:solid, Velk::Primitive::ConversionCapabilities::SOLID_CHAIN, [1, 2, 3, 4, 255, 0, 0]],
  sprites: [:sprite, Velk::Primitive::ConversionCapabilities::SPRITE_CHAIN, [1, 2, 3, 4, "sprites/a.png"]],
  labels: [:label, Velk::Primitive::ConversionCapabilities::LABEL_CHAIN, [1, 2, "text"]],
  lines: [:line, Velk::Primitive::ConversionCapabilities::LINE_CHAIN, [1, 2, 3, 4]],
  borders: [:border, Velk::Primitive::ConversionCapabilities::BORDER_CHAIN, [1, 2, 3, 4]]
}

def marked_array_pushed collection, values
  outputs = Velk::Outputs.new(width: 1280, height: 720)
  array = values.dup
  outputs.send(collection) << array
  array
end

def marked_array_error
  yield
  nil
rescue Exception => e
  e.class
end

def test_marked_arrays_answer_as_extended_arrays args, assert
  MARKED_ARRAY_KINDS.each do |collection, (marker, chain, values)|
    pushed = marked_array_pushed(collection, values)
    extended = values.dup.extend(*chain)
    name = collection.to_s
    assert.equal!(pushed.primitive_marker, marker, name)
    assert.equal!(pushed.class, Array, name)
    assert.true!(pushed.instance_of?(Array), name)
    chain.each { |m| assert.true!(pushed.is_a?(m) && pushed.kind_of?(m), "#{name} is a #{m}") }
    assert.true!(pushed.is_a?(Velk::Primitive::Determined), name)
    assert.equal!(pushed.singleton_class.ancestors[1..-1], extended.singleton_class.ancestors[1..-1], name)
    assert.equal!(pushed.singleton_methods.sort, extended.singleton_methods.sort, name)
    assert.equal!(pushed.singleton_methods(false), [], name)
    assert.equal!(pushed.methods.sort, extended.methods.sort, name)
    assert.equal!(pushed, values, name)
    assert.equal!(pushed.inspect, values.inspect, name)
    assert.equal!(pushed.hash, values.hash, name)
    assert.equal!(pushed.x, extended.x, name)
    assert.equal!(pushed.clone.primitive_marker, marker, "#{name}: a clone keeps the mark")
    assert.equal!(pushed.dup.is_a?(Velk::Primitive::Common), false, "#{name}: a copy by dup is plain")
  end
end

# Whatever one marked array is given afterwards stays its own.
def test_a_later_change_to_one_marked_array_stays_its_own args, assert
  first = marked_array_pushed(:solids, [1, 2, 3, 4])
  second = marked_array_pushed(:solids, [5, 6, 7, 8])
  first.extend(MarkedArrayTestExtra)
  def first.x
    99
  end
  assert.equal!(first.extra, :extra)
  assert.equal!(first.x, 99)
  assert.equal!(first.singleton_methods(false), [:x])
  assert.true!(first.singleton_class.ancestors.include?(MarkedArrayTestExtra))
  assert.false!(second.is_a?(MarkedArrayTestExtra), "the other array is not extended")
  assert.false!(second.respond_to?(:extra))
  assert.equal!(second.x, 5)
  assert.equal!(second.singleton_methods(false), [])
  third = marked_array_pushed(:solids, [9, 10, 11, 12])
  assert.false!(third.respond_to?(:extra), "an array marked later is not extended either")
  first.sprite
  assert.equal!(first.primitive_marker, :sprite, "marked again as another kind")
  assert.equal!(second.primitive_marker, :solid)
end

def test_a_frozen_marked_array_refuses_changes args, assert
  array = marked_array_pushed(:solids, [1, 2, 3, 4])
  array.freeze
  assert.equal!(marked_array_error { array.extend(MarkedArrayTestExtra) }, FrozenError)
  assert.equal!(marked_array_error { array.define_singleton_method(:y) { 0 } }, FrozenError)
  assert.true!(array.singleton_class.frozen?)
  assert.equal!(array.primitive_marker, :solid)
end

# Marked arrays are drawn the same whichever path marked them, and many of
# them come and go without changing what any other one answers.
def test_many_marked_arrays_come_and_go args, assert
  kept = marked_array_pushed(:solids, [1, 2, 3, 4])
  300.times { |i| marked_array_pushed(:solids, [i, i, 1, 1]) }
  GC.start
  assert.equal!(kept.primitive_marker, :solid)
  assert.equal!(kept.w, 3)
  assert.equal!(marked_array_pushed(:solids, [4, 3, 2, 1]).h, 1)
end

# Collections run in incremental steps: a generational major collection
# stops the game for longer than a frame once thousands of objects live.
def test_the_collector_runs_incrementally args, assert
  assert.false!(GC.generational_mode)
end
