# Faults measured in the interpreter under every game (Debian's mruby 3.1,
# and the Hash and clear faults also in plain 3.3.0), each a table of
# cases. Any change of the interpreter (a new version, a new patch in
# interpreter/patches) must pass this file.

# Call source with `count` bare key pairs a1: 1 ... aN: N (or "a1" => 1 ...).
def __fault_pairs count, string_keys = false
  (1..count).map { |i| string_keys ? "\"a#{i}\" => #{i}" : "a#{i}: #{i}" }.join(", ")
end

# What source answers, or the exception it raised.
def __fault_eval source
  Kernel.eval(source)
rescue Exception => e
  e
end

# Literal calls with 14 to 40 pairs reach their callee whole: a Hash
# parameter, *args (as outputs.sprites.push with many keys), **kw, named
# keywords, merge! and a Hash literal all see every pair. Written out as source, since the
# fault was in how a literal call with many pairs is compiled and passed.
def test_interpreter_calls_with_many_key_pairs args, assert
  (14..40).each do |count|
    pairs = __fault_pairs(count)
    # A method takes at most 31 named keywords (a loud compile error past
    # that): 14 named ones, the rest through **rest.
    keywords = (1..14).map { |i| "a#{i}: 0" }.join(", ")
    sum = (1..count).sum
    [
      ["o = Object.new; def o.m(h) = h.size; o.m(#{pairs})", count],
      ["o = Object.new; def o.m(**kw) = kw.size; o.m(#{pairs})", count],
      ["o = Object.new; def o.m(#{keywords}, **rest) = #{(1..14).map { |i| "a#{i}" }.join(' + ')} + rest.values.sum; o.m(#{pairs})", sum],
      ["{}.merge!(#{__fault_pairs(count, true)}).size", count],
      ["o = Object.new; def o.m(*args) = args[0].size; o.m(#{pairs})", count],
      ["{ #{pairs} }.size", count],
    ].each do |source, expected|
      assert.equal!(__fault_eval(source), expected, "#{count} pairs: #{source[0, 60]}...")
    end
  end
end

# Keyword pairs given to a C method that takes any number of arguments
# arrive as one trailing Hash, as Ruby passes them to a method without
# keyword parameters (push and unshift dropped them). 14 and 15 arguments
# before the pairs take the path that packs them into one Array; the block
# must stay the block there. An empty **h adds nothing.
def test_interpreter_keywords_reach_c_methods_as_a_trailing_hash args, assert
  [0, 1, 14, 15].each do |positional|
    [1, 2, 20].each do |count|
      front = (1..positional).to_a
      given = front.map { |i| "#{i}, " }.join + __fault_pairs(count)
      pairs = {}
      (1..count).each { |i| pairs[:"a#{i}"] = i }
      [
        ["[].push(#{given})", front + [pairs]],
        ["[:z].unshift(#{given})", front + [pairs, :z]],
        ["[:z].insert(1, #{given})", [:z] + front + [pairs]],
        ["[].send(:push, #{given})", front + [pairs]],
        ["Object.new.instance_exec(#{given}) { |*a| a }", front + [pairs]],
      ].each do |source, expected|
        assert.equal!(__fault_eval(source), expected, "#{positional} arguments, #{count} pairs: #{source[0, 60]}...")
      end
    end
  end
  empty = {}
  assert.equal!([].push(**empty), [], "push(**{})")
  assert.equal!([0].push(1, **empty), [0, 1], "push(1, **{})")
end

# remove_method and undef_method take effect after the method was called
# (the method cache must forget it), on singleton classes and on classes.
# (The framework's method_missing raises its own error for a plain Object.)
def test_interpreter_removed_methods_stop_answering args, assert
  [
    -> { o = Object.new; def o.foo = 1; o.foo; o.singleton_class.send(:remove_method, :foo); o },
    -> { o = Object.new; def o.foo = 1; o.foo; o.singleton_class.send(:undef_method, :foo); o },
    -> { c = Class.new { def foo = 1 }; o = c.new; o.foo; c.send(:remove_method, :foo); o },
    -> { o = Object.new; o.define_singleton_method(:foo) { 1 }; o.foo; o.singleton_class.send(:remove_method, :foo); o },
  ].each_with_index do |make, i|
    o = make.call
    answer = begin
               o.foo
             rescue StandardError
               :gone
             end
    assert.equal!(answer, :gone, "case #{i}")
    assert.false!(o.respond_to?(:foo), "case #{i}: respond_to?")
  end
end

# The smallest Integer equals itself, however it was made.
def test_interpreter_smallest_integer_equals_itself args, assert
  a = -9223372036854775808
  b = (-2)**63
  c = -9223372036854775807 - 1
  [[a, b], [a, c], [b, c], [a, a]].each_with_index do |(x, y), i|
    assert.true!(x == y, "case #{i}: ==")
    assert.true!(x.eql?(y), "case #{i}: eql?")
    assert.true!([x].include?(y), "case #{i}: include?")
    assert.equal!({ x => 1 }[y], 1, "case #{i}: Hash key")
  end
end

# A Hash past its small form (17 entries and more) after deletions keeps one
# entry per key: its answers match a plain list of pairs kept beside it.
def __fault_key kind, i
  case kind
  when :integer then i
  when :symbol then :"k#{i}"
  when :string then "k#{i}"
  end
end

def __fault_delete hash, model, how, doomed
  case how
  when :delete then doomed.each { |k| hash.delete(k) }
  when :delete_if then hash.delete_if { |k, _| doomed.include?(k) }
  when :reject! then hash.reject! { |k, _| doomed.include?(k) }
  when :shift then doomed.size.times { hash.shift }
  end
  model.reject! { |k, _| doomed.include?(k) }
end

def __fault_hash_agrees hash, model, label, assert
  assert.equal!(hash.size, model.size, "#{label}: size")
  assert.equal!(hash.to_a, model, "#{label}: entries")
  assert.equal!(hash.keys, model.map(&:first), "#{label}: keys")
  assert.equal!(hash.keys.uniq.size, hash.size, "#{label}: unique keys")
  seen = 0
  hash.each { |k, v| seen += 1 if v == model.assoc(k)[1] }
  assert.equal!(seen, model.size, "#{label}: iteration")
  assert.true!(model.all? { |k, v| hash[k] == v && hash.key?(k) }, "#{label}: lookups")
end

def test_interpreter_hash_keeps_one_entry_per_key_after_deletes args, assert
  [17, 18, 33, 64, 200].each do |size|
    [:integer, :symbol, :string].each do |kind|
      [:delete, :delete_if, :reject!, :shift].each do |how|
        label = "#{size} #{kind} keys, #{how}"
        hash = {}
        model = []
        size.times { |i| hash[__fault_key(kind, i)] = i; model << [__fault_key(kind, i), i] }
        # The first, every third and the last key: shift takes the oldest.
        doomed = how == :shift ? model.first(size / 3).map(&:first) :
                                 model.select.with_index { |_, i| i % 3 == 0 || i == size - 1 }.map(&:first)
        __fault_delete(hash, model, how, doomed)
        (size...size + size / 2).each { |i| hash[__fault_key(kind, i)] = -i; model << [__fault_key(kind, i), -i] }
        model.each_with_index { |pair, i| hash[pair[0]] = i * 10; pair[1] = i * 10 }
        __fault_hash_agrees(hash, model, label, assert)
        k, v = model[model.size / 2]
        assert.equal!(hash.delete(k), v, "#{label}: delete answers the value")
        model.delete_at(model.size / 2)
        assert.false!(hash.key?(k), "#{label}: deleted key gone")
        hash.rehash
        __fault_hash_agrees(hash, model, "#{label}, rehash", assert)
      end
    end
  end
end

# The measured case, as args.audio met it.
def test_interpreter_hash_overwrite_after_delete_and_insert args, assert
  h = {}
  17.times { |i| h[i] = i }
  h.delete(0)
  h[:new] = 1
  h[10] = -1
  assert.equal!(h.keys.count(10), 1)
  assert.equal!(h.size, 17)
  assert.equal!(h[10], -1)
end

# Clearing and refilling a long-lived Array or Hash lets the collector free
# what it held. count_objects collects fully first and the interpreter frees
# empty heap pages, so one Hash in 200 stays alive: the pages the heap grew
# to then stay, and their count shows how far it grew.
def test_interpreter_clear_and_refill_frees_the_old_contents args, assert
  [
    ->(keep) { pool = []; 400.times { pool.clear; 2000.times { |j| h = { x: j }; keep << h if j % 200 == 0; pool << h } } },
    ->(keep) { table = {}; 400.times { table.clear; 2000.times { |j| h = { y: j }; keep << h if j % 200 == 0; table[j] = h } } },
  ].each_with_index do |refill, i|
    keep = []
    refill.call(keep)
    slots = ObjectSpace.count_objects[:TOTAL]
    assert.true!(slots < 200_000, "case #{i}: the heap grew to #{slots} slots for 2,000 live Hashes")
  end
end

# Floats as text. A float is kept with its lowest bits cut, so the literal
# 8.1 is kept as 8.0999999999999943: to_s (inspect, interpolation) shows
# the shortest decimal kept as the same float, not "8.09999999999999", and
# format rounds the kept value exactly and pads signed numbers and numbers
# beginning with 9 with zeros whole.
def test_interpreter_floats_print_their_shortest_decimals args, assert
  [10, 100].each do |scale|
    (1..2000).each do |k|
      whole, part = k.divmod(scale)
      digits = if scale == 10 || part % 10 == 0 then (scale == 10 ? part : part / 10).to_s
               elsif part < 10 then "0#{part}"
               else part.to_s
               end
      assert.equal!((k / scale.to_f).to_s, "#{whole}.#{digits}", "#{k} / #{scale}")
    end
  end
  [
    [8.1.to_s, "8.1"], [9.1.inspect, "9.1"], ["#{-8.03}", "-8.03"], [[64.01, 0.1].inspect, "[64.01, 0.1]"],
    [9.09999.round(1).to_s, "9.1"], [-0.0.to_s, "-0.0"], [100.0.to_s, "100.0"], [1e20.to_s, "1.0e+20"],
    [1.5e-7.to_s, "1.5e-07"], [123456789012345.6.to_s, "123456789012346.0"], [(1.0 / 3).to_s, "0.333333333333333"],
    [format("%.2f", 8.14), "8.14"], [format("%.1f", 0.25), "0.2"], [format("%.3e", 9.25), "9.250e+00"],
    [format("%g", 9.1), "9.1"], [format("%+.1f", 9.25), "+9.2"], [format("%#.0f", 9.0), "9."],
    [format("%.17g", 0.5), "0.5"], [format("%.1f", -1.0 / 0), "-Inf"], [format("%f", 0.0 / 0), "NaN"],
    [format("%08.2f", -8.1), "-0008.10"], [format("%+08.2f", 8.1), "+0008.10"], [format("% 08.2f", 8.1), " 0008.10"],
    [format("%08.2f", 9.1), "00009.10"], [format("%+08.2f", 9.1), "+0009.10"], [format("%05.1f", 9.5), "009.5"],
    [format("%-08.2f|", -8.1), "-8.10   |"], [format("%08.2f", 12.5), "00012.50"], [format("%8.2f", -8.1), "   -8.10"],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end
