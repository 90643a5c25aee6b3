def nil_test_error
  yield
  nil
rescue => e
  e
end

# Collects what the armed coercion logs, leaving the logger untouched.
def nil_test_capturing_log
  lines = []
  NilClass.send(:define_method, :log) { |*texts| lines.concat(texts); nil }
  yield lines
ensure
  NilClass.send(:remove_method, :log)
end

def test_nil_arithmetic args, assert
  [nil, false].each do |value|
    [
      [:+, 5, 5],
      [:-, 5, -5],
      [:*, 5, 0],
      [:/, 5, 0],
      [:+, [1], [1]],
      [:-, [1], []],
      [:+, "a", "a"],
      [:+, nil, nil],
      [:-, false, nil],
      [:*, nil, nil],
      [:/, false, nil],
      [:>, 3, nil],
      [:>=, 3, nil],
      [:<, 3, nil],
      [:<=, 3, nil],
    ].each do |op, other, expected|
      assert.equal!(value.send(op, other), expected, "#{value.inspect} #{op} #{other.inspect}")
    end
    [[:+, :a], [:-, "a"], [:*, "a"], [:/, [1]]].each do |op, other|
      e = nil_test_error { value.send(op, other) }
      assert.true!(e.message.start_with?("* ERROR:\n:#{op} not handled for NilClassFalseClass and "), e.message)
    end
    # The other operand's class is written as the framework writes classes.
    e = nil_test_error { value + :a }
    assert.equal!(e.message, "* ERROR:\n:+ not handled for NilClassFalseClass and (class Symbol).\n\n")
    assert.equal!(value.frame_index(1, 2, true), nil)
    assert.equal!(value.serialize, nil)
    assert.equal!(value.merge(a: 1), nil)
  end
  assert.true!(nil.feels_like_an_array?(:map))
  assert.false!(nil.feels_like_an_array?(:each))
  assert.true!(false.is_a?(ValueType))
  assert.true!(true.is_a?(ValueType))
end

def test_nil_ordering args, assert
  [
    [nil <=> nil, 0],
    [false <=> false, 0],
    [nil <=> false, nil],
    [nil <=> 1, nil],
    [[nil, nil].sort, [nil, nil]],
    [[nil, nil].max, nil],
    [[false, false].min, false],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
end

def test_nil_coercion_warns_then_raises args, assert
  thrash = {}
  hash = { hp: nil }
  nil_test_capturing_log do |lines|
    nil.assign_method_missing(hash, :hp, thrash)
    # Sorting over nils never reaches the armed method_missing.
    assert.equal!([nil, nil].sort, [nil, nil])
    assert.equal!(thrash, {})
    5.times do |i|
      assert.equal!(nil > 0, nil)
      assert.equal!(lines.length, i >= 2 ? 1 : 0, "after call #{i + 1}")
    end
    assert.true!(lines[0].start_with?("* WARNING: Method invocation on a nil value detected.\nThe method > was invoked on hp within args.state, but hp has a\n"), lines[0])
    e = nil_test_error { nil > 0 }
    assert.true!(e.is_a?(RuntimeError))
    assert.true!(e.message.start_with?("* ERROR:\nThe method > was invoked on hp within args.state, but hp has\na value of nil. The temporary coersion of this nil value, has reached it's\ninvocation limit.\n"), e.message)
    assert.true!(e.message.include?("member: [>]\nattribute: [hp].\n"), e.message)
  end
  assert.equal!(thrash[:>], 6)
  # The limit disarmed the coercion: calls are no longer counted.
  nil > 0
  assert.equal!(thrash[:>], 6)
  assert.true!(nil_test_error { nil.no_such_method_here }.is_a?(StandardError))
ensure
  nil.unassign_method_missing
end

def test_nil_coercion_never_counts_indexing args, assert
  thrash = {}
  nil.assign_method_missing({}, :grid, thrash)
  10.times { nil.__check_thrash__!(:[]) }
  10.times { nil.__check_thrash__!(:[]=) }
  assert.equal!(thrash[:[]], 0)
  assert.equal!(thrash[:[]=], 0)
ensure
  nil.unassign_method_missing
end

def test_nil_coercion_stores_values args, assert
  hash = {}
  thrash = {}
  nil.assign_method_missing(hash, :list, thrash)
  assert.equal!(nil << 1, [1])
  assert.equal!(hash[:list], [1])

  nil.assign_method_missing(hash, :items, thrash)
  assert.equal!(nil.map, [])
  assert.equal!(nil.flat_map, [])
  assert.false!(hash.key?(:items))

  nil.assign_method_missing(hash, :score, thrash)
  nil.score = 10
  assert.equal!(hash[:score], 10)

  false.assign_method_missing(hash, :flag, thrash)
  false.flag = true
  assert.equal!(hash[:flag], true)

  nil.assign_method_missing(hash, :two, thrash)
  e = nil_test_error { nil.some_call(1, 2) }
  assert.true!(e.message.start_with?("* ERROR:\nUndefined method for "), e.message)
  assert.true!(e.message.include?("Method: some_call.\n"), e.message)
ensure
  nil.unassign_method_missing
  false.unassign_method_missing
end

def test_nil_disable_coersion args, assert
  methods = NilClassFalseClass.instance_methods(false)
  saved = $disable_nil_coersion
  begin
    # Armed on purpose: disabling must disarm before removing the methods.
    nil.assign_method_missing({}, :hp, {})
    false.assign_method_missing({}, :alive, {})
    assert.nil!($velk.disable_nil_coersion!)
    assert.true!($disable_nil_coersion)
    e = nil_test_error { nil + 5 }
    assert.true!(e.is_a?(StandardError), e.class.to_s)
    e = nil_test_error { false > 3 }
    assert.true!(e.is_a?(StandardError), e.class.to_s)
    assert.false!(nil.respond_to?(:serialize))
    assert.equal!([nil, nil].sort, [nil, nil])
    assert.nil!($velk.disable_nil_coersion!)
  ensure
    # Put the coercion back for the rest of the run.
    [NilClass, FalseClass].each do |klass|
      methods.each { |m| klass.send(:remove_method, m) rescue nil }
    end
    $disable_nil_coersion = saved
  end
  assert.equal!(nil + 5, 5)
  assert.equal!(nil.__check_thrash__!(:+), nil)
end
