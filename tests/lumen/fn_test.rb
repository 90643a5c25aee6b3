def test_fn_arithmetic args, assert
  inf = 1.0 / 0
  [
    [:add, [1, nil, 2], 3],
    [:add, [], 0],
    [:add, [1, inf], nil],
    [:add, [1, [2, [3]]], 6],
    [:add, [1, false, 0.5], 1.5],
    [:add, [1, "2"], nil],
    [:sub, [5], -5],
    [:sub, [10, 3, 2], 5],
    [:sub, [], nil],
    [:sub, [nil, 10, nil, 4], 6],
    [:mul, [5, 0], 0],
    [:mul, [0], 0],
    [:mul, [], 1],
    [:mul, [2, 3, 4], 24],
    [:div, [8], 0.125],
    [:div, [0], nil],
    [:div, [8, 0], nil],
    [:div, [], 1],
    [:div, [7, 2], 3.5],
    [:div, [1, 2, 4], 0.125],
    [:div, [1, 0.0 / 0], nil],
    [:idiv, [7, 2], 3],
    [:idiv, [-7, 2], -3],
    [:idiv, [8], 0],
    [:idiv, [1], 1],
    [:idiv, [8, 0], nil],
    [:idiv, [100, 3, 2], 16],
  ].each do |m, arguments, expected|
    assert.equal!(Velk::Fn.send(m, *arguments), expected, "#{m}(#{arguments})")
  end
  [[:+, [1, 2], 3], [:-, [5, 1], 4], [:*, [2, 3], 6], [:/, [8], 0.125]].each do |m, arguments, expected|
    assert.equal!(Velk::Fn.send(m, *arguments), expected, "#{m}(#{arguments})")
  end
end

def test_fn_comparisons args, assert
  [
    [:lt, [3, 2, 1], 1],
    [:lt, [1, 2], nil],
    [:lt, [2, 2], nil],
    [:lt, [3, nil, 2], 2],
    [:lt, [], nil],
    [:lte, [3, 3, 1], 1],
    [:lte, [1, 2], nil],
    [:gt, [1, 2, 3], 3],
    [:gt, [1, 1], nil],
    [:gte, [1, 1, 2], 2],
    [:gte, [2, 1], nil],
    [:gte, [5], 5],
  ].each do |m, arguments, expected|
    assert.equal!(Velk::Fn.send(m, *arguments), expected, "#{m}(#{arguments})")
  end
  assert.equal!(Velk::Fn.send(:<, 3, 2), 2)
  assert.equal!(Velk::Fn.send(:>=, 2, 3), 3)
end

def test_fn_logic_and_equality args, assert
  [
    [Velk::Fn.and(1, 2, 3), 3],
    [Velk::Fn.and(1, nil, 3), nil],
    [Velk::Fn.and(1, false), nil],
    [Velk::Fn.and, true],
    [Velk::Fn.or(nil, false, 4, 5), 4],
    [Velk::Fn.or(nil, false), nil],
    [Velk::Fn.eq?(1, 1, 1), true],
    [Velk::Fn.eq?(1, 2), false],
    [Velk::Fn.eq?(nil, 2, 2), true],
    [Velk::Fn.eq?(1, nil), false],
    [Velk::Fn.eq?, true],
    [Velk::Fn.eq_any?(2, 1, 2), true],
    [Velk::Fn.eq_any?(3, 1, 2), false],
    [Velk::Fn.send(:==, 1, 1), true],
    [Velk::Fn.send(:==, 1, 2), false],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  # One argument is the class's own equality.
  assert.true!(Velk::Fn == Velk::Fn)
  assert.false!(Velk::Fn == 1)
  assert.false!(Velk::Fn == Velk::Easing)
  assert.true!(Velk::Fn != String)
end

def test_fn_array_helpers args, assert
  source = [1, 2]
  copy = Velk::Fn.acopy(source)
  assert.equal!(copy, [1, 2])
  assert.false!(copy.equal?(source))
  double = lambda { |x| x * 2 }
  [
    [Velk::Fn.acopy(nil), []],
    [Velk::Fn.aget([4, 5], 1), 5],
    [Velk::Fn.aget(nil, 1), nil],
    [Velk::Fn.aget([4, 5], nil), nil],
    [Velk::Fn.alength([4, 5]), 2],
    [Velk::Fn.alength(false), nil],
    [Velk::Fn.amap([1, 2], double), [2, 4]],
    [Velk::Fn.amap(nil, double), nil],
    [Velk::Fn.amap([1], nil), nil],
    [Velk::Fn.apply([2, 3], lambda { |a, b| a * b }), 6],
    [Velk::Fn.apply(nil, double), nil],
    [Velk::Fn.areduce([1, 2, 3], [], lambda { |e, acc| acc + [e] }), [1, 2, 3]],
    [Velk::Fn.areduce(["a", "b"], "", lambda { |e, acc| e + acc }), "ba"],
    [Velk::Fn.array_hash(:a, 1, :b, 2), { a: 1, b: 2 }],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
end

def test_fn_gsub args, assert
  [
    [["a-b", "a", "x", "b", "y"], "x-y"],
    [["a-b", "a", "x", "b"], "x-b"],
    [["a-b", ["a", "x"], ["b", "y"]], "x-y"],
    [["aaa", "a", "b"], "bbb"],
    [["a-b"], "a-b"],
  ].each do |arguments, expected|
    assert.equal!(Velk::Fn.gsub(*arguments), expected, "gsub(#{arguments})")
  end
end

def test_fn_pretty_format args, assert
  assert.equal!(Velk::Fn.pretty_format({ a: 1 }),
                "* Hash (self)\n  :PROPERTIES:\n  :path: self\n  :length: 1\n  :END:\n" \
                "** a\n   :PROPERTIES:\n   :path: self[:a]\n   :key: a\n   :value: 1\n   :END:\n")
  assert.equal!(Velk::Fn.pretty_format([:x, { b: 2 }]),
                "* Array (self)\n  :PROPERTIES:\n  :path: self\n  :length: 2\n  :END:\n" \
                "** [0]\n   :PROPERTIES:\n   :path: self[0]\n   :value: x\n   :END:\n" \
                "** [1]\n   :PROPERTIES:\n   :path: self[1]\n   :value: hash\n   :END:\n" \
                "** Hash (self[1])\n   :PROPERTIES:\n   :path: self[1]\n   :length: 1\n   :END:\n" \
                "*** b\n    :PROPERTIES:\n    :path: self[1][:b]\n    :key: b\n    :value: 2\n    :END:\n")
  assert.equal!(Velk::Fn.pretty_format(5), "* 5\n")
end

module Velk
  # A framework-style object whose serialize answers itself.
  class FnTestSelfSerializing
    def serialize
      self
    end

    def to_s
      "self-serializing"
    end
  end
end

def test_fn_pretty_format_ends_on_cycles args, assert
  hash = { a: 1 }
  hash[:me] = hash
  text = Velk::Fn.pretty_format(hash)
  assert.true!(text.include?(":value: {...}\n"), text)
  list = [1]
  list << list
  text = Velk::Fn.pretty_format(list)
  assert.true!(text.include?(":value: [...]\n"), text)
  assert.equal!(Velk::Fn.pretty_format(Velk::FnTestSelfSerializing.new), "* self-serializing\n")
  text = Velk::Fn.pretty_format({ o: Velk::FnTestSelfSerializing.new })
  assert.true!(text.include?(":value: self-serializing\n"), text)
end

# A strict entity is a container of type :entity whose entries are its
# properties, with the path self.<key>, inside a state too.
def test_fn_pretty_format_of_a_strict_entity args, assert
  enemy = args.state.new_entity_strict(:fn_pretty_enemy, { hp: 10 })
  text = Velk::Fn.pretty_format(enemy)
  assert.true!(text.start_with?("* Entity (self)\n  :PROPERTIES:\n  :path: self\n  :length: "), text)
  assert.true!(text.include?("** hp\n   :PROPERTIES:\n   :path: self.hp\n   :key: hp\n   :value: 10\n   :END:\n"), text)
  assert.true!(text.include?("** entity_name\n   :PROPERTIES:\n   :path: self.entity_name\n" \
                             "   :key: entity_name\n   :value: fn_pretty_enemy\n   :END:\n"), text)
  args.state.enemy = enemy
  text = Velk::Fn.pretty_format(args.state)
  assert.true!(text.include?("** enemy\n   :PROPERTIES:\n   :path: self.enemy\n   :key: enemy\n" \
                             "   :value: entity\n   :END:\n** Entity (self.enemy)\n"), text)
  assert.true!(text.include?("*** hp\n    :PROPERTIES:\n    :path: self.enemy.hp\n"), text)
  assert.equal!(Velk::Fn.pretty_print(args.state), nil)
end
