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

# Floats as text: to_s (inspect, interpolation) shows 15 significant digits
# rounded from the exact value ("8.1", not "8.09999999999999"), or 16 or 17
# where 15 would read back as another float, and format rounds exactly and
# pads signed numbers and numbers beginning with 9 with zeros whole.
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
    [1.5e-7.to_s, "1.5e-07"], [123456789012345.6.to_s, "123456789012345.6"], [(1.0 / 3).to_s, "0.3333333333333333"],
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

# Floats keep all their bits: one operation gives the double Ruby gives.
# Kept in one word beside their type they lost the two lowest bits, and
# (0.1 * 10).to_i was 0.
def test_interpreter_floats_keep_every_bit args, assert
  [
    [(0.1 * 10).to_i, 1], [(60 * (1.0 / 60)).to_i, 1], [(0.7 * 10).to_i, 7], [2.5 * 0.4 == 1.0, true],
    [1.05.round(1), 1.1], [(1.0 / 3) * 3 == 1.0, true], [(0.1 + 0.2) - 0.3, 5.551115123125783e-17],
    [1.0 + 2.0**-52 > 1.0, true], [2.0**-1074 > 0, true], [[0.1 + 0.2].pack("E").unpack("C*"), [52, 51, 51, 51, 51, 51, 211, 63]],
    [{ 0.1 + 0.2 => 1 }[0.30000000000000004], 1], [3.3.floor(1), 3.3], [8.1.floor(1), 8.1], [(-3.3).ceil(1), -3.3],
    [3.3.truncate(1), 3.3], [1.15.round(1), 1.2],
    [(1..999).count { |k| ((k / 10.0) * 10).to_i != k }, 0],
    [(0.1 + 0.2).to_s, "0.30000000000000004"], [(1..1000).count { |k| x = k * 0.1 + 0.2; x.to_s.to_f != x }, 0],
    [(1..1000).count { |k| x = k / 7.0; x.inspect.to_f != x || "#{x}".to_f != x }, 0],
    [$velk.deserialize_state($velk.serialize_state({ x: 0.1 + 0.2, y: 1.0 / 3 })), { x: 0.1 + 0.2, y: 1.0 / 3 }],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# Decimal text reads as the nearest double, as the C library's strtod reads
# it (parse_json reads numbers with it): String#to_f, Float() and literals.
def test_interpreter_decimal_text_reads_to_the_nearest_double args, assert
  random = Random.new(35)
  texts = Array.new(2000) do
    "#{random.rand(9) + 1}.#{random.rand(10**16).to_s.rjust(16, "0")}e#{random.rand(41) - 20}"
  end
  parsed = $velk.parse_json("[#{texts.join(',')}]")
  texts.each_with_index do |text, i|
    assert.true!(text.to_f == parsed[i], "#{text}.to_f")
    assert.true!(Float(text) == parsed[i], "Float(#{text})")
  end
  [
    [1.7142857142857142 == 12.0 / 7, true], ["1.7142857142857142".to_f == 12.0 / 7, true],
    [Float("1.7142857142857142") == 12.0 / 7, true], [-0.1 == -1.0 / 10, true], ["4.9e-324".to_f > 0, true],
    ["1_000.5".to_f, 1000.5], ["  12.5abc".to_f, 12.5], [".5".to_f, 0.5], ["1e".to_f, 1.0], ["_1".to_f, 0.0],
    ["0x1A".to_f, 0.0], [Float("0x1A"), 26.0], ["1e400".to_f, Float::INFINITY], ["-0.0".to_f.to_s, "-0.0"],
    [Float(" 1.5 "), 1.5], [123456789.123456789, 123456789.12345679],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# format's '+' and ' ' flags give every base its sign, as in Ruby.
def test_interpreter_format_signs_every_base args, assert
  [
    ["%+x", 255, "+ff"], ["%+x", -255, "-ff"], ["% x", 255, " ff"], ["% x", -255, "-ff"], ["%+#x", 255, "+0xff"],
    ["%+#o", 8, "+010"], ["%+o", -8, "-10"], ["%+b", -5, "-101"], ["%+08x", 255, "+00000ff"], ["%-+6x", 255, "+ff   "],
    ["%+.4x", 255, "+00ff"], ["%+X", -255, "-FF"], ["%+x", 0, "+0"], ["% #X", -255, "-0XFF"], ["%+B", 5, "+101"],
    ["%x", -255, "..f01"], ["%+d", 255, "+255"],
  ].each do |fmt, value, expected|
    assert.equal!(format(fmt, value), expected, "format(#{fmt.inspect}, #{value})")
  end
end

# Division, rounding to digits and comparison answer as Ruby's do.
def test_interpreter_numbers_answer_as_ruby args, assert
  nan = 0.0 / 0
  error = ->(&blk) { begin; blk.call; rescue Exception => e; e.class; end }
  [
    [7.divmod(2.0), [3, 1.0]], [(-7).divmod(2.0), [-4, 1.0]], [7.divmod(-2.0), [-4, -1.0]], [-7.divmod(2.5), [-3, 0.5]],
    [10.0.div(2.5), 4], [10.div(2.5), 4], [7.0.div(0.25), 28], [7.0.div(-0.25), -28], [(-7.5).div(2), -4],
    [error.call { 7.0.div(0) }, ZeroDivisionError], [error.call { 7.div(0.0) }, ZeroDivisionError],
    [error.call { nan.div(2) }, FloatDomainError], [error.call { 0 % 0 }, ZeroDivisionError], [0 % 2.5, 0.0],
    [0.29.floor(2), 0.29], [1.005.round(2), 1.01], [2.675.round(2), 2.68], [12.34.round(1), 12.3],
    [1.0e-20.floor(2), 0.0], [-1.0e-20.floor(2), -0.01], [1.0e-20.round(2), 0.0], [123.456.round(20), 123.456],
    [1.23456789012345e+300.floor(3), 1.23456789012345e+300], [12345.678.floor(-2), 12300], [12345.678.ceil(-2), 12400],
    [9007199254740993 <=> 9007199254740992, 1], [9007199254740993 <=> 9007199254740992.0, 1],
    [9007199254740992.0 <=> 9007199254740993, -1], [1 <=> 1.5, -1], [[2**62, 2**62 - 1].sort, [2**62 - 1, 2**62]],
    [[3, 2**62, 2**62 - 1, 1].max, 2**62], [(2**62).dup, 2**62], [9223372036854775807.clone, 9223372036854775807],
    [nan == nan, false], [(nan <=> nan).inspect, "nil"], [(1 <=> nan).inspect, "nil"], [nan <= nan, false],
    [nan < 1.0, false], [error.call { [nan, 1.0].sort }, ArgumentError],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# object_id keeps values of different kinds apart (a value kept in two
# words once got its payload XOR its type as id: 5 and true shared one).
def test_interpreter_object_ids_by_kind args, assert
  values = [0, 1, 2, 3, 4, 5, 6, -1, 2**62, 9223372036854775807, 0.0, 1.0, 5.0, -0.5, true, false, nil, :a, :b, :entity_id, :hp, "5", [5], {}]
  ids = values.map(&:object_id)
  assert.equal!(ids.uniq.size, values.size, "#{values.zip(ids).group_by { |_, id| id }.select { |_, v| v.size > 1 }.values}")
  assert.equal!([5.object_id == 5.object_id, true.object_id == true.object_id, :a.object_id == :a.object_id,
                 2.5.object_id == 2.5.object_id, nil.object_id == nil.object_id], [true] * 5)
end
