def array_test_error
  yield
  nil
rescue => e
  e
end

def test_array_helpers args, assert
  [
    [[1, 2].product, [[1, 1], [1, 2], [2, 1], [2, 2]]],
    [[1, 2].product([3]), [[1, 3], [2, 3]]],
    [[1, 2].product([3, 4]) { |x, y, last, other_last| [x + y, last, other_last] }, [4, 2, 4, 5, 2, 4, 5, 2, 4, 6, 2, 4]],
    [[[5, 6], [7]].map_2d { |y, x, v| [y, x, v] }, [[0, 0, 5], [0, 1, 6], [1, 0, 7]]],
    [[1, nil, false, 2].reject_nil, [1, false, 2]],
    [[1, nil, false, 2].reject_false, [1, 2]],
    [Array.reject_falsey([nil, 3]), [3]],
    [[1, 2, 3, 4, 5].to_a_pairs, [[1, 2], [3, 4], [5]]],
    [[[:a, 1], [:b, 2]].pairs_to_hash, { a: 1, b: 2 }],
    [[1, 2, 3].rest, [2, 3]],
    [[].rest, []],
    [[1, 2].include_any?(5, 2), true],
    [[1, 2].include_any?(5), false],
    [[:a, :b].map_with_index { |v, i| [v, i] }, [[:a, 0], [:b, 1]]],
    [[:a, :b].map_with_index(1) { |v, i| [v, i] }, [[:a, 1], [:b, 2]]],
    [[1] + (1..2), [1, 1, 2]],
    [[1] + [2], [1, 2]],
    [[].sample, nil],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
end

def test_array_sample_stays_inside args, assert
  values = [:a, :b, :c]
  50.times { assert.true!(values.include?(values.sample)) }
  assert.equal!([:only].sample, :only)
end

def test_array_add_rejects_non_enumerables args, assert
  e = array_test_error { [1] + 3 }
  assert.true!(e.is_a?(RuntimeError), e.class.to_s)
  assert.true!(e.message.start_with?("* ERROR:\n"), e.message)
  assert.true!(e.message.include?("doesn't look like an Array.\n\n3\n\nAttempted to invoke :+ against something that doesn't look like an Array"), e.message)
end

def test_array_any_intersect_rect args, assert
  rects = [{ x: 0, y: 0, w: 10, h: 10 }, { x: 50, y: 50, w: 10, h: 10 }]
  assert.true!(rects.any_intersect_rect?({ x: 55, y: 55, w: 2, h: 2 }))
  assert.false!(rects.any_intersect_rect?({ x: 20, y: 20, w: 2, h: 2 }))
  e = array_test_error { rects.any_intersects_rect?({}) }
  assert.true!(e.message.include?("~Array#any_intersects_rect?~ (with an \"s\") has been removed."), e.message)
end

# A long-lived Array or Hash cleared and refilled every tick must not keep
# the collector from freeing what it held. The heap's slot count shows the
# memory kept: count_objects collects first, so the live counts do not.
def test_array_clear_and_refill_lets_old_contents_go args, assert
  pool = []
  300.times do
    pool.clear
    1000.times { |j| pool << { x: j } }
  end
  table = {}
  300.times do
    table.clear
    1000.times { |j| table[j] = { y: j } }
  end
  slots = ObjectSpace.count_objects[:TOTAL]
  assert.true!(slots < 100_000, "the heap grew to #{slots} slots for 1,000 live Hashes")
end
