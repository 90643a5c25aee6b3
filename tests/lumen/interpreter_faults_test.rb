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

# Floats as text: to_s (inspect, interpolation) shows the fewest significant
# digits that read back as the same float, rounded from the exact value
# ("8.1", not "8.09999999999999"), and format rounds exactly and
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

# A bare `super` in a method with named keyword parameters hands each of them
# on with its current value, after the **rest pairs, as Ruby does (it handed
# none on: the parent's defaults won, and a required one was "missing").
class FaultSuperBase
  attr_reader :x, :y

  def initialize(x:, y: 0)
    @x = x
    @y = y
  end

  def call(p, q: 1) = [p, q]
  def both(a, b = 1, q: 1, **rest) = [a, b, q, rest]
  def pairs(**kw) = kw
  def give(q: 1) = yield(q)
end

class FaultSuperChild < FaultSuperBase
  def initialize(x: 1, y: 5)
    super
  end

  def call(p, q: 2)
    q += 1 if p == 0
    super
  end

  def both(a, b = 2, q: 2, **rest)
    return [1].map { q = 8; super }.first if a == 0
    return super(a) if a == 1
    super
  end

  def pairs(a: 1, **kw)
    kw[:a] = 9
    kw[:c] = 3
    super
  end

  def give(q: 2)
    super
  end
end

def test_interpreter_bare_super_hands_on_keyword_parameters args, assert
  child = FaultSuperChild.new
  [
    [child.call(5), [5, 2]],
    [child.call(5, q: 7), [5, 7]],
    [child.call(0), [0, 3]],
    [[child.x, child.y], [1, 5]],
    [[FaultSuperChild.new(y: 9).x, FaultSuperChild.new(y: 9).y], [1, 9]],
    [child.both(5), [5, 2, 2, {}]],
    [child.both(5, 6, q: 3, z: 4), [5, 6, 3, { z: 4 }]],
    [child.both(0, z: 1), [0, 2, 8, { z: 1 }]],
    [child.both(1, q: 9), [1, 1, 1, {}]],
    [child.pairs(b: 2), { b: 2, a: 1, c: 3 }],
    [child.give { |v| v * 10 }, 20],
    [child.give(q: 4) { |v| v * 10 }, 40],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# Keyword pairs given to an index assignment are the index (they became the
# value too), and count as an argument for a C method that takes one.
def test_interpreter_keyword_pairs_in_index_assignment_and_single_arguments args, assert
  [
    ["h = {}; h[x: 1] = 2; h", { { x: 1 } => 2 }],
    ["h = {}; (h[x: 1] = 5)", 5],
    ["o = Object.new; def o.[]=(*a); @got = a; end; o[1, x: 1] = 2; o.instance_variable_get(:@got)", [1, { x: 1 }, 2]],
    ["o = Object.new; def o.[]=(*a); @got = a; end; o[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, x: 1] = 2; " \
     "o.instance_variable_get(:@got)", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, { x: 1 }, 2]],
    ["Math.sqrt(4, k: 1).class", ArgumentError],
    ["1.+(2, k: 1).class", ArgumentError],
    ["[1].include?(1, k: 1).class", ArgumentError],
    ["[{ x: 1 }].include?(x: 1)", true],
    ["Math.sqrt(4)", 2.0],
  ].each do |source, expected|
    got = __fault_eval(source)
    got = got.class if expected.is_a?(Class) && got.is_a?(Exception)
    assert.equal!(got, expected, source)
  end
end

# Character sets and successors of Strings.
def test_interpreter_string_ranges_tr_s_and_succ args, assert
  [
    ["Player_9z!".delete("^a-zA-Z0-9"), "Player9z"], ["xyz".count("a-z"), 3], ["a-z".count("a-z"), 2],
    ["hello world".delete("l-o"), "he wrd"], ["zzaazz".squeeze("a-z"), "zaz"],
    ["aa bb  cc".tr_s(" ", "_"), "aa_bb_cc"], ["aabbaa".tr_s("ab", "xy"), "xyx"], ["hello".tr_s("el", "*"), "h*o"],
    ["hello".tr_s("l", "r"), "hero"], ["hello".tr("a-y", "b-z"), "ifmmp"], ["hello".tr("^l", "*"), "**ll*"],
    ["1.9".succ, "2.0"], ["1.9.9".succ, "2.0.0"], ["v1.0.9".succ, "v1.1.0"], ["a.9".succ, "a.10"], ["Az-9".succ, "Az-10"],
    ["az".succ, "ba"], ["zz".succ, "aaa"], ["Zz".succ, "AAa"], ["a9".succ, "b0"], ["-9".succ, "-10"], ["***".succ, "**+"],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}: #{expected}")
  end
  # A range that runs backwards is refused (it gave "z{|" and the like).
  ['"abc".tr("a-c", "z-a")', '"abc".delete("c-a")', '"abc".count("c-a")', '"abc".squeeze("c-a")'].each do |source|
    got = __fault_eval(source)
    assert.equal!(got.class, ArgumentError, source)
    assert.true!(got.message.start_with?("invalid range"), "#{source}: #{got.message}")
  end
end

class FaultMissing
  def method_missing(name, *args, &block) = [name, args]
  def respond_to_missing?(*) = true
end

# The framework's macros: attr_sprite's accessors come from an included
# module, attr_velk's args too.
class FaultAttrSpriteThing
  attr_sprite
end

class FaultAttrVelkThing
  attr_velk
end

class FaultMissingKeywords
  def method_missing(name, *args, **kw, &block) = [name, args, kw]
  def respond_to_missing?(*) = true
end

class FaultTwoValues
  include Enumerable

  def each
    yield 1, 2
    yield 3, 4
    yield 1, 2
  end
end

FaultPoint = Struct.new(:x, :y)

# Arguments and blocks that went missing: keyword pairs to method_missing,
# the block of to_h, a Hash's default through transform_keys!, what flat_map
# flattens, |a,| and the second value an each gives.
def test_interpreter_keywords_blocks_and_values_reach_their_callee args, assert
  many = (1..20).to_a
  with_default = Hash.new(5)
  with_default[:a] = 1
  with_default.transform_keys!(&:to_s)
  with_proc = Hash.new { |_, k| "#{k}!" }
  with_proc.transform_keys!(&:to_s)
  point = FaultPoint.new(1, 2)
  [
    [FaultMissing.new.foo(k: 1), [:foo, [{ k: 1 }]]],
    [FaultMissing.new.foo(1, k: 1), [:foo, [1, { k: 1 }]]],
    [FaultMissing.new.foo(*many, k: 1), [:foo, many + [{ k: 1 }]]],
    [FaultMissing.new.send(:foo, k: 1), [:foo, [{ k: 1 }]]],
    [FaultMissingKeywords.new.foo(k: 1), [:foo, [], { k: 1 }]],
    [FaultMissingKeywords.new.foo(*many, k: 1), [:foo, many, { k: 1 }]],
    [{ a: 1 }.to_h { |k, v| [v, k] }, { 1 => :a }],
    [{ a: 1 }.to_h, { a: 1 }],
    [point.to_h { |k, v| [v, k] }, { 1 => :x, 2 => :y }],
    [point.to_h, { x: 1, y: 2 }],
    [__fault_eval("{ a: 1 }.to_h { 1 }").class, TypeError],
    [__fault_eval("FaultPoint.new(1, 2).to_h { [1] }").message, "element has wrong array length (expected 2, was 1)"],
    [[with_default["zz"], with_default], [5, { "a" => 1 }]],
    [with_proc["zz"], "zz!"],
    [[[1, 2], [3]].flat_map { |a| a }, [1, 2, 3]],
    [[{ a: 1 }].flat_map { |h| h }, [{ a: 1 }]],
    [[1..2].flat_map { |r| r }, [1..2]],
    [[[1, [2]]].flat_map { |a| a }, [1, [2]]],
    [[7, 8, 9].flat_map { |x| x % 3 }, [1, 2, 0]],
    [[[1, 2]].map { |a, | a }, [1]],
    [[[1, 2], 3, []].map { |a, | a }, [1, 3, nil]],
    [proc { |a, | a }.arity, 1],
    [lambda { |a, | a }.call([1, 2]), [1, 2]],
    [FaultTwoValues.new.group_by { |x| x }, { [1, 2] => [[1, 2], [1, 2]], [3, 4] => [[3, 4]] }],
    [FaultTwoValues.new.group_by { |_, b| b }, { 2 => [[1, 2], [1, 2]], 4 => [[3, 4]] }],
    [FaultTwoValues.new.tally, { [1, 2] => 2, [3, 4] => 1 }],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# Values compare by value whatever singleton class one of them carries: a
# singleton method, extend, or the game's own error for a missing method.
def test_interpreter_eql_ignores_singleton_classes args, assert
  marked = [1, 2]
  marked.singleton_class
  missed = [1, 2]
  begin
    missed.no_such_method_here
  rescue StandardError
    nil
  end
  hash = { x: 1 }
  def hash.note = :noted
  [marked, missed].each_with_index do |list, i|
    assert.true!(list.eql?([1, 2]) && [1, 2].eql?(list), "case #{i}: eql?")
    assert.equal!({ [1, 2] => :found }[list], :found, "case #{i}: a Hash key")
    assert.equal!({ list => :found }[[1, 2]], :found, "case #{i}: a Hash key, the other way")
    assert.equal!([list, [1, 2]].uniq.size, 1, "case #{i}: uniq")
  end
  assert.equal!({ { x: 1 } => :found }[hash], :found, "a Hash with a singleton method")
  assert.false!([1].eql?([1.0]), "eql? stays strict")
end

# A range that ends before it starts holds nothing.
def test_interpreter_empty_integer_ranges_to_a args, assert
  [
    [(15..7).to_a, []], [[*11..2], []], [(5...5).to_a, []], [(5...4).to_a, []], [(3..3).to_a, [3]], [(-2..1).to_a, [-2, -1, 0, 1]],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "case #{i}")
  end
end

# Arrays grow as far as memory allows. The interpreter's own build leaves out
# its cap of 131,072 elements (MRB_ARY_LENGTH_MAX), past which every growth
# raised "array size too big": pixel buffers, tile maps, sample lists.
def test_interpreter_arrays_hold_more_than_131072_elements args, assert
  big = 131_073
  half = Array.new(70_000, 0)
  [
    ["Array.new", -> { Array.new(big).size }, big],
    ["200,000 pushes", -> { a = []; 200_000.times { |i| a << i }; [a.size, a[199_999]] }, [200_000, 199_999]],
    ["Range#to_a", -> { (1..250_000).to_a.size }, 250_000],
    ["a Hash's keys, values, pairs", -> { h = {}; big.times { |i| h[i] = i }; [h.keys.size, h.values.size, h.to_a.size] },
     [big, big, big]],
    ["512 x 512 pixels", -> { pixels = []; 512.times { pixels.concat(Array.new(512, 0xff)) }; pixels.size }, 512 * 512],
    ["Array#*", -> { ([0] * big).size }, big],
    ["Array#+ and concat", -> { [(half + half).size, half.dup.concat(half).size] }, [140_000, 140_000]],
    ["map", -> { Array.new(big, 1).map { |v| v + 1 }.sum }, big * 2],
    ["index past the end", -> { a = []; a[big] = 1; a.size }, big + 1],
    ["String#bytes", -> { ("ab" * big).bytes.size }, big * 2],
  ].each do |label, make, expected|
    assert.equal!(__fault_eval_block(&make), expected, label)
  end
  # The collector paces its next cycle by what it last found alive: a test
  # run right after this one would measure that, not its own case.
  GC.start
end

def __fault_eval_block
  yield
rescue Exception => e
  e
end

def __fault_depth n
  n == 0 ? 0 : 1 + __fault_depth(n - 1)
end

# 10,000 nested calls work, as in Ruby (the interpreter stopped at about 960),
# and data nested 1,000 levels deep (parse_json reads that deep) can be
# inspected, compared and hashed.
def test_interpreter_ten_thousand_nested_calls_and_deep_data args, assert
  assert.equal!(__fault_eval_block { __fault_depth(10_000) }, 10_000, "10,000 nested calls")
  nest = ->(leaf, &wrap) { x = leaf; 1_000.times { x = wrap.call(x) }; x }
  [
    ["Arrays", ->(leaf) { nest.(leaf) { |x| [x] } }, "[" * 1_000, "]" * 1_000],
    ["Hashes", ->(leaf) { nest.(leaf) { |x| { k: x } } }, "{:k=>" * 1_000, "}" * 1_000],
    ["Arrays of Hashes", ->(leaf) { nest.(leaf) { |x| x.is_a?(Hash) ? [x] : { k: x } } }, "[{:k=>" * 500, "}]" * 500],
  ].each do |label, make, open, close|
    one = make.(1)
    same = make.(1)
    other = make.(2)
    assert.equal!(__fault_eval_block { one.inspect }, "#{open}1#{close}", "#{label}: inspect")
    assert.equal!(__fault_eval_block { one.to_s }, "#{open}1#{close}", "#{label}: to_s")
    assert.equal!(__fault_eval_block { [one == same, one == other] }, [true, false], "#{label}: ==")
    assert.equal!(__fault_eval_block { [one.eql?(same), one.eql?(other)] }, [true, false], "#{label}: eql?")
    assert.equal!(__fault_eval_block { one.hash == same.hash }, true, "#{label}: hash")
    assert.equal!(__fault_eval_block { { one => :found }[same] }, :found, "#{label}: as a Hash key")
  end
end

# An object whose to_s, inspect or == runs the given step.
class FaultStep
  def initialize(step) = @step = step
  def to_s = "#{@step.call}"
  def inspect = [@step.call].inspect
  def ==(other) = [@step.call].include?(other)
end

# Burns C stack: `levels` blocks yielded to from C, one inside the other.
def __fault_burn levels, &last
  levels == 0 ? last.call : Hash.new { __fault_burn(levels - 1, &last) }[:k]
end

# Recursion without end raises SystemStackError, whichever way it goes back
# and forth between C and Ruby, and the interpreter goes on. Each fiber
# counts its own calls, so only the C stack check stops fibers resumed from
# C; with the C stack burnt in each fiber, a few dozen fibers reach it.
# (The process ended on a segmentation fault there.)
def test_interpreter_runaway_recursion_raises_system_stack_error args, assert
  [
    ["a block yielded to from C", ->(go) { Hash.new { go.call }[:k] }],
    ["to_s called from C", ->(go) { "#{FaultStep.new(go)}" }],
    ["inspect called from C", ->(go) { [FaultStep.new(go)].inspect }],
    ["== called from C", ->(go) { [FaultStep.new(go)].include?(1) }],
    ["each", ->(go) { [1].each { go.call } }],
    ["fibers resumed from C", ->(go) { Hash.new { Fiber.new { __fault_burn(600) { go.call } }.resume }[:k] }],
  ].each do |label, step|
    go = nil
    go = -> { step.call(go) }
    raised = __fault_eval_block(&go)
    assert.equal!(raised.class, SystemStackError, label)
    assert.equal!(__fault_depth(1_000), 1_000, "#{label}: recursion afterwards")
  end
end

# Recursion through fibers resumed one inside another raises FiberError, as
# in Ruby, and the interpreter goes on: each fiber counts its own calls and a
# resume from Ruby nests no C stack, so nothing stopped it (it ran for
# minutes, ever slower). Each case gives up with its own error 20,000 levels
# down, ten times the nesting the interpreter allows.
def test_interpreter_runaway_recursion_through_fibers_raises_fiber_error args, assert
  [
    ["fibers resumed from Ruby", ->(go) { Fiber.new { go.call }.resume }],
    ["Enumerator#next", ->(go) { Enumerator.new { |y| y << go.call }.next }],
    ["fibers resumed from a block called from C", ->(go) { Hash.new { Fiber.new { go.call }.resume }[:k] }],
  ].each do |label, step|
    levels = 0
    go = nil
    go = -> { (levels += 1) > 20_000 ? raise("no error after 20,000 levels") : step.call(go) }
    raised = __fault_eval_block(&go)
    assert.equal!([raised.class, raised.message[0, 24]], [FiberError, "too many nested fibers ("], label)
    assert.equal!(__fault_eval_block { Fiber.new { Fiber.new { :inner }.resume }.resume }, :inner,
                  "#{label}: fibers afterwards")
  end
end

# The collector keeps what a long-lived collection holds, whatever C
# method put it there, in both collector modes (the game runs incremental,
# a game may switch to generational). Each round makes fresh entries in a
# helper (no register keeps them), moves them into the long-lived `live`,
# drops every other reference, makes garbage so the collector runs, and
# reads the entries back: a freed entry reads as another object or a wrong
# text. CRuby keeps every entry in every round.
def __gc_texts(round) = (0...20).map { |i| "r#{round}-#{i}" }

def __gc_fresh_hash(round)
  hash = {}
  __gc_texts(round).each_with_index { |text, i| hash[i] = text }
  hash
end

def __gc_fill(collection, round)
  if collection.is_a?(Hash)
    __gc_texts(round).each_with_index { |text, i| collection[i] = text }
  else
    __gc_texts(round).each { |text| collection << text }
  end
  nil
end

def __gc_wrong?(collection, round)
  collection = collection.to_a if collection.is_a?(Struct)
  return true unless collection.size == 20
  pairs = collection.is_a?(Hash) ? collection.to_a : collection.each_with_index.map { |text, i| [i, text] }
  pairs.any? { |i, text| !text.is_a?(String) || text != "r#{round}-#{i}" }
end

# How each method moves fresh entries into `live`; it answers the
# collection that holds them (`live`, or a copy kept in live[0]).
GC_COPIES = {
  "Hash#replace" => [{}, ->(live, round) { live.replace(__gc_fresh_hash(round)) }],
  "Hash#initialize_copy" => [{}, ->(live, round) { live.send(:initialize_copy, __gc_fresh_hash(round)) }],
  "Hash#transform_keys!" => [{}, lambda { |live, round|
    live.replace(__gc_fresh_hash(round).transform_keys { |k| k - 100 })
    live.transform_keys! { |k| k + 100 }
  }],
  "Hash#select!" => [{}, ->(live, round) { live.clear; live.merge!(__gc_fresh_hash(round).merge(-1 => 0)); live.select! { |k, _| k >= 0 }; live }],
  "Hash#merge!" => [{}, ->(live, round) { live.clear; live.merge!(__gc_fresh_hash(round)) }],
  "Hash#update" => [{}, ->(live, round) { live.clear; live.update(__gc_fresh_hash(round)) }],
  "Hash#dup" => [[], ->(live, round) { live[0] = __gc_fresh_hash(round).dup }],
  "Hash#clone" => [[], ->(live, round) { source = __gc_fresh_hash(round); def source.tag = 1; live[0] = source.clone }],
  "Array#replace" => [[], ->(live, round) { live.replace(__gc_texts(round)) }],
  "Array#concat" => [[], ->(live, round) { live.clear; live.concat(__gc_texts(round)) }],
  "Array#push(*)" => [[], ->(live, round) { live.clear; live.push(*__gc_texts(round)) }],
  "Array#unshift(*)" => [[], ->(live, round) { live.clear; live.unshift(*__gc_texts(round)) }],
  "Array#insert" => [[], ->(live, round) { live.clear; live.insert(0, *__gc_texts(round)) }],
  "Array#[]= range" => [[], ->(live, round) { live[0..-1] = __gc_texts(round); live }],
  "Array#dup" => [[nil], ->(live, round) { live[0] = __gc_texts(round).dup }],
  "Struct#dup" => [[nil], ->(live, round) { live[0] = GC_STRUCT.new(*__gc_texts(round)).dup }],
}
GC_STRUCT = Struct.new(*(0...20).map { |i| :"m#{i}" })

def __gc_count_lost_rounds(generational, rounds)
  GC.generational_mode = generational
  GC.start
  wrong = 0
  rounds.times do |round|
    wrong += 1 if __gc_wrong?(yield(round), round)
  end
  wrong
ensure
  GC.generational_mode = false
end

def test_interpreter_collector_keeps_what_copies_put_into_a_live_collection args, assert
  lost = {}
  [true, false].each do |generational|
    GC_COPIES.each do |name, (empty, move)|
      live = empty.dup
      count = __gc_count_lost_rounds(generational, 400) do |round|
        held = move.call(live, round)
        300.times { |i| "garbage #{i}" }
        held
      end
      lost["#{name}, generational #{generational}"] = count if count > 0
    end
  end
  assert.equal!(lost, {}, "rounds with lost entries, of 400")
end

# A double buffer: `back` is filled with fresh entries, `front` takes them
# and `back` is emptied, with garbage between, beside a large long-lived
# graph (so marking spans many steps). `front` keeps every entry.
def test_interpreter_collector_keeps_a_double_buffer_whole args, assert
  graph = Array.new(20_000) { |i| [i, "node #{i}"] }
  lost = {}
  [true, false].each do |generational|
    [{}, []].each do |empty|
      front = empty.dup
      back = empty.dup
      count = __gc_count_lost_rounds(generational, 1500) do |round|
        __gc_fill(back, round)
        150.times { |i| "garbage #{i}" }
        front.replace(back)
        back.clear
        150.times { |i| "garbage #{i}" }
        front
      end
      lost["#{empty.class}, generational #{generational}"] = count if count > 0
    end
  end
  assert.equal!(graph.size, 20_000)
  assert.equal!(lost, {}, "rounds with lost entries, of 1,500")
end

# Every case of this file holds in the collector's generational mode too
# (the runner runs them in the game's incremental mode): each other test
# here runs again with generational mode on. The collector tests above
# switch modes themselves.
GC_TESTS_WITH_THEIR_OWN_MODES = %i[
  test_interpreter_collector_keeps_what_copies_put_into_a_live_collection
  test_interpreter_collector_keeps_a_double_buffer_whole
  test_interpreter_whole_table_in_generational_mode
]
# Run once: what they check does not depend on the collector, and each
# takes seconds.
TESTS_RUN_ONCE = %i[
  test_interpreter_join_nested_deeper_than_the_c_stack
]

def test_interpreter_whole_table_in_generational_mode args, assert
  names = Object.methods.select { |m| m.to_s.start_with?("test_interpreter_") }.sort - GC_TESTS_WITH_THEIR_OWN_MODES -
          TESTS_RUN_ONCE
  GC.generational_mode = true
  names.each { |name| send(name, args, assert) }
  assert.true!(GC.generational_mode, "the cases left generational mode on")
  assert.true!(names.size >= 8, "#{names.size} cases ran")
ensure
  GC.generational_mode = false
end

# Every way of emptying a long-lived collection before refilling it lets
# the collector free what it held, in the game's incremental mode (as the
# clear and refill case above): 300 rounds of 1,000 new Hashes, one in 200
# kept. Unbounded before, the heap grew to 300,000 slots.
def test_interpreter_every_way_of_emptying_frees_the_old_contents args, assert
  grown = {}
  [
    [[], "shift", ->(c) { c.shift until c.empty? }], [[], "shift(n)", ->(c) { c.shift(c.size) }],
    [[], "pop", ->(c) { c.pop until c.empty? }], [[], "slice!", ->(c) { c.slice!(0, c.size) }],
    [[], "delete_if", ->(c) { c.delete_if { true } }], [[], "reject!", ->(c) { c.reject! { true } }],
    [[], "keep_if", ->(c) { c.keep_if { false } }], [[], "select!", ->(c) { c.select! { false } }],
    [[], "replace", ->(c) { c.replace([]) }], [[], "clear", ->(c) { c.clear }],
    [{}, "shift", ->(c) { c.shift until c.empty? }], [{}, "delete", ->(c) { c.keys.each { |k| c.delete(k) } }],
    [{}, "delete_if", ->(c) { c.delete_if { true } }], [{}, "reject!", ->(c) { c.reject! { true } }],
    [{}, "keep_if", ->(c) { c.keep_if { false } }], [{}, "replace", ->(c) { c.replace({}) }],
    [{}, "clear", ->(c) { c.clear }],
  ].each do |empty, name, emptying|
    keep = []
    c = empty.dup
    300.times do
      emptying.call(c)
      1000.times do |j|
        h = { x: j }
        keep << h if j % 200 == 0
        c.is_a?(Hash) ? c[j] = h : c << h
      end
    end
    slots = ObjectSpace.count_objects[:TOTAL]
    grown["#{empty.class}##{name}"] = slots if slots > 150_000
  end
  assert.equal!(grown, {}, "heap slots after 300 rounds (1,500 Hashes live)")
end

# The block given to a call lives as long as the call, even when the
# method drops its parameter and the collector runs (the interpreter used
# to free it and then search every heap page for it at each return from a
# call given a block: block calls slowed down as the heap grew). A block
# that outlives its method still refuses break, as in CRuby.
def __gc_drops_its_block(&block)
  id = block.object_id
  block = nil
  GC.start
  found = false
  ObjectSpace.each_object(Proc) { |p| found = true if p.object_id == id }
  found
end

def __gc_keeps_block_and_collects(&block)
  $__gc_kept = block
  block = nil
  GC.start
  nil
end

def test_interpreter_block_of_a_call_lives_as_long_as_the_call args, assert
  x = 2
  assert.true!(__gc_drops_its_block { 1 }, "a literal block")
  assert.true!(__gc_drops_its_block { x }, "a block reading a local")
  procs = -> { n = 0; ObjectSpace.each_object(Proc) { n += 1 }; n }
  before = procs.call
  500.times { |i| __gc_drops_its_block { i } }
  GC.start
  assert.true!(procs.call - before < 50, "dropped blocks are freed after their calls")
  __gc_keeps_block_and_collects { break x }
  broke = begin
            $__gc_kept.call
            :no_error
          rescue LocalJumpError
            :local_jump_error
          end
  assert.equal!(broke, :local_jump_error, "break from a block whose method returned")
  __gc_keeps_block_and_collects { x + 1 }
  assert.equal!($__gc_kept.call, 3)
ensure
  $__gc_kept = nil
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

# Methods and their aliases: alias and alias_method, of a method written in
# Ruby (with each kind of parameter), of one made by define_method, of an
# alias, of a singleton method and of a C method. An alias answers arity and
# parameters as its method does (it ended the process), as in Ruby. (A C
# method answers -1 and [], having no record of its parameters; Ruby's
# push answers -1 and [[:rest]].)
class FaultAliases < Array
  def one(x) = x
  def none = 0
  def opt(a = 1) = a
  def mixed(a, b = 1, *rest, &blk) = a
  define_method(:defined) { |p, q| p }
  alias one_alias one
  alias_method :one_alias_method, :one
  alias one_alias_alias one_alias
  alias none_alias none
  alias_method :opt_alias_method, :opt
  alias mixed_alias mixed
  alias defined_alias defined
  alias push_alias push
  alias_method :push_alias_method, :push
  def self.pair(a, b) = a
  class << self
    alias pair_alias pair
  end
end

def test_interpreter_arity_and_parameters_of_aliases args, assert
  o = FaultAliases.new
  class << o
    alias single_alias one
  end
  one = [1, [[:req, :x]]]
  mixed = [-2, [[:req, :a], [:opt, :b], [:rest, :rest], [:block, :blk]]]
  [
    [:one_alias, one], [:one_alias_method, one], [:one_alias_alias, one], [:none_alias, [0, []]],
    [:opt_alias_method, [-1, [[:opt, :a]]]], [:mixed_alias, mixed], [:defined_alias, [2, [[:req, :p], [:req, :q]]]],
    [:push_alias, [-1, [].method(:push).parameters]], [:push_alias_method, [-1, [].method(:push).parameters]],
  ].each do |name, expected|
    bound = o.method(name)
    unbound = FaultAliases.instance_method(name)
    assert.equal!(__fault_eval_block { [bound.arity, bound.parameters] }, expected, "method(#{name})")
    assert.equal!(__fault_eval_block { [unbound.arity, unbound.parameters] }, expected, "instance_method(#{name})")
    assert.equal!(__fault_eval_block { unbound.bind(o).arity }, expected[0], "bind(#{name})")
  end
  assert.equal!(__fault_eval_block { [o.method(:single_alias).arity, o.method(:single_alias).parameters] }, one, "singleton alias")
  pair = FaultAliases.method(:pair_alias)
  assert.equal!(__fault_eval_block { [pair.arity, pair.parameters] }, [2, [[:req, :a], [:req, :b]]], "alias of a class method")
  assert.equal!(o.one_alias(5) + o.method(:mixed_alias).call(2), 7, "the aliases still run")
end

# The name an alias was made from, from its inspect ("#<UnboundMethod:
# Array#entries(to_a) ...>"), or nil.
def __fault_alias_of method, name
  text = method.inspect
  mark = "##{name}("
  at = text.index(mark)
  at && text[at + mark.size...text.index(")", at)]
end

# Every method of every class and module (the interpreter's, the
# framework's, this file's) answers arity and parameters, and each alias
# answers as the method it was made from, where that method still stands
# (the same source_location).
def test_interpreter_arity_and_parameters_of_every_method args, assert
  modules = []
  ObjectSpace.each_object(Module) { |m| modules << m }
  methods = 0
  compared = []
  modules.each do |m|
    m.instance_methods(false).each do |name|
      method = m.instance_method(name)
      answers = [method.arity, method.parameters]
      methods += 1
      assert.true!(answers[0].is_a?(Integer) && answers[1].all? { |p| p.is_a?(Array) }, "#{m}##{name}: #{answers}")
      original = __fault_alias_of(method, name)
      next unless original && m.method_defined?(original)
      same = m.instance_method(original)
      next unless same.source_location == method.source_location
      assert.equal!(answers, [same.arity, same.parameters], "#{m}##{name}, alias of #{original}")
      compared << "#{m}##{name}"
    end
    m.singleton_methods.each do |name|
      method = m.method(name)
      answers = [method.arity, method.parameters]
      methods += 1
      assert.true!(answers[0].is_a?(Integer) && answers[1].is_a?(Array), "#{m}.#{name}: #{answers}")
    end
  end
  assert.true!(methods > 5_000, "#{methods} methods answered")
  %w[Array#entries Hash#update Velk::Keyboard#keys Velk::Mouse#inspect Enumerable#map Kernel#then].each do |name|
    assert.true!(compared.include?(name), "#{name} compared with its method (#{compared.size} aliases were)")
  end
end

# Times each job in turns, `rounds` times, each after a full collection, and
# answers each job's best time in seconds: a busy machine slows both jobs of
# a round alike, and the best of several rounds is the one it left alone.
def __fault_best_seconds rounds, *jobs
  best = jobs.map { nil }
  rounds.times do
    jobs.each_with_index do |job, i|
      GC.start
      started = Time.now
      job.call
      took = Time.now - started
      best[i] = took if best[i].nil? || took < best[i]
    end
  end
  best
end

# flatten and flatten! answer as in Ruby, and take time in proportion to
# what they copy: ten times the pairs, not a hundred times the time (each
# join of the pieces copied them all again: 10,000 pairs took 6.9 s, 30,000
# pairs 35.6 s and 4.7 GB). The least time of five, taken in turns.
def test_interpreter_flatten_answers_as_ruby_in_linear_time args, assert
  deep = [1, [2, [3, [4]]]]
  looped = [1]
  looped << looped
  shared = [7]
  subclass = Class.new(Array)
  # Past 32 levels a Hash finds the Arrays entered: one 50 levels down that
  # holds the outermost, and the same 50 levels entered twice.
  ring = []
  inner = ring
  50.times { inner << (inner = []) }
  inner << ring
  chain = [:end]
  50.times { chain = [chain] }
  [
    [-> { deep.flatten }, [1, 2, 3, 4]], [-> { deep.flatten(nil) }, [1, 2, 3, 4]], [-> { deep.flatten(-1) }, [1, 2, 3, 4]],
    [-> { deep.flatten(0) }, deep], [-> { deep.flatten(1) }, [1, 2, [3, [4]]]], [-> { deep.flatten(2.9) }, [1, 2, 3, [4]]],
    [-> { deep.flatten("1") }, TypeError], [-> { [].flatten }, []], [-> { [[], [[]]].flatten }, []],
    [-> { [shared, [shared]].flatten }, [7, 7]], [-> { [{ a: [1] }, nil, [[:s]]].flatten }, [{ a: [1] }, nil, :s]],
    [-> { looped.flatten }, ArgumentError], [-> { looped.flatten(-2) }, ArgumentError], [-> { [looped].flatten }, ArgumentError],
    [-> { looped.flatten(1).size }, 3], [-> { subclass.new([[1]]).flatten.class }, Array],
    [-> { x = [1, [2]]; [x.flatten!, x] }, [[1, 2], [1, 2]]], [-> { x = [1, 2]; [x.flatten!, x] }, [nil, [1, 2]]],
    [-> { [[1]].flatten!(0) }, nil], [-> { x = [[1, [2]]]; [x.flatten!(1), x] }, [[1, [2]], [1, [2]]]],
    [-> { [[1]].freeze.flatten! }, FrozenError], [-> { [[1]].freeze.flatten }, [1]],
    [-> { ring.flatten }, ArgumentError], [-> { [chain, [chain, 1]].flatten }, [:end, :end, 1]],
    [-> { ring.flatten(60).size }, 1], [-> { chain.flatten(49) }, [[:end]]],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
  assert.equal!(__fault_eval_block { looped.flatten }.message, "tried to flatten recursive array")
  pairs = ->(n) { (1..n).map { |i| [i, [i]] } }
  small = pairs.(1_000)
  large = pairs.(10_000)
  # The small one is flattened ten times a measure, so that both last about
  # as long and meet as much of a busy machine's other work.
  small_s, large_s = __fault_best_seconds(7, -> { 10.times { small.flatten } }, -> { large.flatten })
  assert.equal!(large.flatten, (1..10_000).flat_map { |i| [i, i] }, "10,000 pairs")
  ratio = large_s / (small_s / 10)
  assert.true!(ratio < 40, "ten times the pairs took #{ratio.round(1)} times as long")
  # The collector paces its next cycle by what it last found alive.
  GC.start
end

# Arrays nested `levels` deep around [1, :a], each level adding a 2.
def __fault_nest levels
  x = [1, :a]
  levels.times { x = [x, 2] }
  x
end

# join of Arrays nested deeper than the C stack holds raises SystemStackError
# and the interpreter goes on (it ended the process, a level taking 80
# bytes, and the search for a recursive Array took n * n / 2 steps for n
# levels: 40,000 levels took 15 s).
def test_interpreter_join_nested_deeper_than_the_c_stack args, assert
  raised = __fault_eval_block { __fault_nest(1_000_000).join }
  assert.equal!(raised.class, SystemStackError, "1,000,000 levels")
  assert.equal!(__fault_depth(1_000), 1_000, "recursion afterwards")
  # The collector paces its next cycle by what it last found alive.
  GC.start
end

# Nested Arrays join, and a recursive one raises ArgumentError, also 50
# levels down, where a Hash of the Arrays entered finds it.
def test_interpreter_deeply_nested_join args, assert
  looped = [1]
  looped << [looped]
  ring = []
  inner = ring
  50.times { inner << (inner = []) }
  inner << ring
  chain = [:end]
  50.times { chain = [chain] }
  [
    [-> { __fault_nest(10_000).join(",") }, "1,a" + ",2" * 10_000], [-> { __fault_nest(2).join }, "1a22"],
    [-> { [[1, [2]], [[3]]].join("-") }, "1-2-3"], [-> { [1, [2, nil, [:b]]].join(nil) }, "12b"],
    [-> { looped.join }, ArgumentError], [-> { [looped].join }, ArgumentError], [-> { ring.join }, ArgumentError],
    [-> { [chain, [chain, 1]].join("-") }, "end-end-1"],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
end

# last(n) converts n as first(n) does (a String or a Float was read as
# the bits of an Integer: last("l") and last(2.5) answered the whole Array).
def test_interpreter_array_last_converts_its_argument args, assert
  a = [1, 2, 3]
  [
    [-> { a.last("l") }, TypeError], [-> { a.last(nil) }, TypeError], [-> { a.last(:x) }, TypeError],
    [-> { a.last(2.5) }, [2, 3]], [-> { a.first(2.5) }, [1, 2]], [-> { a.last(2) }, [2, 3]], [-> { a.last(9) }, a],
    [-> { a.last(-1) }, ArgumentError], [-> { a.last(0) }, []], [-> { a.last }, 3], [-> { [].last(1) }, []],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
end

# The smallest Integer as text, in every base, and back (to_s(2) answered
# "" and Integer() refused its decimal digits). One digit more is past it.
def test_interpreter_smallest_integer_as_text args, assert
  min = -9223372036854775807 - 1
  [
    [min.to_s(2), "-1" + "0" * 63], [min.to_s(8), "-1000000000000000000000"], [min.to_s(16), "-8000000000000000"],
    [min.to_s(36), "-1y2p0ij32e8e8"], [min.to_s, "-9223372036854775808"], [min.inspect, "-9223372036854775808"],
    [format("%+b", min), "-1" + "0" * 63],
  ].each_with_index do |(got, expected), i|
    assert.equal!(got, expected, "to_s case #{i}")
  end
  [
    ["Integer('-9223372036854775808')", min], ["Integer('-9_223_372_036_854_775_808')", min],
    ["Integer('  -9223372036854775808 ')", min], ["Integer('-0b1' + '0' * 63)", min],
    ["Integer('-0x8000000000000000')", min], ["Integer('-8000000000000000', 16)", min],
    ["'-9223372036854775808'.to_i", min], ["'-9223372036854775808__'.to_i", min],
    ["Integer('-9223372036854775808_')", ArgumentError], ["Integer('-9223372036854775808x')", ArgumentError],
  ].each do |source, expected|
    got = __fault_eval(source)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, source)
  end
  ["'-92233720368547758080'.to_i", "Integer('-92233720368547758080')", "Integer('-9223372036854775808_0')"].each do |source|
    got = __fault_eval(source)
    assert.true!(got.is_a?(RangeError) || got.to_s == "-92233720368547758080", "#{source}: #{got.inspect}")
  end
end

# Integers grow past 64 bits as Ruby's do (each case's text is evaluated,
# so that a literal past 64 bits is part of the case): 2**64 raised
# RangeError, and so did answers that fit but passed through a larger
# value. Exact comparison with Floats, conversions both ways, rounding to
# negative digits, bit operations in two's complement, Hash keys, a result
# that shrinks back below 2**63 is a plain Integer again, Rationals of any
# size (Float#to_r exact), format, saves and JSON. `o += 1` on an object
# with its own + set the next local variable to 1. The answers are Ruby
# 3.1's.
def test_interpreter_integers_past_64_bits args, assert
  [
    ["2**64", "18446744073709551616"],
    ["7**23", "27368747340080916343"],
    ["1 << 64", "18446744073709551616"],
    ["-(2**62) * 2", "-9223372036854775808"],
    ["(-(2**62) * 2).class", "Integer"],
    ["c = -9223372036854775807 - 1; c.downto(c - 1).to_a", "[-9223372036854775808, -9223372036854775809]"],
    ["b = 2**62 + 1; b * 2 / 2", "4611686018427387905"],
    ["12345678901.pow(2, 10**12 + 39)", "520652352108"],
    ["0.3.ceil(-20)", "0"],
    ["0.3.ceil(-1)", "10"],
    ["9.3e18.round", "9300000000000000000"],
    ["9.3e18.round.class", "Integer"],
    ["1e20.to_i", "100000000000000000000"],
    ["(2**64 * 1.5).to_i", "27670116110564327424"],
    ["1e22.floor", "10000000000000000000000"],
    ["-1.5e19.ceil", "-15000000000000000000"],
    ["2**53 + 1 == (2**53).to_f", "false"],
    ["(2**53).to_f == 2**53 + 1", "false"],
    ["[2**53 + 1].include?((2**53).to_f)", "false"],
    ["2**64 + 1 == (2**64).to_f", "false"],
    ["2**64 == (2**64).to_f", "true"],
    ["(2**64).to_f", "1.8446744073709552e+19"],
    ["(2**64 + 2**11 + 1).to_f", "1.8446744073709556e+19"],
    ["(2**1024).to_f", "Infinity"],
    ["(2**64) <=> Float::INFINITY", "-1"],
    ["((2**64) <=> Float::NAN).inspect", "\"nil\""],
    ["(2**64) > 1.8446744073709552e19", "false"],
    ["Integer(\"123456789012345678901234567890\")", "123456789012345678901234567890"],
    ["Integer(\"-0x1_0000_0000_0000_0000\")", "-18446744073709551616"],
    ["\"123456789012345678901234567890xyz\".to_i", "123456789012345678901234567890"],
    ["123456789012345678901234567890", "123456789012345678901234567890"],
    ["-123456789012345678901234567890", "-123456789012345678901234567890"],
    ["x = 38685626227668133590597631; x + -38685626227668133590597631", "0"],
    ["(2**100).to_s(16)", "\"10000000000000000000000000\""],
    ["(-(2**100)).to_s(36)", "\"-3ewfdnca0n6ld1ggvfgg\""],
    ["(2**100).inspect", "\"1267650600228229401496703205376\""],
    ["(2**64).digits", "[6, 1, 6, 1, 5, 5, 9, 0, 7, 3, 7, 0, 4, 4, 7, 6, 4, 4, 8, 1]"],
    ["(2**64).digits(1000)", "[616, 551, 709, 73, 744, 446, 18]"],
    ["(-(2**70)) & (2**70 - 1)", "0"],
    ["(-(2**70)) | 5", "-1180591620717411303419"],
    ["(-(2**70)) ^ 5", "-1180591620717411303419"],
    ["~(2**70)", "-1180591620717411303425"],
    ["(-(2**70) - 1) >> 3", "-147573952589676412929"],
    ["(-(2**70)) >> 200", "-1"],
    ["(2**70) >> 200", "0"],
    ["(2**70) << -3", "147573952589676412928"],
    ["(2**64).divmod(7)", "[2635249153387078802, 2]"],
    ["(-(2**64)).divmod(7)", "[-2635249153387078803, 5]"],
    ["(2**64).divmod(-7)", "[-2635249153387078803, -5]"],
    ["5.divmod(2**64)", "[0, 5]"],
    ["-5 % 2**64", "18446744073709551611"],
    ["(2**64).divmod(7.5)", "[2459565876494606848, 1.0]"],
    ["(-(2**64)) % 7.5", "6.5"],
    ["(2**64) / 2.0", "9.223372036854776e+18"],
    ["(2**64).fdiv(3)", "6.148914691236517e+18"],
    ["(-(2**64)).pow(3, 1000)", "104"],
    ["3.pow(2**64, 1000)", "721"],
    ["(-396).pow(5, 975)", "24"],
    ["9223372036854775808.pow(2, 2**68)", "0"],
    ["(-9444732965739290427391) ** 4", "7957171782556586274482745977015739611632965571089570789948174384057193992338115039068161"],
    ["{ 2**64 => 1 }[2**64]", "1"],
    ["(2**64).eql?(2**64)", "true"],
    ["(2**64).eql?((2**64).to_f)", "false"],
    ["(2**64).hash == (2**64).hash", "true"],
    ["(2**64 - 2**64 + 5).class", "Integer"],
    ["(2**64 - 2**64 + 5)", "5"],
    ["(-(2**63)).eql?(-9223372036854775807 - 1)", "true"],
    ["{ -9223372036854775807 - 1 => 1 }[-(2**63)]", "1"],
    ["(2**64).clamp(1, 2**65)", "18446744073709551616"],
    ["(2**64).between?(2**63, 2**65)", "true"],
    ["(2**64..2**64 + 3).to_a", "[18446744073709551616, 18446744073709551617, 18446744073709551618, 18446744073709551619]"],
    ["(2**64..2**64 + 3).sum", "73786976294838206470"],
    ["[2**65, 3, 2**64, -(2**64), 2.5].sort", "[-18446744073709551616, 2.5, 3, 18446744073709551616, 36893488147419103232]"],
    ["[2**65, 3, 2**64].max", "36893488147419103232"],
    # (the framework's Integer#round ignores its digits; the interpreter's:)
    ["(2**64 + 555).__original_round__(-3)", "18446744073709552000"],
    ["(2**64 + 555).floor(-3)", "18446744073709552000"],
    ["(-(2**64) - 555).floor(-3)", "-18446744073709553000"],
    ["(-(2**64) - 555).ceil(-3)", "-18446744073709552000"],
    ["(2**64 + 500).__original_round__(-3)", "18446744073709552000"],
    ["(-(2**64) - 500).__original_round__(-3)", "-18446744073709552000"],
    ["(10**20) / 3", "33333333333333333333"],
    ["-(10**20) / 3", "-33333333333333333334"],
    ["(10**20).remainder(-3)", "1"],
    ["(2**64).frozen?", "true"],
    ["(2**64).abs", "18446744073709551616"],
    ["(-(2**64)).abs", "18446744073709551616"],
    ["-(2**64)", "-18446744073709551616"],
    ["(2**64) - 1.0", "1.8446744073709552e+19"],
    ["(2**64) * 2.0", "3.6893488147419103e+19"],
    ["(2**64).to_s.to_i == 2**64", "true"],
    ["Integer(\"-9223372036854775808\")", "-9223372036854775808"],
    ["(-9223372036854775807 - 1).to_s", "\"-9223372036854775808\""],
    ["(2**64) ** 0", "1"],
    ["(2**64) ** 1", "18446744073709551616"],
    ["1 ** (2**64)", "1"],
    ["(-1) ** (2**64 + 1)", "-1"],
    ["o = Class.new { def +(n) = self }.new; after = 5; o += 1; after", "5"],
    ["i = 2**64; after = 7; i += 1; [i, after]", "[18446744073709551617, 7]"],
    # Rationals of any size: Float#to_r is exact.
    ["0.1.to_r", "(3602879701896397/36028797018963968)"],
    ["1e-20.to_r", "(6646139978924579/664613997892457936451903530140172288)"],
    ["1e20.to_r", "(100000000000000000000/1)"],
    ["Rational(2**64, 3)", "(18446744073709551616/3)"],
    ["(2**64).to_r", "(18446744073709551616/1)"],
    ["(10**20).quo(3)", "(100000000000000000000/3)"],
    ["Rational(2, 3) ** 70", "(1180591620717411303424/2503155504993241601315571986085849)"],
    ["Rational(2**64, 3) * 3", "(18446744073709551616/1)"],
    ["Rational(1, 3) + Rational(2**70, 7)", "(3541774862152233910279/21)"],
    ["1e-20.to_r.to_f == 1e-20", "true"],
    ["Rational(0.5, 3)", "(1/6)"],
    ["(2**64) / Rational(2, 1)", "(9223372036854775808/1)"],
    ["(2**64) * Rational(1, 2)", "(9223372036854775808/1)"],
    ["format(\"%d\", 2**64)", "\"18446744073709551616\""],
    ["format(\"%+x\", -(2**70))", "\"-400000000000000000\""],
    ["format(\"%030d\", -(2**64))", "\"-00000000018446744073709551616\""],
    ["\"%d\" % -(2**70)", "\"-1180591620717411303424\""],
    # Where the host wants a 64-bit Integer, a bigger one is a clear error.
    ["FFI::Misc.new.close_raw_joystick(2**64)", "integer out of range (RangeError)"],
    # Saves, and JSON's whole numbers as written.
    ["s = { big: 2**70, neg: -(2**64) - 1, list: [2**65, 1] }; $velk.deserialize_state($velk.serialize_state(s)) == s",
     "true"],
    ["$velk.parse_json('[12345678901234567890, 9007199254740993, -99999999999999999999]')",
     "[12345678901234567890, 9007199254740993, -99999999999999999999]"],
  ].each do |source, expected|
    assert.equal!(__fault_eval(source).inspect, expected, source)
  end
end

# Checks rows of [source, expected]; expected [SomeError, message] means the
# source must raise that error.
def __fault_rows rows, assert
  rows.each do |source, expected|
    got = __fault_eval(source)
    if expected.is_a?(Array) && expected[0].is_a?(Class) && expected[0] <= Exception
      got = [got.class, got.message] if got.is_a?(Exception)
    end
    assert.equal!(got, expected, source)
  end
end

# Strings hold UTF-8 characters (MRB_UTF8_STRING): sizes, indices, slices
# and walks count characters, as in Ruby (they counted bytes: "straße".size
# was 7 and "straße"[4] "\xC3"). An invalid byte is a character of its own,
# and a walk over one ends ("\xff\xfeab".chars never did in the UTF-8 mode
# as it came); sub and gsub keep characters whole. Ruby's answers.
def test_interpreter_utf8_characters args, assert
  __fault_rows [
    ['"straße".size', 6],
    ['"straße".length', 6],
    ['"straße".bytesize', 7],
    ['"straße"[4]', "ß"],
    ['"straße"[4, 2]', "ße"],
    ['"straße"[-2..]', "ße"],
    ['"straße".slice(1..3)', "tra"],
    ['"añbñ".index("ñ")', 1],
    ['"añbñ".rindex("ñ")', 3],
    ['"añbñ".index("ñ", 2)', 3],
    ['s = "añb"; s[1] = "nn"; s', "annb"],
    ['s = "añb"; s[2..] = "é"; s', "añé"],
    ['s = "añb"; [s.slice!(1), s]', ["ñ", "ab"]],
    ['s = "añbé"; [s.slice!(1, 2), s]', ["ñb", "aé"]],
    ['s = "añb"; s.insert(-2, "é")', "añéb"],
    ['"añb".reverse', "bña"],
    ['"añb".chars', ["a", "ñ", "b"]],
    ['"añb".each_char.to_a', ["a", "ñ", "b"]],
    ['"añb".split("")', ["a", "ñ", "b"]],
    ['"añb".center(7, "*")', "**añb**"],
    ['"añb".ljust(5, "é")', "añbéé"],
    ['"añb".rjust(5)', "  añb"],
    ['"ü".ord', 252],
    ['"é€😀".codepoints', [233, 8364, 128512]],
    ['233.chr("UTF-8")', "é"],
    ['"a" << 0x1F600', "a😀"],
    ['"añb".inspect', "\"añb\""],
    ['"añb".to_sym.length', 3],
    [':"añb".inspect', ":añb"],
    ['"añb".sub("ñ", "n")', "anb"],
    ['"añbñ".gsub("ñ", "n")', "anbn"],
    ['"é".gsub("", "-")', "-é-"],
    ['"añb".end_with?("ñb")', true],
    ['"aé".end_with?("\\xA9")', false],
    ['"é".include?("\\xC3")', false],
    ['"añb"["\\xB1"]', nil],
    ['"\\xff\\xfeab".chars', ["\xFF", "\xFE", "a", "b"]],
    ['"\\xffé".reverse', "é\xFF"],
    ['"\\xE2\\x82".size', 2],
    ['"\\xC3\\xA9\\xA9".size', 2],
    ['"\\xC3\\xA9\\xA9".chars', ["é", "\xA9"]],
    ['"\\xC0\\xAF".valid_encoding?', false],
    ['"é".valid_encoding?', true],
    ['"\\xffa".ord', [ArgumentError, "invalid byte sequence in UTF-8"]],
    ['0xD800.chr("UTF-8")', [RangeError, "invalid codepoint 0xD800 in UTF-8"]],
  ], assert
end

# ljust, rjust and center: widths count characters, a pad of several
# characters repeats from its first on each side and is cut between
# characters, center puts the odd one on the right; the answer is a new
# String (it was the receiver itself where no padding was asked). Ruby's.
def test_interpreter_justified_strings args, assert
  __fault_rows_by_first_line [
    ['"héllo".center(12, "éa")', "éaéhélloéaéa"],
    ['"ab".center(7, "123")', "12ab123"],
    ['"ab".rjust(7, "123")', "12312ab"],
    ['"ab".ljust(7, "123")', "ab12312"],
    ['"abc".ljust(7, "日本")', "abc日本日本"],
    ['"é".center(4, "日本語")', "日é日本"],
    ['"é".ljust(6, "日本語x")', "é日本語x日"],
    ['"é".center(4, "日本語").bytesize', 11],
    ['"a".center(2, "xy")', "ax"],
    ['"a\xff".center(5, "é")', "éa\xFFéé"],
    ['"".center(3)', "   "],
    ['"abc".center(2)', "abc"],
    ['"abc".ljust(-5)', "abc"],
    ['"a".ljust(3.9)', "a  "],
    ['s = "abc"; [s.ljust(2).equal?(s), s.rjust(3).equal?(s), s.center(0).frozen?]', [false, false, false]],
    ['s = "ab"; s.ljust(5, s)', "ababa"],
    ['"a".ljust(5, "")', [ArgumentError, "zero width padding"]],
    ['"a".rjust(5, "")', [ArgumentError, "zero width padding"]],
    ['"a".center(0, "")', [ArgumentError, "zero width padding"]],
    ['"a".ljust(5, 3)', TypeError],
    ['"a".center("5")', TypeError],
    ['"a".ljust', ArgumentError],
  ], assert
end

# index, rindex and format's widths take the byte path for ASCII text not
# yet measured (the text is counted once and known as ASCII from then on):
# the same answers as for text measured first and as Ruby's.
def test_interpreter_utf8_ascii_text_byte_paths args, assert
  __fault_rows [
    ['"abcb".index("b", 10)', nil],
    ['"abcb".index("b", -1)', 3],
    ['"abcb".index("b", -9)', nil],
    ['"abcb".rindex("b", -3)', 1],
    ['"abcb".rindex("b", 10)', 3],
    ['"abcb".index("")', 0],
    ['"abcb".rindex("")', 4],
    ['"abcb".index("é")', nil],
    ['s = "abcb"; s.size; [s.index("b", -1), s.rindex("b", -3)]', [3, 1]],
    ['"a\\xffb".index("b")', 2],
    ['"añb".index("b", -1)', 2],
    ['"añbñ".rindex("ñ", -2)', 1],
    ['format("%-5s|", "ab")', "ab   |"],
    ['format("%5s|", "añ")', "   añ|"],
    ['format("%.2s|", "añb")', "añ|"],
    ['format("%-4s|", "a\\xffb")', "a\xFFb |"],
    ['s = format("%-3s", "ñ"); [s.size, s.index(" ")]', [3, 1]],
  ], assert
end

# each_char walks the text once: 5 times the characters take about 5 times
# as long (it counted from the start for every character: 25 times).
def test_interpreter_utf8_each_char_walks_once args, assert
  text = "añb€" * 1_000
  long_text = text * 5
  walk = ->(t) { count = 0; t.each_char { count += 1 }; count }
  assert.equal!(walk.(long_text), 20_000, "characters of the long text")
  small, large = __fault_best_seconds(7, -> { 5.times { walk.(text) } }, -> { walk.(long_text) })
  assert.true!(large < small * 12 / 5, "#{(large / small * 5).round(1)} times as long for 5 times the characters")
end

# upcase, downcase, capitalize and swapcase (and Symbol's) by Unicode's
# simple case mapping, casecmp? by its case folding, casecmp by ASCII
# letters only: Ruby's answers (they changed ASCII letters only).
# Where Ruby maps one character to several ("ß" to "SS"), the simple
# mapping keeps one, and an invalid byte stays as it is (Ruby 3.1 raises).
def test_interpreter_utf8_case_mapping args, assert
  __fault_rows [
    ['"ü".upcase', "Ü"],
    ['"ÀÉÎ".downcase', "àéî"],
    ['"éa".capitalize', "Éa"],
    ['"ÉA".capitalize', "Éa"],
    ['"ǆa".capitalize', "ǅa"],
    ['"aÉb".swapcase', "AéB"],
    ['s = "ü"; [s.upcase!, s]', ["Ü", "Ü"]],
    ['s = "Ü"; [s.downcase!, s]', ["ü", "ü"]],
    ['s = "ü"; [s.capitalize!, s]', ["Ü", "Ü"]],
    ['s = "Ü"; [s.swapcase!, s]', ["ü", "ü"]],
    ['"ÉA".downcase!', "éa"],
    ['"é".downcase!', nil],
    ['"ΣΑΣ".downcase', "σασ"],
    ['"я".upcase', "Я"],
    ['"ÿ".upcase', "Ÿ"],
    ['"ı".upcase', "I"],
    ['"ω".upcase', "Ω"],
    ['"ǅ".upcase', "Ǆ"],
    ['"ǅ".downcase', "ǆ"],
    [':"añb".upcase', :AÑB],
    [':"añb".capitalize', :Añb],
    [':"ÀÉ".downcase', :àé],
    ['"É".casecmp?("é")', true],
    ['"Straße".casecmp?("STRAßE")', true],
    ['"É".casecmp("é")', -1],
    ['"é".casecmp("a")', 1],
    [':"é".casecmp(:"É")', 1],
    [':"É".casecmp?(:"é")', true],
    ['"straße".upcase', "STRAßE"],
    ['"İ".downcase', "i"],
    ['"\\xffa".upcase', "\xFFA"],
    ['"\\xffa".casecmp?("\\xffA")', true],
  ], assert
end

# tr, tr_s, delete, count and squeeze by characters (they took a
# character's bytes apart: "héllo".tr("é", "e") gave "heello"): Ruby's
# answers. An invalid byte in the text is a character that no set holds
# (Ruby 3.1 raises).
def test_interpreter_utf8_character_sets args, assert
  __fault_rows [
    ['"héllo".tr("é", "e")', "hello"],
    ['"héllo".tr("a-zé", "A-ZÉ")', "HÉLLO"],
    ['"abc".tr("a-c", "à-â")', "àáâ"],
    ['"αβγ".tr("α-γ", "a-c")', "abc"],
    ['"héllo".tr("^l", "é")', "ééllé"],
    ['"日本語".tr("本", "x")', "日x語"],
    ['"x\\u{1F600}y".tr("\\u{1F600}", "!")', "x!y"],
    ['"ñañ".delete("ñ")', "a"],
    ['"héllo".delete("^é")', "é"],
    ['"àäbc".delete("à-ä")', "bc"],
    ['"ñañ".count("ñ")', 2],
    ['"héllo".count("a-zé")', 5],
    ['"héllo".count("^é")', 4],
    ['"ññaa".squeeze', "ña"],
    ['"ññaa".squeeze("ñ")', "ñaa"],
    ['"ééxéé".squeeze("é")', "éxé"],
    ['"ééa".tr_s("é", "e")', "ea"],
    ['"aaa".tr_s("a", "é")', "é"],
    ['s = "héllo"; [s.tr!("é", "e"), s]', ["hello", "hello"]],
    ['s = "ñañ"; [s.delete!("ñ"), s]', ["a", "a"]],
    ['"hello-world".tr("a\\\\-eo", "*")', "h*ll**w*rld"],
    ['"a-b".tr("a-", "xy")', "xyb"],
    ['"aé".tr("é-a", "x")', [ArgumentError, "invalid range in string transliteration"]],
    ['"abc".tr("a-c", "z-a")', [ArgumentError, "invalid range \"z-a\" in string transliteration"]],
    ['"\\xffa".tr("a", "b")', "\xFFb"],
    ['"\\xffa".count("^a")', 1],
  ], assert
end

# succ steps characters, letters and digits by Unicode's (it counted up
# bytes: "ÿ".succ gave "\xC3\xC0"): Ruby's answers.
def test_interpreter_utf8_succ args, assert
  __fault_rows [
    ['"aé".succ', "aê"],
    ['"é".succ', "ê"],
    ['"ÿ".succ', "Ā"],
    ['"éz".succ', "êa"],
    ['"a€".succ', "b€"],
    ['"ß".succ', "à"],
    ['"٩".succ', "١٠"],
    ['"1é".succ', "1ê"],
    ['"日本".succ', "日札"],
    ['"z日".succ', "z旦"],
    ['"a\\xFF".succ', "b\xFF"],
    ['s = "aé"; [s.succ!, s]', ["aê", "aê"]],
    ['"ñ".upto("ò").to_a', ["ñ", "ò"]],
  ], assert
end

# format counts characters in widths and precisions, and %c writes a code
# point's character (it counted bytes and wrote one byte): Ruby's answers.
def test_interpreter_utf8_format args, assert
  __fault_rows [
    ['format("%-5s|", "añb")', "añb  |"],
    ['format("%5s|", "añb")', "  añb|"],
    ['format("%.2s|", "añb")', "añ|"],
    ['format("%-6.2s|", "éé€")', "éé    |"],
    ['"%-4s|" % "é"', "é   |"],
    ['format("%c", 233)', "é"],
    ['format("%c", 0x20AC)', "€"],
    ['format("%c", "é")', "é"],
    ['"%3c|" % 233', "  é|"],
    ['format("%-3c|", 0x1F600)', "😀  |"],
    ['format("%c", "éa")', [ArgumentError, "%c requires a character"]],
    ['format("%c", 0x110000)', [ArgumentError, "invalid character"]],
  ], assert
end

# What a call answers, or the class of the exception it raised.
def __fault_answer
  got = yield
rescue Exception => e
  e.class
end

# attr_reader, attr_writer and attr_accessor answer the names of the
# methods they defined (they answered nil), and the framework's
# attr_accessor still records its names.
def test_interpreter_attr_methods_answer_their_names args, assert
  c = Class.new
  [
    [-> { c.class_eval { attr_reader :r1 } }, [:r1]], [-> { c.class_eval { attr_reader :r2, "r3" } }, [:r2, :r3]],
    [-> { c.class_eval { attr_writer :w1 } }, [:w1=]], [-> { c.class_eval { attr_accessor :a } }, [:a, :a=]],
    [-> { c.class_eval { attr_accessor :b, :c } }, [:b, :b=, :c, :c=]], [-> { c.class_eval { attr_reader } }, []],
    [-> { c.class_eval { attr_reader :"bad name" } }, NameError],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
  o = c.new
  o.a = 1
  o.w1 = 2
  assert.equal!([o.a, o.instance_variable_get(:@w1), c.attributes], [1, 2, [:a, :b, :c]], "the accessors work and are recorded")
end

# Keywords count in arity and show in parameters as in Ruby (a keyword
# counted for nothing, its name and :keyreq were dropped, and a block after
# a required keyword showed under the wrong names).
def test_interpreter_arity_and_parameters_with_keywords args, assert
  many = (1..300).map { |i| ":s#{i}" }.join(", ")
  [
    ["def m(x, y: 1); end", -2, [[:req, :x], [:key, :y]]],
    ["def m(x, y:); end", 2, [[:req, :x], [:keyreq, :y]]],
    ["def m(y:); end", 1, [[:keyreq, :y]]],
    ["def m(y: 1); end", -1, [[:key, :y]]],
    ["def m(x, y: 1, z:); end", 2, [[:req, :x], [:keyreq, :z], [:key, :y]]],
    ["def m(x, **k); end", -2, [[:req, :x], [:keyrest, :k]]],
    ["def m(x, *r, y:); end", -3, [[:req, :x], [:rest, :r], [:keyreq, :y]]],
    ["def m(x, o = 1, y:); end", -3, [[:req, :x], [:opt, :o], [:keyreq, :y]]],
    ["def m(x, y:, **k); end", 2, [[:req, :x], [:keyreq, :y], [:keyrest, :k]]],
    ["def m(x, y:, &b); end", 2, [[:req, :x], [:keyreq, :y], [:block, :b]]],
    ["def m(a, b = 1, *c, d, e:, f: 2, **g, &h); end", -4,
     [[:req, :a], [:opt, :b], [:rest, :c], [:req, :d], [:keyreq, :e], [:key, :f], [:keyrest, :g], [:block, :h]]],
    ["def m(a, k: (t = 5; t + 1), j:, n: (u = 2), &blk); end", 2, [[:req, :a], [:keyreq, :j], [:key, :k], [:key, :n], [:block, :blk]]],
    ["def m(a, k1: [#{many}].size, k2:, k3: 3); end", 2, [[:req, :a], [:keyreq, :k2], [:key, :k1], [:key, :k3]]],
  ].each do |source, arity, parameters|
    o = Object.new
    o.instance_eval(source)
    got = __fault_eval_block { [o.method(:m).arity, o.method(:m).parameters] }
    assert.equal!(got, [arity, parameters], source[0, 60])
  end
  [
    ["{ |a, k: 1| }", -2, [[:req, :a], [:key, :k]], 1, [[:opt, :a], [:key, :k]]],
    ["{ |a, k:| }", 2, [[:req, :a], [:keyreq, :k]], 2, [[:opt, :a], [:keyreq, :k]]],
    ["{ |k: 1| }", -1, [[:key, :k]], 0, [[:key, :k]]],
    ["{ |k:| }", 1, [[:keyreq, :k]], 1, [[:keyreq, :k]]],
    ["{ |a, **k| }", -2, [[:req, :a], [:keyrest, :k]], 1, [[:opt, :a], [:keyrest, :k]]],
    ["{ |a, b = 1, k:| }", -3, [[:req, :a], [:opt, :b], [:keyreq, :k]], 2, [[:opt, :a], [:opt, :b], [:keyreq, :k]]],
    ["{ |a, *r, k: 1| }", -2, [[:req, :a], [:rest, :r], [:key, :k]], -2, [[:opt, :a], [:rest, :r], [:key, :k]]],
    ["{ |a, k: 1, &b| }", -2, [[:req, :a], [:key, :k], [:block, :b]], 1, [[:opt, :a], [:key, :k], [:block, :b]]],
    ["{ |a, b| }", 2, [[:req, :a], [:req, :b]], 2, [[:opt, :a], [:opt, :b]]],
  ].each do |block, lambda_arity, lambda_parameters, proc_arity, proc_parameters|
    l = Kernel.eval("lambda #{block}")
    pr = Kernel.eval("proc #{block}")
    assert.equal!([l.arity, l.parameters], [lambda_arity, lambda_parameters], "lambda #{block}")
    assert.equal!([pr.arity, pr.parameters], [proc_arity, proc_parameters], "proc #{block}")
  end
end

def __fault_yield_pair
  yield 5, k: 9
end

def __fault_yield_array_and_keyword
  yield [1, 2], k: 9
end

def __fault_yield_twice
  yield 1, k: 2
ensure
  yield 3, k: 4
end

# A block whose keywords follow one required parameter takes one Array
# apart, as Ruby 3.1 does (proc { |a, k: 1| [a, k] }.call([1, 2]) gave
# [[1, 2], 1]), and none does when keywords come with it; yield hands its
# key pairs to the block as keywords (they came as one more Hash).
def test_interpreter_blocks_take_keywords_as_ruby args, assert
  twice = []
  __fault_yield_twice { |a, k: 0| twice << [a, k] }
  [
    [-> { proc { |a, k: 1| [a, k] }.call([1, 2]) }, [1, 1]],
    [-> { proc { |a, **k| [a, k] }.call([1, 2]) }, [1, {}]],
    [-> { proc { |a, k: 1, &b| [a, k] }.call([1, 2]) }, [1, 1]],
    [-> { proc { |a, k: 1| [a, k] }.call([1, { k: 5 }]) }, [1, 1]],
    [-> { proc { |a, k:| [a, k] }.call([1, 2]) }, ArgumentError],
    [-> { [[1, 2], [3, 4]].map { |a, k: 0| a + k } }, [1, 3]],
    [-> { proc { |a, k: 1| [a, k] }.call([1, 2], k: 3) }, [[1, 2], 3]],
    [-> { proc { |a, b, k: 1| [a, b, k] }.call([1, 2], k: 4) }, [[1, 2], nil, 4]],
    [-> { proc { |a = 5, k: 1| [a, k] }.call([1, 2]) }, [[1, 2], 1]],
    [-> { proc { |*r, k: 1| [r, k] }.call([1, 2]) }, [[[1, 2]], 1]],
    [-> { proc { |a, b = 1, k: 1| [a, b, k] }.call([1, 2]) }, [1, 2, 1]],
    [-> { proc { |a, k: 1| [a, k] }.call(1, 2) }, [1, 1]],
    [-> { lambda { |a, k: 1| [a, k] }.call([1, 2]) }, [[1, 2], 1]],
    [-> { __fault_yield_pair { |a, k: 1| [a, k] } }, [5, 9]],
    [-> { __fault_yield_pair { |a, **kw| [a, kw] } }, [5, { k: 9 }]],
    [-> { __fault_yield_pair { |*a| a } }, [5, { k: 9 }]],
    [-> { __fault_yield_array_and_keyword { |a, k: 1| [a, k] } }, [[1, 2], 9]],
    [-> { twice }, [[1, 2], [3, 4]]],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
end

# Every Range is frozen, as in Ruby (a literal was not); clone takes
# freeze:, as Ruby's does (it took no argument: "abc".freeze.clone(freeze:
# false) raised).
def test_interpreter_frozen_ranges_and_clone_freeze args, assert
  x = 1
  frozen = Object.new.freeze
  with_method = Object.new
  def with_method.hi = :hi
  with_method.freeze
  [
    [-> { [(1..2).frozen?, (1...2).frozen?, (x..x + 1).frozen?, ("a".."b").frozen?, (1..).frozen?, Range.new(1, 2).frozen?] },
     [true] * 6],
    [-> { [(1..2).clone.frozen?, (1..2).clone(freeze: false).frozen?, (1..2).clone(freeze: false)] }, [true, false, 1..2]],
    [-> { c = "abc".freeze.clone(freeze: false); [c, c.frozen?] }, ["abc", false]],
    [-> { c = "abc".freeze.clone(freeze: true); [c, c.frozen?] }, ["abc", true]],
    [-> { c = "abc".clone(freeze: true); [c, c.frozen?] }, ["abc", true]],
    [-> { c = "abc".freeze.clone; [c, c.frozen?] }, ["abc", true]],
    [-> { c = "abc".freeze.clone(freeze: nil); [c, c.frozen?] }, ["abc", true]],
    [-> { [[1].freeze.clone(freeze: false).frozen?, { a: 1 }.freeze.clone(freeze: false).frozen?] }, [false, false]],
    [-> { [frozen.clone(freeze: false).frozen?, frozen.clone.frozen?] }, [false, true]],
    [-> { c = with_method.clone(freeze: false); def c.more = :more; [c.hi, c.more] }, [:hi, :more]],
    [-> { "abc".clone(freeze: 1) }, ArgumentError], [-> { "abc".clone(fast: true) }, ArgumentError],
    [-> { "abc".clone(1) }, ArgumentError],
    [-> { [1.clone(freeze: true), :a.clone(freeze: true), nil.clone(freeze: true)] }, [1, :a, nil]],
    [-> { 1.clone(freeze: false) }, ArgumentError], [-> { :a.clone(freeze: false) }, ArgumentError],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
  assert.equal!(__fault_eval_block { "abc".clone(freeze: 1) }.message, "unexpected value for freeze: Integer")
  assert.equal!(__fault_eval_block { 1.clone(freeze: false) }.message, "can't unfreeze Integer")
end

# fill as Ruby: the Array grows with nils to the first index filled, a start
# before the first element starts there (fill(7, 4, 0) of [] and fill(7, 5,
# 0) of [1, 2] left them short; fill(7, -4, 4) of 3 elements filled 3 and
# fill(7, -2, 5) of [] raised IndexError).
def test_interpreter_fill_as_ruby args, assert
  [
    [-> { [].fill(7, 4, 0) }, [nil, nil, nil, nil]], [-> { [1, 2].fill(7, 5, 0) }, [1, 2, nil, nil, nil]],
    [-> { [4, -3, 18].fill(7, -4, 4) }, [7, 7, 7, 7]], [-> { [].fill(7, -2, 5) }, [7, 7, 7, 7, 7]],
    [-> { [1, 2, 3].fill(7, -2) }, [1, 7, 7]], [-> { [1, 2, 3].fill(7, -5) }, [7, 7, 7]],
    [-> { [1, 2, 3].fill(7, 1, -1) }, [1, 2, 3]], [-> { [1, 2, 3].fill(7, 5) }, [1, 2, 3]],
    [-> { [1, 2, 3].fill(7, 5, 2) }, [1, 2, 3, nil, nil, 7, 7]], [-> { [1, 2, 3].fill(7, nil, 2) }, [7, 7, 3]],
    [-> { [1, 2, 3].fill(7, 1, nil) }, [1, 7, 7]], [-> { [1, 2].fill(7, 1.5, 1) }, [1, 7]],
    [-> { [1, 2, 3].fill(7, 1..) }, [1, 7, 7]], [-> { [1, 2, 3].fill(7, 4..5) }, [1, 2, 3, nil, 7, 7]],
    [-> { [1, 2, 3].fill(7, -2..-1) }, [1, 7, 7]], [-> { [1, 2, 3].fill(7, 2..0) }, [1, 2, 3]],
    [-> { [1, 2, 3].fill(7, -5..1) }, RangeError], [-> { [1, 2, 3].fill(7, 1..2, 1) }, TypeError],
    [-> { [].fill(2, 3) { |i| i } }, [nil, nil, 2, 3, 4]], [-> { [1, 2].fill(-4, 3) { |i| i } }, [0, 1, 2]],
    [-> { [1, 2, 3].fill(1..1) { |i| -i } }, [1, -1, 3]], [-> { [1, 2, 3].fill { |i| i * i } }, [0, 1, 4]],
    [-> { a = [1, 2, 3, 4]; a.fill { |i| a.pop if i == 1; i }; a }, [0, 1, 2]],
    [-> { [1, 2].fill(7, "1") }, TypeError], [-> { [1, 2].fill }, ArgumentError],
    [-> { [1, 2].freeze.fill(1) }, FrozenError], [-> { [1, 2].fill(7, 0, 2**62) }, ArgumentError],
    [-> { [1, 2].fill(7, 2**62, 2**62) }, ArgumentError],
    [-> { b = (1..10).to_a; c = b[2, 5]; c.fill(0); [b, c] }, [(1..10).to_a, [0] * 5]],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
end

# select! and keep_if keep in place what the block decided before it raised
# or broke off, as reject! and delete_if do, and as in Ruby (select! left
# the Array as it was); transform_keys! renames in Ruby's order (the last
# key of 20 renamed 21 - k came out first) and keeps the keys renamed before
# a raise; insert refuses a negative index before the first element (it
# inserted); a frozen receiver refuses uniq!, rehash, select!, keep_if,
# transform_keys! and insert, also where nothing would change (they answered).
def test_interpreter_collections_change_in_place_as_ruby args, assert
  midway = ->(name, stop) { a = [1, 2, 3, 4]; (a.send(name) { |x| stop.call if x == 3; x % 2 == 0 } rescue nil); a }
  twenty = (1..20).map { |i| [i, i] }.to_h
  twenty.transform_keys! { |k| 21 - k }
  [
    [-> { midway.(:select!, -> { raise "stop" }) }, [2, 3, 4]], [-> { midway.(:keep_if, -> { raise "stop" }) }, [2, 3, 4]],
    [-> { midway.(:reject!, -> { raise "stop" }) }, [1, 3, 4]], [-> { midway.(:delete_if, -> { raise "stop" }) }, [1, 3, 4]],
    [-> { a = [1, 2, 3, 4]; a.select! { |x| break if x == 3; x % 2 == 0 }; a }, [2, 3, 4]],
    [-> { a = [1, 2, 3, 4, 5]; (a.select! { |x| raise "stop" if x == 4; x.odd? } rescue nil); a }, [1, 3, 4, 5]],
    [-> { a = [1, 2, 3, 4]; [a.select! { |x| x > 2 }, a] }, [[3, 4], [3, 4]]], [-> { [1, 2].select! { true } }, nil],
    [-> { a = [1, 2, 3, 4]; [a.keep_if { |x| x > 2 }, a] }, [[3, 4], [3, 4]]],
    [-> { a = [1, 2, 3, 4]; a.select! { |x| a << 9 if x == 1; true }; a }, [1, 2, 3, 4, 9]],
    [-> { b = (1..10).to_a; c = b[2, 5]; c.select! { |x| x > 4 }; [b, c] }, [(1..10).to_a, [5, 6, 7]]],
    [-> { twenty.to_a.first(3) + twenty.to_a.last(2) }, [[11, 10], [12, 9], [13, 8], [2, 19], [1, 20]]],
    [-> { h = { a: 1, b: 2, c: 3 }; h.transform_keys! { |k| { a: :b, b: :c, c: :d }[k] }; h }, { b: 1, c: 2, d: 3 }],
    [-> { h = { a: 1, b: 2, c: 3 }; h.transform_keys! { |k| k == :c ? :a : k }; h }, { a: 3, b: 2 }],
    [-> { h = { a: 1, b: 2, c: 3 }; (h.transform_keys! { |k| raise "stop" if k == :b; k.to_s } rescue nil); h },
     { b: 2, c: 3, "a" => 1 }],
    [-> { h = Hash.new(5); h[:a] = 1; h.transform_keys! { |k| k.to_s }; [h, h[:zz]] }, [{ "a" => 1 }, 5]],
    [-> { a = [1, 2, 3]; [__fault_answer { a.insert(-5, 0) }, a] }, [IndexError, [1, 2, 3]]],
    [-> { [1, 2, 3].insert(-4, 0) }, [0, 1, 2, 3]], [-> { [1, 2, 3].insert(-1, 0) }, [1, 2, 3, 0]],
    [-> { [1, 2, 3].insert(-2, :a, :b) }, [1, 2, :a, :b, 3]], [-> { [1, 2, 3].insert(5, 0) }, [1, 2, 3, nil, nil, 0]],
    [-> { [1, 2, 3].insert(-9) }, [1, 2, 3]], [-> { [1, 2, 3].insert(1.5, 0) }, [1, 0, 2, 3]],
    [-> { [1, 2, 3].insert("1", 0) }, TypeError], [-> { [1, 2, 3].insert(nil, 0) }, TypeError],
    [-> { [1, 2, 3].insert }, ArgumentError], [-> { [1].freeze.insert }, ArgumentError],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
  [
    -> { [1, 2].freeze.uniq! }, -> { [].freeze.uniq! }, -> { [1, 2].freeze.uniq! { |x| x } },
    -> { { a: 1 }.freeze.rehash }, -> { {}.freeze.rehash }, -> { [1, 2].freeze.select! { true } },
    -> { [].freeze.keep_if { true } }, -> { {}.freeze.transform_keys! { |k| k } }, -> { [1].freeze.insert(1) },
  ].each_with_index do |call, i|
    assert.equal!(__fault_answer(&call), FrozenError, "frozen case #{i}")
  end
  assert.equal!(__fault_eval_block { [1, 2].freeze.uniq! }.message, __fault_eval_block { [1, 2].freeze << 3 }.message,
                "the same text as the interpreter's other frozen errors")
  assert.equal!(__fault_eval_block { [1, 2, 3].insert(-5, 0) }.message, "index -5 too small for array; minimum: -4")
end

# max(n), min(n), max_by(n) and min_by(n) answer the top n as Ruby does,
# in its order, equal elements included (they raised ArgumentError). Forty
# pairs [value, id] with equal values, three taken: the buffer of 12 fills
# and is cut three times.
def test_interpreter_top_n_min_max args, assert
  a = [5, 1, 4, 1, 9, 2, 6]
  pairs = (0...40).map { |i| [(i * 7 + i / 3) % 5, i] }
  ids = ->(list) { list.map(&:last) }
  words = %w[aa b cc d ee]
  [
    [-> { a.max(3) }, [9, 6, 5]], [-> { a.min(3) }, [1, 1, 2]], [-> { a.max(0) }, []], [-> { a.max(10) }, [9, 6, 5, 4, 2, 1, 1]],
    [-> { a.max(nil) }, 9], [-> { a.max(2.7) }, [9, 6]], [-> { a.max(-1) }, ArgumentError], [-> { a.max("2") }, TypeError],
    [-> { a.max(2) { |x, y| y <=> x } }, [1, 1]], [-> { a.min(2) { |x, y| y <=> x } }, [9, 6]], [-> { [].max(2) }, []],
    [-> { a.max_by(2) { |x| -x } }, [1, 1]], [-> { a.min_by(2) { |x| -x } }, [9, 6]], [-> { a.min_by(0) { |x| x } }, []],
    [-> { a.min_by(-1) { |x| x } }, ArgumentError], [-> { a.max_by(9) { |x| x } }, [9, 6, 5, 4, 2, 1, 1]],
    [-> { a.max_by(2).class }, Enumerator],
    [-> { [[1, :a], [2, :b], [2, :c], [1, :d]].max(3) { |x, y| x[0] <=> y[0] } }, [[2, :c], [2, :b], [1, :d]]],
    [-> { words.max_by(2, &:size) }, ["aa", "cc"]], [-> { words.min_by(2, &:size) }, ["d", "b"]],
    [-> { words.min(2) { |x, y| x.size <=> y.size } }, ["d", "b"]], [-> { words.max(2) { |x, y| x.size <=> y.size } }, ["aa", "cc"]],
    [-> { ids.(pairs.max(3) { |x, y| x[0] <=> y[0] }) }, [6, 2, 4]], [-> { ids.(pairs.min(3) { |x, y| x[0] <=> y[0] }) }, [13, 0, 28]],
    [-> { ids.(pairs.max_by(3) { |x| x[0] }) }, [6, 2, 4]], [-> { ids.(pairs.min_by(3) { |x| x[0] }) }, [13, 0, 28]],
    [-> { ids.(pairs.max_by(12) { |x| x[0] }) }, [32, 21, 34, 17, 36, 6, 4, 2, 19, 27, 10, 38]],
    [-> { [(1..10).max(2), (1..10).min(2), (1..).min(2), (5..1).min(2)] }, [[10, 9], [1, 2], [1, 2], []]],
    [-> { [(1..10).min(2) { |x, y| y <=> x }, (1..10).max(2) { |x, y| y <=> x }] }, [[10, 9], [1, 2]]],
    [-> { [{ a: 1, b: 2 }.max(1), { a: 1, b: 2 }.max_by(1) { |k, v| v }, { a: 1, b: 2 }.min_by(1) { |k, v| v }] },
     [[[:b, 2]], [[:b, 2]], [[:a, 1]]]],
    [-> { [3, 1, 2].each_slice(1).max(2) }, [[3], [2]]], [-> { [1.5, 2, 0.5, 3].max(3) }, [3, 2, 1.5]],
    [-> { [1, "a"].max(2) }, ArgumentError], [-> { [1, 2, 3].max(2) { nil } }, ArgumentError],
    [-> { [1, 2].max(2) { |x, y| 0.5 * (x <=> y) } }, [2, 1]],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
  assert.equal!(__fault_eval_block { [1, "a"].max(2) }.message, "comparison of Integer with String failed")
end

# An Enumerable whose each gives two values sums them as one Array, also in
# the block, as Ruby does (sum([]) raised TypeError); Struct#each and
# each_pair without a block answer an Enumerator (they raised), and
# each_pair gives |pair| the [name, value] Array (it gave the name).
class FaultPairs
  include Enumerable

  def each
    yield 1, 2
    yield 3, 4
  end
end

FaultStruct = Struct.new(:a, :b)

def test_interpreter_sum_of_value_pairs_and_struct_enumerators args, assert
  s = FaultStruct.new(1, 2)
  [
    [-> { FaultPairs.new.sum([]) }, [1, 2, 3, 4]],
    # 0 + [1, 2] raises; the framework's Integer#+ names the value it was given.
    [-> { __fault_eval_block { FaultPairs.new.sum }.message.include?("[1, 2]") }, true],
    [-> { FaultPairs.new.sum { |x, y| x * y } }, 14], [-> { FaultPairs.new.sum([]) { |pair| pair } }, [1, 2, 3, 4]],
    [-> { [1, 2, 3].sum }, 6], [-> { [[1], [2]].sum([]) }, [1, 2]], [-> { [[1, 2]].sum { |x, y| x + y } }, 3],
    [-> { [1, 2].sum { |x| x * 2 } }, 6], [-> { (1..4).sum }, 10], [-> { { a: 1 }.sum([]) }, [:a, 1]],
    [-> { a = [1, 2, 3]; a.sum { |x| a.pop if x == 1; x } }, 3],
    [-> { [s.each.class, s.each.to_a, s.each_pair.class, s.each_pair.to_a] }, [Enumerator, [1, 2], Enumerator, [[:a, 1], [:b, 2]]]],
    [-> { r = []; s.each_pair { |pair| r << pair }; r }, [[:a, 1], [:b, 2]]],
    [-> { r = []; s.each_pair { |k, v| r << k << v }; r }, [:a, 1, :b, 2]],
    [-> { [s.each { }, s.each_pair { }] }, [s, s]], [-> { s.each_pair.map { |k, v| "#{k}=#{v}" } }, ["a=1", "b=2"]],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
end

# A version number compared by <=>, equal by == in its last digit only and
# eql? by the whole number: the core methods must call these, not compare
# the objects themselves.
class FaultVersion
  attr_reader :v
  def initialize(v)
    @v = v
  end
  def <=>(other) = other.is_a?(FaultVersion) ? v <=> other.v : nil
  def ==(other) = other.is_a?(FaultVersion) && v % 10 == other.v % 10
  def eql?(other) = other.is_a?(FaultVersion) && v == other.v
  def hash = v.hash
end

# A <=> that answers a Float, compared with 0 by the Float's own >.
class FaultHalfCompare
  attr_reader :v
  def initialize(v)
    @v = v
  end
  def <=>(other) = (v - other.v) * 0.5
end

# min, max, minmax, include?, index, ==, eql?, hash, take_while and drop of
# Arrays answer as they did when every element went through its own method
# call: user-defined <=>, == and eql?, NaN, Integers beside Floats, blocks
# that break or raise, frozen receivers.
def test_interpreter_everyday_array_methods_keep_their_answers args, assert
  v = ->(x) { x.is_a?(FaultVersion) ? [:v, x.v] : x.is_a?(FaultHalfCompare) ? [:half, x.v] : x }
  [
    ["[3, 1, 2].min", 1], ["[3, 1, 2].max", 3], ["[3, 1, 2].minmax", [1, 3]],
    ["[].min", nil], ["[].max", nil], ["[].minmax", [nil, nil]],
    ["[2, 1.5, 3].min", 1.5], ["[2, 2.0].max", 2], ["[2.0, 2].max", 2.0], ["[2**53 + 1, 2.0**53].max", 2**53 + 1],
    ["[1, 2**70, -2**70].minmax", [-2**70, 2**70]], ["['b', 'a', 'c'].minmax", ["a", "c"]], ["[:b, :a].max", :b],
    ["[[1, 2], [1, 3]].max", [1, 3]], ["[3, 1, 2].min { |a, b| b <=> a }", 3],
    ["[FaultVersion.new(3), FaultVersion.new(1)].min", [:v, 1]],
    ["[FaultHalfCompare.new(1), FaultHalfCompare.new(5)].max", [:half, 5]],
    ["[FaultHalfCompare.new(5), FaultHalfCompare.new(1)].min", [:half, 1]],
    ["a = [3, 1, 2]; a.max { |x, y| a.clear; x <=> y }", 3],
    ["a = [FaultVersion.new(2), FaultVersion.new(1)]; def (a[1]).<=>(o); raise KeyError; end; a.min", KeyError],
    ["[1, 2, 3].include?(2.0)", true], ["[1, 2, 3].include?(4)", false], ["['a', 'b'].include?('b')", true],
    ["[:a].include?('a')", false], ["[FaultVersion.new(11)].include?(FaultVersion.new(1))", true],
    ["[1].include?(FaultVersion.new(1))", false], ["[0.0 / 0.0].include?(0.0 / 0.0)", true],
    ["[1, 2.0].index(2)", 1], ["[FaultVersion.new(11)].index(FaultVersion.new(1))", 0],
    ["[1, 2, 3].index { |x| x > 1 }", 1],
    ["[1, 2] == [1, 2.0]", true], ["[1, 2].eql?([1, 2.0])", false], ["['a'] == ['a']", true], ["[1] == 1", false],
    ["[FaultVersion.new(11)] == [FaultVersion.new(1)]", true],
    ["[FaultVersion.new(11)].eql?([FaultVersion.new(1)])", false],
    # A Float is a value here: two NaNs of the same bits are one object, as
    # one NaN is in Ruby (`n = Float::NAN; [n] == [n]`).
    ["[0.0 / 0.0] == [0.0 / 0.0]", true], ["[[1, [2]]] == [[1, [2.0]]]", true],
    ["[1, 2].hash == [1, 2].hash", true], ["[1, 2].hash == [2, 1].hash", false],
    ["[FaultVersion.new(3), 'a'].hash == [FaultVersion.new(3), 'a'].hash", true],
    ["{ [FaultVersion.new(3), 'a'] => 5 }[[FaultVersion.new(3), 'a']]", 5],
    ["[1, 2, 3, 4].take_while { |x| x < 3 }", [1, 2]], ["[1, 2].take_while { break 7 }", 7],
    ["[[1, 2], [3, 4]].take_while { |a, b| b < 4 }", [[1, 2]]],
    ["[1, 2, 3].take_while { raise IndexError }", IndexError], ["[1, 2, 3].take_while.class", Enumerator],
    ["[1, 2, 3].drop(1)", [2, 3]], ["[1, 2, 3].drop(5)", []], ["[1, 2, 3].drop(3)", []],
    ["[1, 2, 3].drop(-1)", ArgumentError], ["[1, 2, 3].drop(1.9)", [2, 3]], ["[1, 2, 3].drop('1')", TypeError],
    ["Class.new(Array).new([1, 2]).drop(1).class", Array],
    ["a = [1, 2, 3].freeze; [a.min, a.max, a.minmax, a.include?(3), a == [1, 2, 3], a.drop(1), a.take_while { true }]",
     [1, 3, [1, 3], true, true, [2, 3], [1, 2, 3]]],
  ].each do |source, expected|
    got = __fault_eval(source)
    got = got.class if expected.is_a?(Class) && got.is_a?(Exception)
    got = got.is_a?(Array) ? got.map(&v) : v.(got)
    assert.equal!(got, expected, source)
  end
  # Values <=> cannot order (NaN among them) answer or raise as Enumerable's
  # own min, max and minmax do with them.
  ["[1.0, 0.0 / 0.0]", "[0.0 / 0.0, 1.0]", "[1, 'a']", "[FaultVersion.new(3), 1]", "[1, nil]", "[nil, 1]"].each do |list|
    %w[min max minmax].each do |name|
      got = __fault_eval("#{list}.#{name}")
      own = __fault_eval("Enumerable.instance_method(:#{name}).bind(#{list}).call")
      got, own = [got, own].map { |x| x.is_a?(Exception) ? x.class : (x.is_a?(Array) ? x.map(&v) : v.(x)).inspect }
      assert.equal!(got, own, "#{list}.#{name}")
    end
  end
end

# An Array subclass enumerating through an each of its own: Enumerable's
# methods (inject, flat_map, group_by) go through it; count, any?, uniq and
# zip read the elements, as Ruby's Array does.
class FaultTenfoldEach < Array
  def each
    super { |x| yield x * 10 }
  end
end

# An object that converts to an Array for flat_map.
class FaultToAry
  def to_ary = [:a, :b]
end

# inject, count, any?, all?, none?, uniq, uniq!, zip, take_while, flat_map,
# group_by, fetch and dig of Arrays answer as they did when each went through Ruby's
# each and a block call per element: all their forms, blocks that break,
# raise or change the Array, user-defined ==/===/eql?/hash, nil and false
# elements, frozen and recursive receivers, Enumerators without a block.
def test_interpreter_array_enumerable_methods_keep_their_answers args, assert
  v = ->(x) { x.is_a?(FaultVersion) ? [:v, x.v] : x }
  # what a call of a missing method raises (the framework has its own)
  missing = __fault_eval("nil.__fault_no_such_method").class
  # zip of something not an Array is Enumerable's (the framework gives
  # Integers an each)
  enumerables_zip_of_3 = __fault_eval("Enumerable.instance_method(:zip).bind([1, 2]).call(3)")
  enumerables_zip_of_3 = enumerables_zip_of_3.class if enumerables_zip_of_3.is_a?(Exception)
  [
    ["[1, 2, 3].inject(:+)", 6], ["[1, 2, 3].inject(10, :+)", 16], ["[1, 2, 3].inject { |s, x| s * x }", 6],
    ["[1, 2, 3].inject(2) { |s, x| s * x }", 12], ["[].inject(:+)", nil], ["[5].inject(:+)", 5], ["[].inject(3, :+)", 3],
    ["[1, 2].inject", missing], ["[1].inject", 1], ["[1, 2].inject(1, 2, 3)", ArgumentError],
    ["[2**62, 2**62].inject(:+)", 2**63], ["[1, 2.5].inject(:+)", 3.5], ["['a', 'b'].inject(:+)", "ab"],
    ["[1, 'a'].inject(:+)", __fault_eval("1 + 'a'").class], ["[1, 2, 3].reduce(:*)", 6], ["[1, 2, 3].inject(:+) { |s, x| 0 }", 6],
    ["[1, 2, 3].inject { |s, x| break 99 }", 99], ["[1, 2, 3].inject { |s, x| raise IndexError }", IndexError],
    ["[[1, 2], [3, 4]].inject { |s, (a, b)| [s, a, b] }", [[1, 2], 3, 4]], ["[1, 2, 3].inject(:nope)", missing],
    ["FaultTenfoldEach.new([1, 2, 3]).inject(:+)", 60], ["FaultTenfoldEach.new([1, 2]).reduce { |s, x| s + x }", 30],
    ["a = [1, 2, 3]; a.inject { |s, x| a << 9 if a.size < 5; s + x }", 24],
    ["a = [1, 2]; a.freeze.inject(:+)", 3], ["[nil, false].inject { |s, x| [s, x] }", [nil, false]],
    ["[nil, false, 1].count", 3], ["[1, 2, 1.0].count(1)", 2], ["[1, 2, 3].count { |x| x > 1 }", 2],
    ["[1, 2, 3].count(1) { |x| x > 1 }", 2], ["[FaultVersion.new(11), FaultVersion.new(1)].count(FaultVersion.new(1))", 2],
    ["[1, 2].count(1, 2)", ArgumentError], ["[1, 2, 3].count { break 5 }", 5], ["[nil, nil, false].count(nil)", 2],
    ["a = (1..20).to_a; a.count { |x| a.pop; true }", 10], ["a = [1]; a << a; a.count(a)", 1],
    ["[nil, false].any?", false], ["[nil, 1].any?", true], ["[].all?", true], ["[nil].all?", false], ["[1, 2].all?(Integer)", true],
    ["[1, 'a'].any?(String)", true], ["[1, 2].none?(3..4)", true], ["[1, 2].none? { |x| x > 1 }", false],
    ["[1, 2].any? { |x| raise KeyError }", KeyError], ["[1, 2].all? { break :b }", :b], ["[1, 2].any?(1, 2)", ArgumentError],
    ["[1, 2].any?(2) { false }", true], ["[[1, 2]].any? { |a, b| b == 2 }", true], ["[1, nil].none?", false], ["[nil].none?", true],
    ["a = (1..20).to_a; a.any? { |x| a.clear; false }", false], ["[1, 2].freeze.all? { |x| x > 0 }", true],
    ["[1, 2, 1, 2.0, 3].uniq", [1, 2, 2.0, 3]], ["[FaultVersion.new(11), FaultVersion.new(1), FaultVersion.new(11)].uniq", [[:v, 11], [:v, 1]]],
    ["[1, 2, 3, 4].uniq { |x| x % 2 }", [1, 2]], ["[].uniq", []], ["[nil, false, nil, false].uniq", [nil, false]],
    ["a = ['x', 'x']; u = a.uniq; [u, u[0].equal?(a[0]), u[0].frozen?]", [["x"], true, false]],
    ["a = [1, 2, 3]; a.uniq { |x| a.clear; x }", [1]], ["a = [3, 3, 1]; [a.uniq!, a]", [[3, 1], [3, 1]]],
    ["a = [1, 2]; [a.uniq!, a]", [nil, [1, 2]]], ["[1, 2].freeze.uniq", [1, 2]], ["[1, 2].freeze.uniq!", FrozenError],
    ["Class.new(Array).new([1, 1]).uniq.class", Array], ["[1, 2, 3].uniq { break 4 }", 4], ["[1, 2].uniq { raise KeyError }", KeyError],
    ["a = [1]; a << a; a.uniq.size", 2], ["[[1], [1]].uniq", [[1]]], ["['a', 'b', 'a'].uniq { |s| GC.start; s }", ["a", "b"]],
    ["[1, 2].zip([3, 4], [5])", [[1, 3, 5], [2, 4, nil]]], ["[1, 2].zip", [[1], [2]]], ["[1, 2].zip(3)", enumerables_zip_of_3],
    ["[1, 2].zip(1..5)", [[1, 1], [2, 2]]], ["r = []; [[1, 2].zip([3]) { |x| r << x }, r]", [nil, [[1, 3], [2, nil]]]],
    ["[1, 2].zip([3, 4]) { break 6 }", 6], ["[].zip([1])", []], ["[1, 2].zip({ a: 1 })", [[1, [:a, 1]], [2, nil]]],
    ["b = [5]; [1, 2, 3].zip(b) { |r| b << 6 if r[0] == 2 }; b", [5, 6]],
    ["b = [5, 6]; r = []; [1, 2, 3].zip(b) { |x| r << x; b.pop if x[0] == 1 }; r", [[1, 5], [2, 6], [3, nil]]],
    ["FaultTenfoldEach.new([1]).zip([2])", [[1, 2]]],
    ["[1, 2, 3].take_while { |x| x < 3 }", [1, 2]], ["[1, 2].take_while.class", Enumerator], ["[1, 2, 3].take_while { break 7 }", 7],
    ["[[1, 2], [3, 4]].take_while { |a, b| b < 4 }", [[1, 2]]], ["a = [1, 2, 3]; a.take_while { |x| a.pop; true }", [1]],
    ["[nil, 1].take_while { |x| true }", [nil, 1]], ["[1, 2].freeze.take_while { true }", [1, 2]],
    ["[1, 2, 3].take_while.with_index { |x, i| i < 2 }", [1, 2]],
    ["[1, 2].flat_map { |x| [x, -x] }", [1, -1, 2, -2]], ["[1, 2].flat_map { |x| x }", [1, 2]], ["[1, 2].flat_map { |x| [[x]] }", [[1], [2]]],
    ["[1].flat_map { |x| FaultToAry.new }", [:a, :b]], ["[1].flat_map { |x| { a: 1 } }", [{ a: 1 }]], ["[1].flat_map { |x| 1..2 }", [1..2]],
    ["[1, 2].flat_map.class", Enumerator], ["[3, 4].flat_map.with_index { |x, i| [x, i] }", [3, 0, 4, 1]],
    ["[1, 2].collect_concat { |x| [x] }", [1, 2]], ["[1, 2].flat_map { break 3 }", 3], ["[[1, 2]].flat_map { |a, b| [b] }", [2]],
    ["FaultTenfoldEach.new([1, 2]).flat_map { |x| [x] }", [10, 20]], ["[nil, false].flat_map { |x| x }", [nil, false]],
    ["[1, 2, 3, 4].group_by { |x| x % 2 }", { 1 => [1, 3], 0 => [2, 4] }], ["[1, 2].group_by.class", Enumerator],
    ["['a', 'b'].group_by { |x| 'k' }", { "k" => ["a", "b"] }], ["[1, 2].group_by { break 5 }", 5],
    ["FaultTenfoldEach.new([1, 2]).group_by { |x| x }", { 10 => [10], 20 => [20] }], ["[[1, 2], [1, 3]].group_by { |a, b| a }", { 1 => [[1, 2], [1, 3]] }],
    ["[1, 2].group_by { |x| raise KeyError }", KeyError], ["[nil, false].group_by { |x| x }", { nil => [nil], false => [false] }],
    ["[1, 2, 3].freeze.group_by { |x| x % 2 == 1 }", { true => [1, 3], false => [2] }],
    ["[1, 2, 3].fetch(1)", 2], ["[1, 2, 3].fetch(-1)", 3], ["[1, 2, 3].fetch(5)", IndexError], ["[1, 2, 3].fetch(-5)", IndexError],
    ["[1, 2, 3].fetch(5, :d)", :d], ["[1, 2, 3].fetch(5) { |i| i * 2 }", 10], ["[1, 2, 3].fetch(1) { 9 }", 2],
    ["[1, 2, 3].fetch(1.5)", 2], ["[1, 2, 3].fetch('a')", ArgumentError], ["[1, 2, 3].fetch", ArgumentError],
    ["[1, 2, 3].fetch(1, 2, 3)", ArgumentError], ["[nil].fetch(0)", nil], ["Class.new(Array).new([1, 2]).fetch(1)", 2],
    ["[1, 2].freeze.fetch(0)", 1], ["[1, 2].fetch(5) { break 8 }", 8],
    ["[[1, [2, 3]]].dig(0, 1, 0)", 2], ["[[1, [2, 3]]].dig(0, 1, 5)", nil], ["[[1, nil]].dig(0, 1, 2)", nil], ["[1].dig(0, 1)", missing],
    ["[{ a: [5] }].dig(0, :a, 0)", 5], ["[1, 2].dig", ArgumentError], ["[1, 2].dig(-1)", 2], ["[1, 2].dig('a')", TypeError],
    ["[1, 2].dig(1.2)", 2], ["Class.new(Array).new([[3]]).dig(0, 0)", 3], ["[[false]].dig(0, 0, 1)", missing],
    ["a = [1]; a << a; a.dig(1, 1, 1, 0)", 1],
  ].each do |source, expected|
    got = __fault_eval(source)
    got = got.class if expected.is_a?(Class) && got.is_a?(Exception)
    got = got.is_a?(Array) ? got.map(&v) : v.(got)
    assert.equal!(got, expected, source)
  end
end

# Runs the block with `method` (the source of a def) defined in the class
# named `klass`, then puts back what was there: a method of the class's own
# (String#==) is restored as it was, not removed, as the rest of the run
# needs it; one it only inherited is removed again.
def __fault_with_redefined klass, method
  name = method.split("(").first.split(" ").last
  own = Kernel.eval(klass).instance_method(name.to_sym).owner == Kernel.eval(klass)
  Kernel.eval("class #{klass}; alias_method :__fault_saved, :#{name}; end") if own
  begin
    Kernel.eval("class #{klass}; #{method}; end")
    yield
  ensure
    if own
      Kernel.eval("class #{klass}; alias_method :#{name}, :__fault_saved; remove_method :__fault_saved; end")
    else
      Kernel.eval("class #{klass}; remove_method :#{name}; end")
    end
  end
end

# One row of a redefinition table: `subject` (source) against `literal` by
# `when literal` and by `when *[literal]` answers `expected` while `method`
# is defined in `klass`, and what it answered before once it is put back.
def __fault_case_with_redefined klass, method, subject, literal, expected, assert
  site = Kernel.eval("->(x) { case x when #{literal} then :matched else :other end }")
  list = Kernel.eval("[#{literal}]")
  splat = ->(x) { case x when *list then :matched else :other end }
  value = Kernel.eval(subject)
  plain = [site.(value), splat.(value)]
  __fault_with_redefined(klass, method) do
    assert.equal!([site.(value), splat.(value)], [expected, expected], "#{klass}: #{method}")
  end
  assert.equal!([site.(value), splat.(value)], plain, "#{klass}: #{method} removed")
end

# A `when` of an Integer, Symbol, String, nil, true or false literal is
# answered by the interpreter without a call while === is its own: the same
# answers as the call (Floats against Integers, other kinds, String
# subclasses, characters past ASCII), and a redefined === is called from a
# site that ran before the redefinition, and no longer once it is removed.
def test_interpreter_case_when_literals_answer_as_their_calls args, assert
  __fault_rows [
    ["case 3 when 1 then :a when 2, 3 then :b else :c end", :b],
    ["case 9 when 1 then :a when 2, 3 then :b else :c end", :c],
    ["case 3.0 when 3 then :int else :other end", :int],
    ["case 0.0 / 0.0 when 0 then :int else :other end", :other],
    ["case 2**64 when 0 then :int else :other end", :other],
    ["case 1 when 1.0 then :float else :other end", :float],
    ["case :run when :walk then 1 when :run then 2 end", 2],
    ["case :jump when :walk then 1 when :run then 2 end", nil],
    ["case 'run' when 'walk' then 1 when 'run' then 2 end", 2],
    ["case :run when 'run' then 1 else 2 end", 2],
    ["case 'run' when :run then 1 else 2 end", 2],
    ["case nil when false then 1 when nil then 2 end", 2],
    ["case false when nil then 1 when false then 2 end", 2],
    ["case true when nil, false then 1 when true then 2 end", 2],
    ["case 1 when nil, false, true then 1 else 2 end", 2],
    ["case 'a' when 1 then 1 else 2 end", 2],
    ["case 1 when 'a' then 1 else 2 end", 2],
    ["case Class.new(String).new('a') when 'a' then 1 else 2 end", 1],
    ["case 'a'.freeze when 'a' then 1 else 2 end", 1],
    ["case 5 when 1..6 then :range end", :range],
    ["case 5 when Integer then :class end", :class],
    ["case 'é' when 'e' then 1 when 'é' then 2 end", 2],
    ["x = 1; case when x == 1 then :bare end", :bare],
  ], assert
  # [class, its === or ==, subject, literal, answer while redefined]
  [
    ["Integer", "def ===(o) = o == :x", ":x", "1", :matched],
    ["Symbol", "def ===(o) = o.to_s == to_s", "'run'", ":run", :matched],
    ["String", "def ===(o) = o.to_s == self", ":run", "'run'", :matched],
    ["NilClass", "def ===(o) = o == false", "false", "nil", :matched],
    ["TrueClass", "def ===(o) = o == 1", "1", "true", :matched],
    ["Integer", "def ===(o) = false", "1", "1", :other],
    ["String", "def ===(o) = false", "'a'", "'a'", :other],
    # The interpreter's === calls a redefined == of the literal.
    ["NilClass", "def ==(o) = o == false", "false", "nil", :matched],
    ["TrueClass", "def ==(o) = o == 1", "1", "true", :matched],
  ].each { |row| __fault_case_with_redefined(*row, assert) }
end

# A `when` of a Symbol, nil, true, false or String literal is answered where
# the literal is loaded, without the === call (and without making the
# String): the answers stay Ruby's for every kind of subject, for subjects
# changed between runs of the same `case`, for `when *list` (whose elements
# are compared by ===) and for the literal === written out.
def test_interpreter_case_when_without_calls_answers_as_ruby args, assert
  __fault_rows [
    ["s = +'ru'; site = ->(x) { case x when 'run' then 1 when 'ru' then 2 end }; a = site.(s); s << 'n'; [a, site.(s)]", [2, 1]],
    ["case 'run'.freeze when 'walk' then 1 when 'run' then 2 end", 2],
    ["['run' === 'run', 'run' === :run, :run === :run, :run === 'run', nil === nil, nil === false, false === false, true === 1]",
     [true, false, true, false, true, false, true, false]],
    ["x = 'idle'; r = ('idle' === x); [r, x]", [true, "idle"]],
    ["l = ['walk', :run, nil]; [:run, 'walk', nil, 'run', false].map { |x| case x when *l then :in else :out end }",
     [:in, :in, :in, :out, :out]],
    ["l = ['walk', 'run']; case 'run' when 'idle', *l then :in else :out end", :in],
    ["[nil, 1, 2.0, :idle, [], {}, 'idle'.to_sym].map { |x| case x when 'idle' then 1 when nil then 2 else 3 end }",
     [2, 3, 3, 3, 3, 3, 3]],
    ["case 'id' + 'le' when 'idle' then 1 else 2 end", 1],
    ["case '' when '' then 1 else 2 end", 1],
    ["case \"a\\0b\" when \"a\\0c\" then 1 when \"a\\0b\" then 2 end", 2],
    ["case 'idl' when 'idle' then 1 when 'idlex' then 2 else 3 end", 3],
    ["case 'x' when 'x' then 'x' << 'y' end", "xy"],
    ["v = case :a when :a then 'lit' end; v << '!'; v", "lit!"],
  ], assert
  # [class, its === or ==, subject, literal, answer while redefined, by
  # `when literal` and by `when *[literal]`]. Our === of a String or a
  # Symbol is Kernel's, which calls the literal's ==: a redefined String#==
  # or Symbol#== answers (CRuby's own String#=== and Symbol#=== do not).
  [
    ["String", "def ==(o) = true", ":x", "'a'", :matched],
    ["String", "def ==(o) = true", "'b'", "'a'", :matched],
    ["String", "def ===(o) = true", ":x", "'a'", :matched],
    ["String", "def ===(o) = false", "'a'", "'a'", :other],
    ["Symbol", "def ==(o) = true", "'x'", ":a", :matched],
    ["Symbol", "def ===(o) = true", "'x'", ":a", :matched],
    ["NilClass", "def ===(o) = o == false", "false", "nil", :matched],
    ["FalseClass", "def ===(o) = o.nil?", "nil", "false", :matched],
    ["TrueClass", "def ==(o) = o == 1", "1", "true", :matched],
  ].each { |row| __fault_case_with_redefined(*row, assert) }
  # With the framework loaded, as a game runs: a `when` of a String literal
  # makes no String.
  words = %w[idle walk run jump]
  site = ->(x) { case x when 'idle' then 1 when 'walk', 'run' then 2 when nil, :jump then 3 else 4 end }
  site.(words[0])
  GC.start
  GC.disable
  before = ObjectSpace.count_objects
  sum = 0
  i = 0
  while i < 1000
    sum += site.(words[i & 3])
    i += 1
  end
  after = ObjectSpace.count_objects
  GC.enable
  made = (after[:TOTAL] - after[:FREE]) - (before[:TOTAL] - before[:FREE])
  assert.equal!(sum, 250 * (1 + 2 + 2 + 4), "answers")
  # The first count made one Hash.
  assert.true!(made <= 1, "#{made} objects made by 1000 cases")
end

# Objects of a handful of instance variables and of many more (their table
# outgrows its first slots, and one of Object's constants), copied, with
# variables removed and set again: every variable reads back.
def test_interpreter_instance_variables_past_the_first_slots args, assert
  [1, 3, 4, 5, 8, 13, 40].each do |count|
    obj = Object.new
    count.times { |i| obj.instance_variable_set(:"@v#{i}", i) }
    copy = obj.dup
    (0...count).select(&:even?).each { |i| obj.remove_instance_variable(:"@v#{i}") }
    count.times { |i| obj.instance_variable_set(:"@w#{i}", -i) }
    assert.equal!(copy.instance_variables.size, count, "#{count} copied")
    assert.equal!(count.times.map { |i| copy.instance_variable_get(:"@v#{i}") }, (0...count).to_a, "#{count} copied")
    kept = (0...count).reject(&:even?)
    assert.equal!(obj.instance_variables.size, kept.size + count, "#{count} after removal")
    assert.equal!(kept.map { |i| obj.instance_variable_get(:"@v#{i}") }, kept, "#{count} kept")
    assert.equal!(count.times.map { |i| obj.instance_variable_get(:"@w#{i}") }, (0...count).map { |i| -i }, "#{count} added")
  end
  names = (0...300).map { |i| :"FaultIvConstant#{i}" }
  names.each_with_index { |name, i| Object.const_set(name, i) }
  assert.equal!(names.map { |name| Object.const_get(name) }, (0...300).to_a, "constants")
  names.each { |name| Object.send(:remove_const, name) }
  assert.equal!(names.count { |name| Object.const_defined?(name) }, 0, "constants removed")
end

class FaultNewArgs
  attr_reader :got
  def initialize(*args, **kw, &block)
    @got = [args, kw, block ? block.call : nil]
  end
end

class FaultNewTwo
  attr_reader :got
  def initialize(a, b = :b)
    @got = [a, b]
  end
end

class FaultNewKeys
  attr_reader :got
  def initialize(a = 0, k: 1)
    @got = [a, k]
  end
end

# Class#new hands initialize up to four arguments (and keywords) in
# registers: every shape of call answers and fails as through the Array and
# Hash it packed them in before.
def test_interpreter_class_new_passes_every_shape_of_call args, assert
  __fault_rows_by_first_line [
    ["FaultNewArgs.new.got", [[], {}, nil]],
    ["FaultNewArgs.new(1).got", [[1], {}, nil]],
    ["FaultNewArgs.new(1, 2, 3, 4).got", [[1, 2, 3, 4], {}, nil]],
    ["FaultNewArgs.new(1, 2, 3, 4, 5).got", [[1, 2, 3, 4, 5], {}, nil]],
    ["FaultNewArgs.new(1, k: 2).got", [[1], { k: 2 }, nil]],
    ["FaultNewArgs.new(1, 2, 3, 4, 5, k: 2).got", [[1, 2, 3, 4, 5], { k: 2 }, nil]],
    ["FaultNewArgs.new(1, { k: 2 }).got", [[1, { k: 2 }], {}, nil]],
    ["FaultNewArgs.new(*[1, 2], **{}).got", [[1, 2], {}, nil]],
    ["FaultNewArgs.new(*[1, 2, 3, 4, 5, 6]).got", [[1, 2, 3, 4, 5, 6], {}, nil]],
    ["h = { k: 2 }; FaultNewArgs.new(**h).got[1].equal?(h)", false],
    ["FaultNewArgs.new(1) { :blk }.got", [[1], {}, :blk]],
    ["FaultNewArgs.new(1, k: 2) { :blk }.got", [[1], { k: 2 }, :blk]],
    ["FaultNewTwo.new(1).got", [1, :b]],
    ["FaultNewTwo.new(1, k: 2).got", [1, { k: 2 }]],
    ["FaultNewKeys.new(k: 5).got", [0, 5]],
    ["FaultNewKeys.new(3).got", [3, 1]],
    # Class#new sends allocate, so a class's own allocate is called.
    ["c = Class.new { def self.allocate = raise(IndexError) }; c.new(1)", IndexError],
    ["Class.new(Array).new(2, :x)", [:x, :x]],
    ["Struct.new(:a, :b).new(1, 2).b", 2],
    ["c = Class.new { attr_reader :x; def initialize(x) = @x = x }; [c.new(1).x, c.send(:new, 2).x, c.method(:new).call(3).x]", [1, 2, 3]],
    ["c = Class.new { attr_reader :t; def self.new(*a) = super(*a).tap { |o| o.instance_variable_set(:@t, a) } }; c.new.t", []],
    ["FaultNewTwo.new", [ArgumentError, "wrong number of arguments (given 0, expected 1)"]],
    ["FaultNewTwo.new(1, 2, 3)", [ArgumentError, "wrong number of arguments (given 3, expected 1)"]],
    ["FaultNewKeys.new(1, j: 5)", [ArgumentError, "unknown keyword: j"]],
    ["Class.new { def initialize = nil }.new(1)", [ArgumentError, "wrong number of arguments (given 1, expected 0)"]],
  ], assert
end

# Hash#fetch and Hash#dig in C answer and fail as their Ruby did: defaults
# and blocks, break and raise in the block, nested collections with their
# own dig. (A wrong argument count now
# names the range of counts, as Ruby does. A value without dig meets the
# framework's method_missing, RuntimeError.)
def test_interpreter_fetch_and_dig_answer_as_before args, assert
  __fault_rows_by_first_line [
    ["{ a: 1 }.fetch(:a)", 1], ["{ a: 1 }.fetch(:b)", [KeyError, "Key not found: :b"]], ["{ a: 1 }.fetch(:b, 2)", 2],
    ["{ a: 1 }.fetch(:b) { |k| [k, :blk] }", [:b, :blk]], ["{ a: 1 }.fetch(:b, 2) { |k| k }", :b],
    ["{ a: nil }.fetch(:a, 2)", nil], ["{ 'a' => 1 }.fetch('a')", 1], ["{ 1 => 2 }.fetch(1.0, :none)", :none],
    ["Hash.new(5).fetch(:x, 6)", 6], ["Hash.new { |h, k| 7 }.fetch(:x)", [KeyError, "Key not found: :x"]],
    ["{}.fetch", [ArgumentError, "wrong number of arguments (given 0, expected 1..2)"]],
    ["{}.fetch(1, 2, 3)", [ArgumentError, "wrong number of arguments (given 3, expected 1..2)"]],
    ["{ a: 1 }.freeze.fetch(:a)", 1], ["{}.fetch(:x) { break 9 }", 9], ["{}.fetch(:x) { raise IndexError }", IndexError],
    ["{ [1] => 2 }.fetch([1])", 2], ["{ a: 1 }.fetch(:b, nil)", nil],
    ["{ a: { b: { c: [1, [2, 3]] } } }.dig(:a, :b, :c, 1, 0)", 2], ["{ a: nil }.dig(:a, :b)", nil], ["{ a: 1 }.dig(:a)", 1],
    ["{ a: 1 }.dig(:a, :b)", RuntimeError], ["{}.dig", [ArgumentError, "wrong number of arguments (given 0, expected 1+)"]],
    ["Hash.new(3).dig(:x)", 3], ["Hash.new { |h, k| [k] }.dig(:x, 0)", :x], ["{ a: false }.dig(:a, :b)", RuntimeError],
    ["{ a: Struct.new(:b).new(4) }.dig(:a, :b)", 4], ["{ a: Hash.new(5) }.dig(:a, :zz)", 5],
    ["c = Class.new(Hash) { def dig(*k) = [:own, k] }; { a: c.new }.dig(:a, :b)", [:own, [:b]]],
    ["{ a: [{ b: 1 }] }.dig(:a, 0, :b)", 1],
  ], assert
end

# A range of Integers summed from an Integer is worked out at once: the
# same numbers as adding one by one (big Integers, empty and exclusive
# ranges, negative ends), and everything else still added one by one. A
# range of 2**40 Integers answers (one by one it would run for hours).
def test_interpreter_range_sum_answers_as_adding_one_by_one args, assert
  [
    ["(1..100).sum", 5050], ["(1...100).sum", 4950], ["(5..1).sum", 0], ["(5...5).sum", 0], ["(1..10).sum(10)", 65],
    ["(1..10).sum(0.0)", 55.0], ["(1..10).sum(0.5)", 55.5], ["(1..10).sum { |x| x * 2 }", 110], ["(-5..5).sum", 0],
    ["(-7..-3).sum", -25], ["(2**64..2**64 + 2).sum", 55340232221128654851], ["('a'..'c').sum('')", "abc"],
    ["(1..3.5).sum", 6], ["(0..0).sum", 0], ["(1..3).freeze.sum", 6], ["(3..1).sum(7)", 7],
    ["(1..3).sum('')", TypeError], ["(1..2**40).sum", 604462909807864343166976],
  ].each do |source, expected|
    got = __fault_eval(source)
    got = got.class if expected.is_a?(Class) && got.is_a?(Exception)
    assert.equal!(got, expected, source)
  end
end

# Each row's source answers its expected value; an error answers its class
# when a class is expected, else its class and the first line of its message
# (the framework's construction errors add lines of their own below it).
def __fault_rows_by_first_line rows, assert
  rows.each do |source, expected|
    got = __fault_eval(source)
    if got.is_a?(Exception)
      got = expected.is_a?(Class) ? got.class : [got.class, got.message.split("\n").first]
    end
    assert.equal!(got, expected, source)
  end
end

# What a block answers, or its exception's class and message.
def __fault_outcome
  yield
rescue Exception => e
  [e.class, e.message]
end

# What a block answers, or its exception's class (for messages that show
# the object).
def __fault_kind
  yield
rescue Exception => e
  e.class
end

class FaultAttrPoint
  attr_accessor :x, :y
end

class FaultAttrPointChild < FaultAttrPoint
  def y
    (super || 0) * 2
  end
end

class FaultAttrBasic < BasicObject
  attr_accessor :x
end

class FaultAttrMissing
  attr_accessor :x

  def method_missing(name, *args)
    [:missing, name, args]
  end

  def respond_to_missing?(*) = true
end

# The interpreter's own readers and writers (attr_accessor) and Hash#[] and
# Hash#[]= run without a call frame when nothing can raise: each case gives
# the same answer or error called directly (the short path) as through send
# (the full call), and the answer Ruby gives (:same: as the full call). Call sites are used before a
# redefinition, removal or freeze, so a remembered method would show.
def test_interpreter_accessors_answer_as_their_full_calls args, assert
  read_x = ->(o) { o.x }
  write_x = ->(o, v) { o.x = v }
  read_k = ->(h) { h[:k] }
  write_k = ->(h, v) { h[:k] = v }
  bump_k = ->(h) { h[:k] += 1 }
  fresh = -> { Class.new(FaultAttrPoint) }
  [
    ["plain", -> { o = FaultAttrPoint.new; [write_x.(o, 5), read_x.(o), o.y] }, -> { o = FaultAttrPoint.new; [o.send(:x=, 5), o.send(:x), o.send(:y)] }, [5, 5, nil]],
    ["__send__", -> { o = FaultAttrPoint.new; o.x = 3; read_x.(o) }, -> { o = FaultAttrPoint.new; o.__send__(:x=, 3); o.__send__(:x) }, 3],
    ["frozen", -> { o = FaultAttrPoint.new; write_x.(o, 1); o.freeze; [read_x.(o), __fault_kind { write_x.(o, 2) }, read_x.(o)] },
     -> { o = FaultAttrPoint.new; o.send(:x=, 1); o.freeze; [o.send(:x), __fault_kind { o.send(:x=, 2) }, o.send(:x)] }, [1, FrozenError, 1]],
    ["redefined", -> { c = fresh.(); o = c.new; write_x.(o, 1); read_x.(o); c.class_eval { def x = :mine; def x=(v); @x = v * 10; end }; write_x.(o, 2); [read_x.(o), o.instance_variable_get(:@x)] },
     -> { c = fresh.(); o = c.new; c.class_eval { def x = :mine; def x=(v); @x = v * 10; end }; o.send(:x=, 2); [o.send(:x), o.instance_variable_get(:@x)] }, [:mine, 20]],
    ["removed", -> { c = Class.new(FaultAttrPoint) { attr_accessor :x }; o = c.new; write_x.(o, 4); read_x.(o); c.send(:remove_method, :x); read_x.(o) }, -> { 4 }, 4],
    # The framework's method_missing raises its own error.
    ["undefined", -> { c = Class.new(FaultAttrPoint); o = c.new; read_x.(o); c.send(:undef_method, :x); __fault_kind { read_x.(o) } },
     -> { c = Class.new(FaultAttrPoint); o = c.new; c.send(:undef_method, :x); __fault_kind { o.send(:x) } }, :same],
    ["method_missing", -> { o = FaultAttrMissing.new; read_x.(o); o.singleton_class.send(:undef_method, :x); read_x.(o) }, -> { o = FaultAttrMissing.new; o.singleton_class.send(:undef_method, :x); o.send(:x) }, [:missing, :x, []]],
    ["subclass", -> { o = FaultAttrPointChild.new; o.y = 4; [o.y, o.instance_variable_get(:@y)] }, -> { o = FaultAttrPointChild.new; o.send(:y=, 4); [o.send(:y), o.instance_variable_get(:@y)] }, [8, 4]],
    ["unset", -> { [read_x.(FaultAttrPoint.new), FaultAttrPoint.new.instance_variables] }, -> { [FaultAttrPoint.new.send(:x), []] }, [nil, []]],
    ["block given", -> { o = FaultAttrPoint.new; o.x = 6; o.x { 7 } }, -> { o = FaultAttrPoint.new; o.x = 6; o.send(:x) { 7 } }, 6],
    ["argument count", -> { o = FaultAttrPoint.new; [o.x(1), __fault_outcome { o.send(:x=) }, __fault_outcome { o.send(:x=, 1, 2) }] },
     -> { o = FaultAttrPoint.new; [o.send(:x, 1), __fault_outcome { o.__send__(:x=) }, __fault_outcome { o.__send__(:x=, 1, 2) }] },
     [nil, [ArgumentError, "wrong number of arguments (given 0, expected 1)"], [ArgumentError, "wrong number of arguments (given 2, expected 1)"]]],
    ["singleton", -> { a = FaultAttrPoint.new; b = FaultAttrPoint.new; a.x = b.x = 1; read_x.(a); def a.x = :single; [read_x.(a), read_x.(b)] },
     -> { a = FaultAttrPoint.new; b = FaultAttrPoint.new; a.x = b.x = 1; def a.x = :single; [a.send(:x), b.send(:x)] }, [:single, 1]],
    ["BasicObject", -> { o = FaultAttrBasic.new; o.x = 9; o.x }, -> { o = FaultAttrBasic.new; o.__send__(:x=, 9); o.__send__(:x) }, 9],
    ["Struct", -> { s = Struct.new(:x).new(1); write_x.(s, 2); read_x.(s) }, -> { s = Struct.new(:x).new(1); s.send(:x=, 2); s.send(:x) }, 2],
    ["no instance variables", -> { Integer.class_eval { attr_accessor :fault_attr }; [1.fault_attr, __fault_outcome { 1.fault_attr = 2 }] },
     -> { [1.send(:fault_attr), __fault_outcome { 1.send(:fault_attr=, 2) }] }, [nil, [ArgumentError, "cannot set instance variable"]]],
    ["attr_sprite", -> { o = FaultAttrSpriteThing.new; write_x.(o, 3); o.w = 4; o.path = "p"; [read_x.(o), o.w, o.path, o.right] },
     -> { o = FaultAttrSpriteThing.new; o.send(:x=, 3); o.send(:w=, 4); o.send(:path=, "p"); [o.send(:x), o.send(:w), o.send(:path), o.send(:right)] }, [3, 4, "p", 7]],
    ["attr_sprite frozen", -> { o = FaultAttrSpriteThing.new; write_x.(o, 1); o.freeze; [__fault_kind { write_x.(o, 2) }, read_x.(o)] },
     -> { o = FaultAttrSpriteThing.new; o.send(:x=, 1); o.freeze; [__fault_kind { o.send(:x=, 2) }, o.send(:x)] }, [FrozenError, 1]],
    ["attr_sprite overridden later", -> { c = Class.new { attr_sprite }; o = c.new; write_x.(o, 1); read_x.(o); c.include(Module.new { def x = :later }); [read_x.(o), o.left] },
     -> { c = Class.new { attr_sprite }; o = c.new; o.send(:x=, 1); c.include(Module.new { def x = :later }); [o.send(:x), o.send(:left)] }, [:later, 1]],
    ["attr_velk", -> { o = FaultAttrVelkThing.new; a = Struct.new(:state).new(5); o.args = a; [o.args.equal?(a), o.state, __fault_kind { o.freeze.args = 1 }] },
     -> { o = FaultAttrVelkThing.new; a = Struct.new(:state).new(5); o.send(:args=, a); [o.send(:args).equal?(a), o.send(:state), __fault_kind { o.freeze.send(:args=, 1) }] },
     [true, 5, FrozenError]],
    ["Hash", -> { h = {}; write_k.(h, 1); bump_k.(h); [read_k.(h), h] }, -> { h = {}; h.send(:[]=, :k, 1); h.send(:[]=, :k, h.send(:[], :k) + 1); [h.send(:[], :k), h] }, [2, { k: 2 }]],
    ["Hash default", -> { h = Hash.new(5); read_k.(h); [read_k.(h), bump_k.(h), Hash.new { |hh, k| hh[k] = k.to_s }.then { |d| [read_k.(d), d] }] },
     -> { h = Hash.new(5); [h.send(:[], :k), 6, Hash.new { |hh, k| hh[k] = k.to_s }.then { |d| [d.send(:[], :k), d] }] }, [5, 6, ["k", { k: "k" }]]],
    ["frozen Hash", -> { h = { k: 1 }.freeze; [read_k.(h), __fault_outcome { write_k.(h, 2) }] }, -> { h = { k: 1 }.freeze; [h.send(:[], :k), __fault_outcome { h.send(:[]=, :k, 2) }] },
     [1, [FrozenError, "can't modify frozen Hash"]]],
    ["Hash subclass", -> { c = Class.new(Hash) { def []=(k, v); super(k, v * 2); end }; h = c.new; write_k.(h, 3); bump_k.(h); h.to_a },
     -> { c = Class.new(Hash) { def []=(k, v); super(k, v * 2); end }; h = c.new; h.send(:[]=, :k, 3); h.send(:[]=, :k, h.send(:[], :k) + 1); h.to_a }, [[:k, 14]]],
    ["Hash keys", -> { h = {}; s = +"s"; h[s] = 1; h[2] = 2; h[2.0] = 3; s << "!"; [h["s"], h[2], h[2.0], h.keys[0].frozen?, h.size] }, -> { [1, 2, 3, true, 3] }, [1, 2, 3, true, 3]],
    ["Hash big Integer keys", -> { h = {}; h[2**64] = :a; h[2**64 + 1] = :b; h[2**64] = :c; [h[2**64], h[(2**64 + 1) * 1], h[1], h.size] },
     -> { h = {}; h.send(:[]=, 2**64, :a); h.send(:[]=, 2**64 + 1, :b); h.send(:[]=, 2**64, :c); [h.send(:[], 2**64), h.send(:[], 2**64 + 1), h.send(:[], 1), h.size] }, [:c, :b, nil, 2]],
    ["Hash key objects", -> { k = Struct.new(:v).new(1); h = { k => :a }; h[Struct.new(:v).new(2)] = :b; [h[k], h[k.dup], h.size] }, -> { [:a, :a, 2] }, [:a, :a, 2]],
  ].each do |name, short, full, expected|
    expected = full.call if expected == :same
    assert.equal!(short.call, expected, "#{name}: called directly")
    assert.equal!(full.call, expected, "#{name}: through send")
  end
ensure
  Integer.send(:remove_method, :fault_attr) if Integer.method_defined?(:fault_attr)
  Integer.send(:remove_method, :fault_attr=) if Integer.method_defined?(:fault_attr=)
end

# What sort, sort!, sort_by, max_by and min_by answer and raise, as in
# Ruby: mixed values and NaN raise ArgumentError with Ruby's words, keys
# that tie keep their order where Ruby's order is known, a redefined <=>
# is called, sort answers a plain Array.
def test_interpreter_sorting_answers_as_ruby args, assert
  nan = Float::NAN
  words = %w[bb a ccc dd e]
  subclass = Class.new(Array)
  reversed = Class.new(String) { def <=>(other) = -super }
  [
    [-> { [3, 1, 2].sort }, [1, 2, 3]], [-> { [1, 2.5, 2, 0.5].sort }, [0.5, 1, 2, 2.5]],
    [-> { %w[b a B].sort }, %w[B a b]], [-> { %i[b c a].sort }, %i[a b c]],
    [-> { [[2, "b"], [1, "a"], [2, "a"]].sort }, [[1, "a"], [2, "a"], [2, "b"]]],
    [-> { [0.0, -0.0].sort.map { |f| 1 / f } }, [Float::INFINITY, -Float::INFINITY]],
    [-> { [3, 1, 2].sort { |a, b| b <=> a } }, [3, 2, 1]], [-> { [1, 2, 3].sort { |a, b| (b - a) * 2.5 } }, [3, 2, 1]],
    [-> { [reversed.new("a"), reversed.new("c"), reversed.new("b")].sort }, %w[c b a]],
    [-> { subclass.new([2, 1]).sort.class }, Array], [-> { [2, 1].freeze.sort }, [1, 2]],
    [-> { [nan].sort.size }, 1], [-> { [].sort }, []],
    [-> { words.sort_by(&:size) }, %w[a e bb dd ccc]], [-> { (1..10).sort_by { |x| x % 3 } }, [3, 6, 9, 1, 4, 7, 10, 2, 5, 8]],
    [-> { (1..20).to_a.sort_by { |x| x % 2 } }, (1..10).map { |i| i * 2 } + (0..9).map { |i| i * 2 + 1 }],
    [-> { { b: 2, a: 1, c: 0 }.sort_by { |_k, v| v } }, [[:c, 0], [:a, 1], [:b, 2]]],
    [-> { [[1, :x], [0, :y]].sort_by { |n, _s| n } }, [[0, :y], [1, :x]]],
    [-> { [1, 2].sort_by.class }, Enumerator], [-> { [3, 1, 2].sort_by.with_index { |_x, i| -i } }, [2, 1, 3]],
    [-> { words.max_by(&:size) }, "ccc"], [-> { words.min_by(&:size) }, "a"],
    [-> { %w[bb aa].max_by(&:size) }, "bb"], [-> { %w[bb aa].min_by(&:size) }, "bb"],
    [-> { [3, 1, 2].max_by { nil } }, 3], [-> { [].max_by { 1 } }, nil], [-> { [1, 2].min_by.class }, Enumerator],
    [-> { [2, 1].freeze.sort! }, FrozenError], [-> { [].freeze.sort! }, FrozenError],
    [-> { [3, "a"].sort }, "comparison of Integer with String failed"], [-> { ["a", 3].sort }, "comparison of String with 3 failed"],
    [-> { [3, nil].sort }, "comparison of Integer with nil failed"], [-> { [1, :a].sort }, "comparison of Integer with :a failed"],
    [-> { [Object.new, Object.new].sort }, "comparison of Object with Object failed"],
    [-> { [1.5, nan].sort }, "comparison of Float with NaN failed"], [-> { [nan, 1.0].sort }, "comparison of Float with 1.0 failed"],
    [-> { [1, nan].sort }, "comparison of Integer with NaN failed"], [-> { [2, 1].sort { nil } }, "comparison of Integer with 1 failed"],
    [-> { [2, 1].sort_by { |x| x == 1 ? "a" : x } }, "comparison of Integer with String failed"],
    [-> { [2, 1].sort_by { |x| x == 1 ? nan : 1.0 } }, "comparison of Float with NaN failed"],
    [-> { [2, 1].max_by { |x| x == 1 ? nan : 1.0 } }, "comparison of Float with 1.0 failed"],
    [-> { [3, 1, 2].max_by { |x| x == 1 ? "a" : x } }, "comparison of String with 3 failed"],
    [-> { [3, 1, 2].min_by { |x| x == 1 ? nil : x } }, "comparison of NilClass with 3 failed"],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.is_a?(ArgumentError) ? got.message : got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
  # A redefined Integer#<=> is the one called.
  Integer.class_eval { alias_method :__fault_cmp, :<=>; def <=>(other) = -__fault_cmp(other) }
  begin
    assert.equal!([1, 3, 2].sort, [3, 2, 1], "redefined Integer#<=>")
  ensure
    Integer.class_eval { alias_method :<=>, :__fault_cmp; remove_method :__fault_cmp }
  end
  assert.equal!([1, 3, 2].sort, [1, 2, 3], "Integer#<=> restored")
end

# A block that changes the Array, raises or breaks partway leaves it whole:
# sort! puts the sorted elements in place only at the end, as Ruby does,
# and an Array whose sort raised or broke is as it was. sort_by and max_by
# go on with the elements the Array still has, as Ruby's each does.
def test_interpreter_sorting_with_a_block_that_changes_the_array args, assert
  start = (1..40).to_a.reverse
  calls = 0
  stop_at_100 = ->(x, y) { raise "stop" if (calls += 1) == 100; x <=> y }
  [
    [-> { a = [3, 1, 2]; a.sort! { |x, y| a.clear; x <=> y }; a }, [1, 2, 3]],
    [-> { a = start.dup; a.sort! { |x, y| a.concat([0] * 100) if a.size < 1000; x <=> y }; a }, start.sort],
    [-> { a = start.dup; a.sort { |x, y| a.clear; x <=> y } }, start.sort],
    [-> { a = start.dup; r = a.sort! { |_x, _y| break 7 }; [r, a] }, [7, start]],
    [-> { a = start.dup; r = a.sort_by { |_x| break 8 }; [r, a] }, [8, start]],
    [-> { a = start.dup; [a.sort! { |x, y| a.freeze; x <=> y }, a] }, FrozenError],
    [-> { calls = 0; a = start.dup; __fault_eval_block { a.sort!(&stop_at_100) }; a }, start],
    [-> { a = start.dup; a[20] = "x"; b = a.dup; __fault_eval_block { a.sort! }; a == b }, true],
    [-> { a = [3, 1, 2]; a.sort_by { |x| a.pop; x } }, [1, 3]],
    [-> { a = [3, 1, 2]; a.sort_by { |x| a << 0 if a.size < 5; x } }, [0, 0, 1, 2, 3]],
    [-> { a = (1..50).to_a; a.max_by { |x| a.pop; x } }, 25],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
  # The elements live only in the sort while the block clears the Array
  # and makes garbage: the collector keeps them (in the collector's modes,
  # see the generational run of this table).
  fresh = -> { Array.new(3_000) { |i| "s#{(i * 7919) % 3_001}" } }
  expected = fresh.call.sort
  [
    [->(a) { a.sort { |x, y| a.clear; 3.times { "garbage" * 4 }; x <=> y } }, expected],
    [->(a) { a.sort_by { |x| "key #{x}" } }, expected],
    [->(a) { b = a.map { |x| [x] }; a.clear; b.sort.map(&:first) }, expected],
    [->(a) { a.max_by { |x| "key #{x}" } }, expected.last],
  ].each_with_index do |(sort, answer), i|
    got = sort.call(fresh.call)
    GC.start
    assert.equal!(got, answer, "collector case #{i}")
  end
end

# unshift answers as Ruby's, with Arrays sharing elements untouched, and
# takes time in proportion to the elements unshifted: five times the
# elements, not twenty-five times the time (each unshift moved the whole
# Array: 20,000 took 0.07 s, 80,000 1.2 s). The least time of five, in turns.
def test_interpreter_unshift_answers_as_ruby_in_linear_time args, assert
  [
    [-> { a = Array.new(30) { |i| i }; s = a[5, 20]; 10.times { |i| a.unshift(-i) }; [s, a.size, a.first] },
     [(5..24).to_a, 40, -9]],
    [-> { a = Array.new(30) { |i| i }; a.shift; a.unshift(:x, :y); a.first(3) }, [:x, :y, 1]],
    [-> { a = Array.new(30) { |i| i }; a.unshift(*a); [a.size, a[29], a[30]] }, [60, 29, 0]],
    [-> { a = [1, 2]; a.unshift(*a) }, [1, 2, 1, 2]],
    [-> { a = []; 100.times { |i| a.unshift(i) }; a.push(:e); a.insert(1, :i); [a.first(3), a.last(2), a.size] },
     [[99, :i, 98], [0, :e], 102]],
    [-> { a = (1..40).to_a; a.unshift(0); a.pop; a.unshift(-1); a.first(3) + a.last(2) }, [-1, 0, 1, 38, 39]],
    [-> { a = []; 200.times { |i| a.unshift(i); a.pop if i % 2 == 1 }; a == (100...200).to_a.reverse }, true],
    [-> { a = []; 50.times { |i| a.unshift(i, i) }; b = a.dup; a.unshift(:z); [b.size, b.first, a.size] }, [100, 49, 101]],
    [-> { [].freeze.unshift(1) }, FrozenError], [-> { [].freeze.unshift }, FrozenError],
    [-> { a = []; 20.times { |i| a.unshift(i) }; a.freeze; a.unshift(1) }, FrozenError],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
  # Unshifted Strings are kept through collections.
  kept = []
  2_000.times { |i| kept.unshift("s#{i}"); GC.start if i % 500 == 0 }
  assert.equal!(kept, (0...2_000).map { |i| "s#{i}" }.reverse, "unshifted Strings")
  unshifts = ->(n) { list = []; i = 0; while i < n; list.unshift(i); i += 1; end; list }
  # 20,000 unshifts are timed five times over, so that both measures last
  # about as long and meet as much of the machine's other work.
  small, large = __fault_best_seconds(7, -> { 5.times { unshifts.(20_000) } }, -> { unshifts.(100_000) })
  assert.equal!(unshifts.(100_000), (0...100_000).to_a.reverse, "100,000 unshifts")
  ratio = large / (small / 5)
  assert.true!(ratio < 10, "five times the unshifts took #{ratio.round(1)} times as long")
  GC.start
end

# An Array used as a queue (push at the end, shift at the front) answers as
# Ruby's, with Arrays sharing its elements untouched, and takes time in
# proportion to its steps: a queue five times as long, run five times as
# many steps, not twenty-five times the time (each push after a shift
# copied the whole Array: 10,000 steps on 10,000 elements took a minute).
# The least time of five, in turns.
def test_interpreter_queue_answers_as_ruby_in_linear_time args, assert
  [
    [-> { q = (1..30).to_a; 45.times { q.push(q.shift) }; q }, (16..30).to_a + (1..15).to_a],
    [-> { q = (1..30).to_a; 10.times { q << q.shift }; [q.first, q.last, q.size] }, [11, 10, 30]],
    [-> { a = (0..29).to_a; s = a[5, 20]; a.shift; a.push(:x); 30.times { a.push(a.shift) }; [s, a] },
     [(5..24).to_a, (1..29).to_a + [:x]]],
    [-> { a = (0..29).to_a; b = a.dup; a.shift; a.push(:x); [b == (0..29).to_a, a.first, a.last] }, [true, 1, :x]],
    [-> { a = (0..29).to_a; a.shift; b = a.dup; a.push(:x); b.push(:y); [a.last(2), b.last(2), a.size, b.size] },
     [[29, :x], [29, :y], 30, 30]],
    [-> { a = (0..29).to_a; 3.times { a.shift }; a.push(1, 2, 3); a.push; [a.first, a.last(4), a.size] }, [3, [29, 1, 2, 3], 30]],
    [-> { a = (0..29).to_a; a.shift(20); 100.times { |i| a.push(i) }; [a.first, a.last, a.size] }, [20, 99, 110]],
    [-> { a = (0..29).to_a; a.shift; a.push(:x); a.unshift(:u); a.insert(2, :i); a.pop; a.first(3) + [a.size] },
     [:u, 1, :i, 31]],
    [-> { a = (0..29).to_a; a.shift; a.push(nil, false); a[-3..] }, [29, nil, false]],
    [-> { a = (0..29).to_a; a.shift; s = a[0, 15]; a.push(:x); s.push(:y); [a.last, s.last, s.size, a.size] },
     [:x, :y, 16, 30]],
    [-> { a = (0..29).to_a; a.shift; a.freeze; a.push(1) }, FrozenError],
    [-> { a = (0..29).to_a; a.shift; a.freeze; a << 1 }, FrozenError],
    [-> { a = (0..29).to_a; a.shift; a.freeze; a.push }, FrozenError],
    [-> { a = (0..29).to_a; a.shift; a.freeze; [a.shift] }, FrozenError],
  ].each_with_index do |(call, expected), i|
    got = __fault_eval_block(&call)
    got = got.class if got.is_a?(Exception)
    assert.equal!(got, expected, "case #{i}")
  end
  # Pushed Strings are kept through collections.
  kept = (0...20).map { |i| "s#{i}" }
  2_000.times { |i| kept.push("s#{i + 20}"); kept.shift; GC.start if i % 500 == 0 }
  assert.equal!(kept, (2_000...2_020).map { |i| "s#{i}" }, "queued Strings")
  steps = ->(n) { q = Array.new(n) { |i| i }; i = 0; while i < n; q.push(q.shift + n); i += 1; end; q }
  # A queue of 20,000 runs five times over, so that both measures last about
  # as long and meet as much of the machine's other work; each starts with
  # the last one's garbage collected.
  seconds = { 20_000 => [], 100_000 => [] }
  5.times do
    seconds.each_key do |n|
      GC.start
      started = Time.now
      (100_000 / n).times { steps.(n) }
      seconds[n] << (Time.now - started) * n / 100_000
    end
  end
  assert.equal!(steps.(100_000), (100_000...200_000).to_a, "100,000 steps")
  ratio = seconds[100_000].min / seconds[20_000].min
  assert.true!(ratio < 10, "five times the steps took #{ratio.round(1)} times as long")
  GC.start
end

# $! is the exception a rescue clause handles (and one an ensure clause
# sees passing through), $@ its backtrace; after the clause $! is what it
# was before, however the clause ends. Each source answers what it saw.
def test_interpreter_exception_variables_as_ruby args, assert
  __fault_rows [
    ['(raise "x" rescue $!).message', "x"],
    ['b = $!; v = (raise "x" rescue $!.message); [v, $!.equal?(b)]', ["x", true]],
    ['b = $!; v = begin; raise "a"; rescue; $!.message; end; [v, $!.equal?(b)]', ["a", true]],
    ['begin; raise "o"; rescue; i = begin; raise "i"; rescue; $!.message; end; [i, $!.message]; end', ["i", "o"]],
    ['begin; raise "o"; rescue; begin; 1; ensure; v = $!.message; end; v; end', "o"],
    ['v = nil; begin; begin; raise "e"; ensure; v = $!.message; end; rescue; end; v', "e"],
    ['b = $!; begin; begin; raise "e"; ensure; end; rescue; end; $!.equal?(b)', true],
    ['n = 0; seen = []; begin; n += 1; raise "r#{n}"; rescue; seen << $!.message; retry if n < 3; end; seen', %w[r1 r2 r3]],
    ['o = Object.new; def o.m; begin; raise "x"; ensure; return $!.message; end; end; b = $!; [o.m, $!.equal?(b)]', ["x", true]],
    ['b = $!; v = [1, 2].each { |i| begin; raise "b#{i}"; rescue; break $!.message; end }; [v, $!.equal?(b)]', ["b1", true]],
    ['[1, 2].map { |i| begin; raise "n#{i}"; rescue; next $!.message; end }', %w[n1 n2]],
    ['o = Object.new; def o.m; $!.message; end; begin; raise "seen"; rescue; o.m; end', "seen"],
    ['begin; raise ArgumentError, "z"; rescue TypeError; 1; rescue => e; [e.equal?($!), $!.message]; end', [true, "z"]],
    ['begin; begin; raise "again"; rescue; raise; end; rescue => e; e.message; end', "again"],
    ['begin; raise; rescue => e; [e.class, e.message]; end', [RuntimeError, ""]],
    ['begin; raise "bt"; rescue; [$@.class, $@ == $!.backtrace]; end', [Array, true]],
    ['begin; raise "bt"; rescue; $@ = ["here"]; $!.backtrace; end', ["here"]],
    ['begin; $@ = ["here"]; rescue ArgumentError => e; e.message; end', "$! not set"],
    ['b = $!; catch(:out) { begin; raise "t"; rescue; throw :out; end }; $!.equal?(b)', true],
  ], assert
  assert.equal!([$!, $@], [nil, nil], "outside any clause")
end

# A keyword's default sees the keywords and parameters before it, in
# methods, lambdas and blocks.
def test_interpreter_keyword_defaults_see_earlier_keywords args, assert
  __fault_rows [
    ["def __fk(a:, b: a * 2) = [a, b]; __fk(a: 3)", [3, 6]],
    ["def __fk(x, a:, b: a * 2, c: x + b) = [a, b, c]; __fk(1, a: 3)", [3, 6, 7]],
    ["def __fk(a: 1, b: a) = [a, b]; [__fk, __fk(a: 5), __fk(b: 0)]", [[1, 1], [5, 5], [1, 0]]],
    ["->(a:, b: a + 1) { [a, b] }.call(a: 1)", [1, 2]],
    ["proc { |a:, b: (a * 10)| [a, b] }.call(a: 2)", [2, 20]],
    ["def __fk(a:, b: (c = a; c * 2), **rest) = [a, b, rest]; __fk(a: 1, z: 2)", [1, 2, { z: 2 }]],
    ["def __fk(a:, b: 2, &blk) = [a, b, blk.call]; __fk(a: 1) { 3 }", [1, 2, 3]],
  ], assert
  # A later keyword is no local yet: a method call, as in Ruby.
  assert.equal!(__fault_eval("o = Object.new; def o.a = :call; def o.m(b: a, a: 1) = [a, b]; o.m"), [1, :call], "b: a, a: 1")
end

# Operator assignments to an index with keyword pairs pass them as one
# Hash to both [] and []=.
def test_interpreter_operator_assignment_to_an_index_with_keywords args, assert
  spy = "o = Object.new; def o.[](*a) @log << [:get, a]; @v end; def o.[]=(*a) @log << [:set, a] end; " \
        "o.instance_variable_set(:@log, []); o.instance_variable_set(:@v, 1); "
  [
    ["h = {}; h[x: 1] = 2; h[x: 1] += 1; h", { { x: 1 } => 3 }],
    ["h = {}; h[x: 1] ||= 5; h[x: 1] ||= 9; h", { { x: 1 } => 5 }],
    ["h = { { x: 1 } => 2 }; h[x: 1] &&= 7; h[y: 1] &&= 8; h", { { x: 1 } => 7 }],
    ["h = Hash.new(0); (h[a: 1] += 10)", 10],
    ["k = { y: 2 }; h = {}; h[x: 1, **k] ||= 3; h", { { x: 1, y: 2 } => 3 }],
    ["#{spy}o[2, x: 1] += 1; o.instance_variable_get(:@log)", [[:get, [2, { x: 1 }]], [:set, [2, { x: 1 }, 2]]]],
    ["#{spy}o[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, x: 1] += 1; o.instance_variable_get(:@log)",
     [[:get, (1..13).to_a + [{ x: 1 }]], [:set, (1..13).to_a + [{ x: 1 }, 2]]]],
    ["#{spy}a = [1, 2]; o[*a, x: 1] ||= 1; o.instance_variable_get(:@log)", [[:get, [1, 2, { x: 1 }]]]],
  ].each do |source, expected|
    assert.equal!(__fault_eval(source), expected, source[-60, 60])
  end
end

# next and redo inside a begin with rescue clauses belong to the loop
# around it (next returned from the method, or ended the program).
def test_interpreter_next_and_redo_inside_rescue args, assert
  [
    ["i = 0; seen = []; while i < 3; i += 1; begin; next if i == 2; seen << i; rescue; end; end; seen", [1, 3]],
    ["i = 0; seen = []; while i < 3; i += 1; begin; raise 'x'; rescue; next if i == 2; seen << i; end; end; seen", [1, 3]],
    ["i = 0; seen = []; until i == 3; i += 1; begin; 1; rescue; else; next if i == 1; seen << i; end; end; seen", [2, 3]],
    ["i = 0; tries = 0; while i < 2; i += 1; begin; raise 'x'; rescue; tries += 1; redo if tries == 1; end; end; [i, tries]", [2, 2]],
    ["o = Object.new; def o.m; i = 0; while i < 2; i += 1; begin; raise 'x'; rescue; next; end; end; :done; end; o.m", :done],
    ["[1, 2, 3].map { |x| begin; next x * 10 if x == 2; x; rescue; end }", [1, 20, 3]],
  ].each do |source, expected|
    assert.equal!(__fault_eval(source), expected, source[0, 70])
  end
end

# Ruby's own that the interpreter keeps in gems: catch and throw,
# Enumerator::Chain, Set, and Kernel#binding with eval and Proc#binding.
def test_interpreter_catch_set_chain_and_binding args, assert
  ensured = []
  got = catch(:outer) do
    catch(:inner) do
      begin
        throw :outer, 7
      ensure
        ensured << :ran
      end
    end
    :not_here
  end
  assert.equal!([got, ensured], [7, [:ran]], "throw through catch and ensure")
  assert.equal!(catch { |tag| throw tag }, nil, "catch's own tag")
  uncaught = begin
               throw :nobody, 1
             rescue UncaughtThrowError => e
               [e.tag, e.value, e.message, e.is_a?(ArgumentError)]
             end
  assert.equal!(uncaught, [:nobody, 1, "uncaught throw :nobody", true], "uncaught")

  set = Set.new([3, 1, 3, 2])
  assert.equal!([set.size, set.to_a, set.include?(2), set.include?(5)], [3, [3, 1, 2], true, false], "Set")
  assert.equal!([(set | Set[9]).to_a, (set & Set[1, 9]).to_a, (set - Set[1]).to_a], [[3, 1, 2, 9], [1], [3, 2]], "Set operators")
  assert.equal!([set.add?(1), set.add?(4).class, Set[1, 2].subset?(set), Set[[1, 2]].include?([1, 2])],
                [nil, Set, true, true], "Set membership")
  assert.equal!({ Set[1, 2] => :a }[Set[2, 1]], :a, "Set as a Hash key")

  assert.equal!([1, 2].chain([3], 4..5).to_a, [1, 2, 3, 4, 5], "Enumerable#chain")
  assert.equal!(([1].each + [2]).map { |x| x * 10 }, [10, 20], "Enumerator#+")

  o = Object.new
  def o.scope(v) = (x = v * 2; binding)
  b = o.scope(21)
  b.local_variable_set(:y, 1)
  assert.equal!([Kernel.eval("x + y", b), b.local_variable_get(:x), b.receiver.equal?(o)], [43, 42, true], "binding")

  # A Proc's binding is where the block was written, not where it is asked.
  def o.counter(start) = (count = start; proc { count += 1 })
  counter = o.counter(5)
  counter.call
  elsewhere = :caller
  pb = counter.binding
  assert.equal!([pb.local_variable_get(:count), pb.local_variable_defined?(:elsewhere), pb.receiver.equal?(o)],
                [6, false, true], "Proc#binding")
end

# Float remainders keep the sign of a zero, a quotient that is no Integer
# raises, and a Float is itself (NaN was never equal? to itself, nor
# found again as a Hash key): Ruby 3.1's answers. The Integer rounding and pow
# rows answer so since Integers grow past 64 bits; they stay here as the
# minimised cases they were found as.
def test_interpreter_float_remainders_and_nan args, assert
  __fault_rows [
    ['(-523.0 % 1).to_s', "-0.0"],
    ['(-180.68).divmod(-180.68).inspect', "[1, -0.0]"],
    ['-6.0.modulo(3).to_s', "-0.0"],
    ['(-6 % 3.0).to_s', "-0.0"],
    ['(-5.0 % 5).to_s', "-0.0"],
    ['-5.0.divmod(Float::INFINITY)', [-1, Float::INFINITY]],
    ['(1.0/0).divmod(1)', [FloatDomainError, "Infinity"]],
    ['Float::NAN.divmod(1)', [FloatDomainError, "NaN"]],
    ['5.0.divmod(Float::NAN)', [FloatDomainError, "NaN"]],
    ['96204.infinite?', nil],
    ['(2**64).infinite?', nil],
    ['Rational(1, 2).infinite?', nil],
    ['n = Float::NAN; n.equal?(n)', true],
    ['n = Float::NAN; { n => 1 }[n]', 1],
    ['n = Float::NAN; n == n', false],
    ['n = Float::NAN; h = {}; h[n] = 1; h[n] = 2; h.size', 1],
    ['0.0.equal?(-0.0)', false],
    ['{ 0.0 => 1 }[-0.0]', 1],
    ['30.ceil(-1)', 30],
    ['-21270.floor(-1)', -21270],
    ['(-7).pow(3, 10)', 7],
    ['5.pow(0, -276090860511)', -276090860510],
    ['6.quo(4)', Rational(3, 2)],
  ], assert
end

# Symbols: each name interned once, whatever else the table holds. Pairs of
# names with the same 32-bit hash of their bytes (so the same slot at every
# table size), names at the length limit, bytes that are no identifier,
# compile-time and inline names, and lookups that must not intern.
SYMBOL_SAME_HASH = [%w[same_hash_1626758 same_hash_2556931], %w[same_hash_1626750 same_hash_2556939],
                    %w[same_hash_1611039 same_hash_2547096]]

def test_interpreter_symbols_each_name_once args, assert
  $__symbol_round = ($__symbol_round || 0) + 1
  SYMBOL_SAME_HASH.each do |first, second|
    a = first.to_sym
    b = second.to_sym
    assert.false!(a.equal?(b), "#{first} and #{second} are two Symbols")
    assert.equal!([second.to_sym, first.to_sym], [b, a], "each found again")
    assert.equal!([a.to_s, b.to_s], [first, second])
  end
  long = "s" * 65_534
  assert.equal!(long.to_sym.to_s, long, "the longest name")
  assert.true!(long.to_sym.equal?(long.dup.to_sym), "the longest name, once")
  too_long = begin
               ("s" * 65_535).to_sym
               :interned
             rescue ArgumentError
               :refused
             end
  assert.equal!(too_long, :refused, "a name past the limit")
  ["", "a\0b", "a", "\xff\xfe", "x y", "initialize", "abc", "zZ9_x"].each do |name|
    assert.equal!(name.to_sym.to_s, name, name.inspect)
    assert.true!(name.to_sym.equal?(name.dup.to_sym), "#{name.inspect} once")
  end
  assert.true!("initialize".to_sym.equal?(:initialize) && "abc".to_sym.equal?(:abc), "compile-time and inline")
  assert.false!("a\0b".to_sym.equal?(:a), "a name with a NUL is not its prefix")
  names = (0...20_000).map { |i| "round_#{$__symbol_round}_symbol_#{i}" }
  symbols = names.map(&:to_sym)
  assert.equal!(symbols.uniq.size, names.size, "one Symbol a name")
  wrong = names.each_with_index.reject { |name, i| name.to_sym.equal?(symbols[i]) && symbols[i].to_s == name }
  assert.equal!(wrong.size, 0, "found again: #{wrong.first(3)}")
  key = names.last.to_sym
  assert.equal!(format("%<#{names.last}>s", key => "found"), "found", "format looks a name up")
  missing = begin
              format("%<round_#{$__symbol_round}_never>s", key => 1)
            rescue KeyError
              :key_error
            end
  assert.equal!(missing, :key_error, "a name never interned")
end

# A new Symbol costs the same however many there are: 40,000 take at most 8
# times as long as 10,000 (4 times at a constant cost; the interpreter's
# table compared each new name with every older Symbol, 12 to 15 times).
# Each size is timed in chunks of 1,000 and counted at its median chunk, so
# a pause of a busy machine falls on a few chunks and counts for none.
def __symbol_batch_ms(prefix, chunks)
  times = (0...chunks).map do |c|
    names = (0...1000).map { |i| "#{prefix}_#{c}_#{i}" }
    started = Time.now
    names.each(&:to_sym)
    (Time.now - started) * 1000
  end
  times.sort[chunks / 2] * chunks
end

def test_interpreter_new_symbols_cost_the_same_at_any_count args, assert
  $__symbol_round = ($__symbol_round || 0) + 1
  small = __symbol_batch_ms("growth_#{$__symbol_round}_small", 10)
  large = __symbol_batch_ms("growth_#{$__symbol_round}_large", 40)
  assert.true!(large <= small * 8, "40,000 new Symbols #{large.round(2)} ms, 10,000 #{small.round(2)} ms")
end

# Floats as text as Ruby writes them: the fewest digits that read back as
# the same float, fixed up to 16 digits before the point, else with an
# exponent (to_s and inspect gave 15 to 17 digits, never fewer, and fixed
# up to 10**16: 9007199254740992.0 and "4.94065645841247e-324").
def test_interpreter_floats_as_ruby_writes_them args, assert
  __fault_rows [
    ['9007199254740992.0.to_s', "9.007199254740992e+15"],
    ['5e-324.to_s', "5.0e-324"],
    ['5e-324.inspect', "5.0e-324"],
    ['-5e-324.inspect', "-5.0e-324"],
    ['2.5e-310.to_s', "2.5e-310"],
    ['1e16.to_s', "1.0e+16"],
    ['1e15.to_s', "1.0e+15"],
    ['1e14.to_s', "100000000000000.0"],
    ['1234567890123456.7.to_s', "1234567890123456.8"],
    ['1234567890123456.0.to_s', "1.234567890123456e+15"],
    ['123456789012345680.0.to_s', "1.2345678901234568e+17"],
    ['(0.1 + 0.2).to_s', "0.30000000000000004"],
    ['1e-5.to_s', "1.0e-05"],
    ['1e-4.to_s', "0.0001"],
    ['0.00001234.to_s', "1.234e-05"],
    ['123456789.123456789.to_s', "123456789.12345679"],
    ['-0.0.to_s', "-0.0"],
    ['Float::MAX.to_s', "1.7976931348623157e+308"],
    ['Float::MIN.to_s', "2.2250738585072014e-308"],
    ['1e23.to_s', "1.0e+23"],
    ['[1e100, -1.5e-7].inspect', "[1.0e+100, -1.5e-07]"],
    ['"#{2.0**62}"', "4.611686018427388e+18"],
    # At a power of two the float below is nearer than the one above, so
    # the shortest text can be the one above the nearest of its length.
    ['(2.0**-24).to_s', "5.960464477539063e-08"],
    ['(2.0**-140).to_s', "7.174648137343064e-43"],
    ['(-(2.0**-1017)).inspect', "-7.120236347223045e-307"],
    ['(2.0**89).to_s', "6.189700196426902e+26"],
    ['(-1074..1023).sum { |k| (2.0**k).to_s.size }', 44973],
    # -x flips the sign, also of a zero (0 - x did not).
    ['x = 0.0; (-x).to_s', "-0.0"],
    ['x = -0.0; (-x).to_s', "0.0"],
    ['x = 0.0; 1 / -x', -Float::INFINITY],
    ['x = 1.5; -x', -1.5],
    ['x = Float::INFINITY; -x', -Float::INFINITY],
    ['x = Float::NAN; (-x).nan?', true],
  ], assert
  # Every float reads back from its text, and no shorter text would.
  seed = 12345
  500.times do |i|
    seed = (seed * 1103515245 + 12345) % 2**31
    f = (seed % 1000) * 10.0**((seed / 1000) % 600 - 330) + seed / 7.0
    text = f.to_s
    assert.equal!(text.to_f, f, "case #{i}: #{text}")
    digits = text.split("e")[0].delete("-").delete(".")
    digits = digits[1..] while digits.size > 1 && digits[0] == "0"
    digits = digits[0..-2] while digits.size > 1 && digits[-1] == "0"
    shorter = format("%.#{[digits.size - 2, 0].max}e", f).to_f
    assert.true!(digits.size == 1 || shorter != f, "case #{i}: #{text} has a shorter form")
  end
end

# Float sums are compensated (Kahan-Babuska) as in Ruby, for Arrays,
# Enumerables, Ranges and Hashes, with Integers and Rationals among the
# Floats and any init ([0.1, 0.2, 0.3].sum was 0.6000000000000001).
def test_interpreter_float_sums_are_compensated args, assert
  __fault_rows [
    ['[0.1, 0.2, 0.3].sum', 0.6],
    ['([0.1] * 10).sum', 1.0],
    ['[0.1, 0.2, 0.3].each.sum', 0.6],
    ['([0.1] * 10).each.sum', 1.0],
    ['[1e100, 1.0, -1e100].sum', 1.0],
    ['[1e100, 1.0, -1e100].each.sum', 1.0],
    ['{ a: 0.1, b: 0.2, c: 0.3 }.sum { |k, v| v }', 0.6],
    ['{ a: 0.1, b: 0.2, c: 0.3 }.sum(0.0) { |k, v| v }', 0.6],
    ['{ a: 0.1, b: 0.2, c: 0.3 }.each_value.sum', 0.6],
    ['(1..3).sum(0.1)', 6.1],
    ['(1..10).sum { |i| 0.1 }', 1.0],
    ['[3, 0.1, 0.2, 0.3].sum', 3.6],
    ['[3, 0.1, 0.2, 0.3].each.sum', 3.6],
    ['[0.1, 0.2, 0.3, 5].sum', 5.6],
    ['[0.1, 0.2, 0.3].sum(0.0)', 0.6],
    ['[1, 0.1, 0.2].sum(0.0)', 1.3],
    ['[0.1, 0.2, 0.3].sum(Rational(1, 2))', 1.1],
    ['[0.1, 0.2, 0.3, Rational(1, 3)].sum', 0.9333333333333333],
    ['[Rational(1, 3), 0.1, 0.2, 0.3].sum', 0.9333333333333333],
    ['[2**64, 0.1, 0.2, 0.3].sum', 1.8446744073709552e+19],
    ['[0.1, 0.2, 0.3].sum { |x| x * 1 }', 0.6],
    ['[1, 2].sum { |x| x * 0.1 }', 0.30000000000000004],
    ['[0.1, Float::INFINITY].sum', Float::INFINITY],
    ['[0.1, Float::INFINITY, -Float::INFINITY].sum.nan?', true],
    ['[0.1, Float::NAN, 0.2].sum.nan?', true],
    ['[0.1, Float::INFINITY, -Float::INFINITY].each.sum.nan?', true],
    # Exact sums stay exact; other values add with their own +.
    ['[1, 2, 3].sum', 6],
    ['[2**62, 2**62, 2**62].sum', 3 * 2**62],
    ['[Rational(1, 3), Rational(2, 3)].sum', Rational(1, 1)],
    ['[1, 2, 3].sum(0.0)', 6.0],
    ['[].sum(0.0)', 0.0],
    ['["a", "b"].sum("")', "ab"],
    ['[[1], [2]].sum([])', [1, 2]],
    ['begin; [0.1, "a"].sum; rescue StandardError; :raised; end', :raised],
  ], assert
end

# A step with a Float in it counts its values first and yields
# from + i * step, the last no further than the end, as Ruby does (adding
# the step again and again stopped 0.1.step(0.3, 0.1) at 0.2, and
# Infinity.step(Infinity + 2, 0.5) yielded Infinity).
def test_interpreter_float_steps_are_counted args, assert
  __fault_rows [
    ['(1.0/0).step(1.0/0 + 2, 0.5).to_a', []],
    ['0.1.step(0.3, 0.1).to_a', [0.1, 0.2, 0.3]],
    ['1.0.step(2.0, 0.1).to_a.size', 11],
    ['1.0.step(2.0, 0.1).to_a.last', 2.0],
    ['1.0.step(2.0, 0.5).to_a', [1.0, 1.5, 2.0]],
    ['1.0.step(0.0, -0.25).to_a', [1.0, 0.75, 0.5, 0.25, 0.0]],
    ['10.0.step(9.0, -0.1).to_a.size', 11],
    ['1.step(2, 0.5).to_a', [1.0, 1.5, 2.0]],
    ['1.step(2.0).to_a', [1.0, 2.0]],
    ['1.step(0, -0.3).to_a', [1.0, 0.7, 0.4, 0.10000000000000009]],
    ['0.0.step(1.0, 1.0/3).to_a', [0.0, 0.3333333333333333, 0.6666666666666666, 1.0]],
    ['1.0.step(1.0, 0.1).to_a', [1.0]],
    ['1.0.step(0.5, 0.1).to_a', []],
    ['1.0.step(nil, 0.5).first(3)', [1.0, 1.5, 2.0]],
    ['1.0.step(nil, -0.5).first(3)', [1.0, 0.5, 0.0]],
    ['1.0.step(3.0, Float::INFINITY).to_a', [1.0]],
    ['1.0.step(3.0, -Float::INFINITY).to_a', []],
    ['0.0.step(Float::NAN, 1.0).to_a', []],
    ['1.0.step(2.0, 0).to_a', [ArgumentError, "step can't be 0"]],
    ['s = []; r = 1.0.step(2.0, 0.5) { |x| s << x }; [r, s]', [1.0, [1.0, 1.5, 2.0]]],
    ['1.step(10, 3).to_a', [1, 4, 7, 10]],
  ], assert
end

# round(half:) as in Ruby: :up (the default, also nil), :even and :down,
# for Floats and Integers (the keyword was read as the digits: TypeError,
# or "wrong number of arguments"). The framework's Integer#round ignores
# its arguments, so Integers are rounded here by the interpreter's own
# method, under the name the framework keeps it by.
def test_interpreter_round_half_modes args, assert
  __fault_rows [
    ['2.5.round(half: :even)', 2],
    ['3.5.round(half: :even)', 4],
    ['-2.5.round(half: :even)', -2],
    ['2.5.round(half: :up)', 3],
    ['2.5.round(half: :down)', 2],
    ['-2.5.round(half: :down)', -2],
    ['2.5.round(half: nil)', 3],
    ['2.5.round(half: "even")', 2],
    ['2.5.round(half: :EVEN)', 2],
    ['0.125.round(2, half: :even)', 0.12],
    ['0.135.round(2, half: :even)', 0.14],
    ['0.145.round(2, half: :even)', 0.14],
    ['64.305.round(2, half: :even)', 64.31],
    ['2.675.round(2, half: :even)', 2.68],
    ['0.125.round(2, half: :down)', 0.12],
    ['2.5.round(1, half: :even)', 2.5],
    ['25.0.round(-1, half: :even)', 20],
    ['25.__original_round__(-1, half: :even)', 20],
    ['35.__original_round__(-1, half: :even)', 40],
    ['-25.__original_round__(-1, half: :even)', -20],
    ['25.__original_round__(-1, half: :down)', 20],
    ['-25.__original_round__(-1, half: :down)', -20],
    ['25.__original_round__(-1, half: :up)', 30],
    ['(10**21 + 5).__original_round__(-1, half: :even)', 10**21],
    ['(10**21 + 15).__original_round__(-1, half: :down)', 10**21 + 10],
    ['(10**21 + 15).__original_round__(-1, half: :even)', 10**21 + 20],
    ['15.__original_round__(-1)', 20],
    ['25.__original_round__(half: :foo)', 25],
    ['2.5.round(half: :foo)', [ArgumentError, "invalid rounding mode: foo"]],
    ['2.5.round(half: 1)', [ArgumentError, "invalid rounding mode: 1"]],
    ['25.__original_round__(-1, half: :foo)', [ArgumentError, "invalid rounding mode: foo"]],
    ['25.__original_round__(1, half: :foo)', [ArgumentError, "invalid rounding mode: foo"]],
  ], assert
end

# Values that do not compare (NaN, or <=> answering nil) raise ArgumentError
# in max, min and minmax, as in Ruby (NoMethodError for nil > 0, or NaN
# was passed over).
def test_interpreter_max_min_of_values_that_do_not_compare args, assert
  __fault_rows [
    ['[1.0, Float::NAN].max', [ArgumentError, "comparison of Float with 1.0 failed"]],
    ['[1.0, Float::NAN].min', [ArgumentError, "comparison of Float with 1.0 failed"]],
    ['[1.0, Float::NAN].each.max', [ArgumentError, "comparison of Float with 1.0 failed"]],
    ['[1.0, Float::NAN].each.min', [ArgumentError, "comparison of Float with 1.0 failed"]],
    ['[1, "a"].max', [ArgumentError, "comparison of String with 1 failed"]],
    ['[1, "a"].min', [ArgumentError, "comparison of String with 1 failed"]],
    ['[1, 2, 3].each.max { |a, b| nil }', [ArgumentError, "comparison of Integer with 1 failed"]],
    ['begin; [1.0, Float::NAN].minmax; rescue ArgumentError; :argument_error; end', :argument_error],
    ['begin; [1, "a"].each.minmax; rescue ArgumentError; :argument_error; end', :argument_error],
    ['begin; [1.0, Float::NAN].minmax_by { |x| x }; rescue ArgumentError; :argument_error; end', :argument_error],
    ['begin; [1.0, 2.0, Float::NAN].sort; rescue ArgumentError; :argument_error; end', :argument_error],
    ['[3, 1, 2].minmax', [1, 3]],
    ['[3, 1, 2].each.minmax', [1, 3]],
    ['%w[a bb c].minmax_by(&:size)', ["a", "bb"]],
  ], assert
end

# clamp with a range open at either end clamps on the other side only, as
# Ruby 3.1 does (it raised "min argument must be smaller than max
# argument"); an exclusive range with an end raises.
def test_interpreter_clamp_with_open_ranges args, assert
  __fault_rows [
    ['25.clamp(..-5)', -5],
    ['25.clamp(30..)', 30],
    ['25.clamp(..5)', 5],
    ['25.clamp(30...)', 30],
    ['25.clamp(1..)', 25],
    ['1.5.clamp(..1)', 1],
    ['"b".clamp("c"..)', "c"],
    ['25.clamp(nil..nil)', 25],
    ['25.clamp(30, nil)', 30],
    ['25.clamp(nil, 5)', 5],
    ['25.clamp(1..5)', 5],
    ['25.clamp(1, 5)', 5],
    ['25.clamp(1...30)', [ArgumentError, "cannot clamp with an exclusive range"]],
    ['25.clamp(...30)', [ArgumentError, "cannot clamp with an exclusive range"]],
    ['25.clamp(5..1)', [ArgumentError, "min argument must be smaller than max argument"]],
    ['25.clamp(1)', [TypeError, "wrong argument type Integer (expected Range)"]],
  ], assert
end

# Range#size as Ruby 3.1 counts: Integer ranges exactly at any size, Float
# ranges by the float step's count, Rationals by their arithmetic, Infinity
# without an end; NaN bounds no range.
def test_interpreter_range_sizes_and_bounds args, assert
  __fault_rows [
    ['(1..2**70).size', 2**70],
    ['(1...2**70).size', 2**70 - 1],
    ['(-2**70..2**70).size', 2**71 + 1],
    ['(2**70..1).size', 0],
    ['(-9223372036854775807-1..9223372036854775807).size', 2**64],
    ['(1..10).size', 10],
    ['(1...10).size', 9],
    ['(10..1).size', 0],
    ['(1..10.5).size', 10],
    ['(1.0...10.0).size', 9],
    ['(0.1..0.3).size', 1],
    ['(1.0..1e20).size', 10**20],
    ['(1..Float::INFINITY).size', Float::INFINITY],
    ['(1..).size', Float::INFINITY],
    ['(..1).size', Float::INFINITY],
    ['(Rational(1, 2)..3).size', 3],
    ['(Rational(1, 2)...Rational(5, 2)).size', 2],
    ['("a".."z").size', nil],
    ['(1.0..Float::NAN)', [ArgumentError, "bad value for range"]],
    ['(Float::NAN..1.0)', [ArgumentError, "bad value for range"]],
    ['(1..Float::NAN)', [ArgumentError, "bad value for range"]],
    ['begin; Range.new(1.0, Float::NAN); rescue ArgumentError; :argument_error; end', :argument_error],
    ['(1.0..2.0).include?(1.5)', true],
  ], assert
end

# Numbers to a Rational power, as in Ruby (8 ** Rational(1, 3) took the
# whole part of the exponent: 1).
def test_interpreter_rational_powers args, assert
  __fault_rows [
    ['8 ** Rational(1, 3)', 2.0],
    ['2 ** Rational(1, 2)', 1.4142135623730951],
    ['8 ** Rational(-1, 3)', 0.5],
    ['8 ** Rational(2, 1)', Rational(64, 1)],
    ['(2**70) ** Rational(1, 2)', 34359738368.0],
    ['1 ** Rational(1, 3)', Rational(1, 1)],
    ['Rational(1) ** Rational(1, 3)', Rational(1, 1)],
    ['begin; 0 ** Rational(-1, 2); rescue ZeroDivisionError; :zero_division; end', :zero_division],
    ['begin; Rational(0) ** Rational(-1, 3); rescue ZeroDivisionError; :zero_division; end', :zero_division],
  ], assert
end

# Math.cbrt gives the nearest float (glibc's is one step off at times:
# cbrt(27) was 3.0000000000000004), and Random#rand and Random.rand take a
# Float limit as Ruby does (they gave the Integer 0 for 1.5).
def test_interpreter_cube_roots_and_random_floats args, assert
  __fault_rows [
    ['Math.cbrt(27)', 3.0],
    ['Math.cbrt(-8)', -2.0],
    ['Math.cbrt(2)', 1.2599210498948732],
    ['Math.cbrt(1000)', 10.0],
    ['Math.cbrt(-0.0).to_s', "-0.0"],
    ['Math.cbrt(Float::INFINITY)', Float::INFINITY],
    ['(1..100).all? { |i| Math.cbrt(i**3) == i }', true],
    ['Random.new(1).rand(1.5).class', Float],
    ['Random.rand(1.5).class', Float],
    ['r = Random.new(7); (1..2000).map { r.rand(1.5) }.minmax.map { |x| x.floor(1) }', [0.0, 1.4]],
    ['(1..200).all? { Random.rand(2.5) < 2.5 }', true],
    ['Random.rand(0.0).class', Float],
    ['Random.rand(-1.5)', [ArgumentError, "invalid argument - -1.5"]],
    ['Random.new(1).rand(5).class', Integer],
    ['rand(1.5)', 0],
  ], assert
end

# %f keeps an Integer's (and a Rational's) exact digits, %e/%f/%g read a
# String as Float() does, and %c takes a number truncated, as Ruby does
# (2**53 + 1 lost its last digit through a Float, "1.5" raised TypeError,
# 65.7 raised ArgumentError).
def test_interpreter_format_reads_numbers_as_ruby args, assert
  __fault_rows [
    ['format("%f", 9007199254740993)', "9007199254740993.000000"],
    ['format("%.2f", -9007199254740993)', "-9007199254740993.00"],
    ['format("%10.2f", 123456789012345678901234567890)', "123456789012345678901234567890.00"],
    ['format("%+08.1f|%-8.1f|% .0f|%#.0f", 5, -5, 5, 5)', "+00005.0|-5.0    | 5|5"],
    ['format("%.0f %.0f %.1f %.3f", 5r/2, -5r/2, 1r/20, 1r/3)', "3 -3 0.1 0.333"],
    ['format("%e", 9007199254740993)', "9.007199e+15"],
    ['format("%g", 2**70)', "1.18059e+21"],
    ['format("%c", 65.7)', "A"],
    ['format("%c", 131r/2)', "A"],
    ['format("%c", -11) rescue [$!.class, $!.message]', [ArgumentError, "invalid character"]],
    ['format("%c", 2**31) rescue $!.class', RangeError],
    ['format("%c", 2**70) rescue $!.class', RangeError],
    ['format("%c", 1e30) rescue $!.class', RangeError],
    ['format("%c", nil) rescue $!.class', TypeError],
    ['format("%f", "1.5")', "1.500000"],
    ['format("%.1e|%g|%f", " 2.5 ", "1_000.5", "0x1A")', "2.5e+00|1000.5|26.000000"],
    ['format("%f", "abc") rescue $!.class', ArgumentError],
    ['format("%f", "1.5x") rescue $!.class', ArgumentError],
    ['format("%f", "") rescue $!.class', ArgumentError],
    ['format("%f", :a) rescue $!.class', TypeError],
  ], assert
end

# String#oct honours a base prefix after a leading 0, String#upto counts
# only all-digit ends as numbers, and Symbol#casecmp folds A-Z down as
# String#casecmp does (ours: 0, numbers for "5." and "3.14abc", and
# :bar.casecmp(:_z) -1). Ruby's answers.
def test_interpreter_oct_upto_and_casecmp_as_ruby args, assert
  __fault_rows [
    ['%w[0b101 0x1f 0o17 -0x1f 0B11 0X1F 0d19 +0b101 017 -017 0b102 0x 089 0_7 17].map(&:oct)',
     [5, 31, 15, -31, 3, 31, 19, 5, 15, -15, 2, 0, 0, 7, 15]],
    ['" 0x1f".oct + "\t-0o17".oct', 16],
    ['"3.14abc".upto("3.14abd").to_a', ["3.14abc", "3.14abd"]],
    ['"5.".upto("6.").to_a', ["5.", "6."]],
    ['"1a".upto("1c").to_a', ["1a", "1b", "1c"]],
    ['"9".upto("11").to_a', ["9", "10", "11"]],
    ['"07".upto("11", true).to_a', ["07", "08", "09", "10"]],
    ['"25".upto("5").to_a', []],
    ['"a9".upto("b1", true).to_a', ["a9", "b0"]],
    ['"zz".upto("aaa").to_a', []],
    ['"a".upto("é").to_a.size', 26 + 26 * 26],
    ['"ñ".upto("ò").to_a', ["ñ", "ò"]],
    ['[:bar.casecmp(:_z), :_z.casecmp(:bar), :"a[".casecmp(:"A{"), :a.casecmp(:B), :zz.casecmp(:ZZZ)]', [1, -1, -1, -1, -1]],
    ['[:bar.casecmp?(:_z), :abc.casecmp?(:ABC), :"é".casecmp?(:"É"), :abc.casecmp("abc")]', [false, true, true, nil]],
    ['["bar".casecmp("_z"), "Z".casecmp("_"), "Ab_c".casecmp("aB^C"), "[".casecmp("a")]', [1, 1, 1, -1]],
  ], assert
end

# A NaN is found where Ruby finds it (identity first, then ==) and matches
# no pattern (Float#=== is ==): count, find_index, member?, an
# Enumerator's include?, Hash#key and Hash#== missed it, and case/when,
# grep and any?(n) matched it.
def test_interpreter_nan_found_as_ruby_finds_it args, assert
  n = Float::NAN
  [
    [[n].include?(n), true], [[n].index(n), 0], [[n].rindex(n), 0], [[n].count(n), 1],
    [[n].find_index(n), 0], [[n].member?(n), true], [[n].each.include?(n), true],
    [[n] == [n], true], [[n].delete(n), n], [{ a: n }.value?(n), true], [{ a: n }.key(n), :a],
    [{ a: n } == { a: n }, true], [{ n => 1 }[n], 1],
    [n === n, false], [(case n when n then 1 else 2 end), 2], [[n].grep(n), []],
    [[n].any?(n), false], [[n].all?(n), false], [[n].one?(n), false], [[n].none?(n), true],
    [1.0 === 1, true], [(case 3 when 3.0 then :float end), :float], [[1, 2.0, 3].grep(2), [2.0]],
    [[1.0, 2.0].count(1), 1], [{ a: 1.0 } == { a: 1 }, true], [[1, 2, 3].find_index(2.0), 1],
  ].each_with_index do |(got, expected), i|
    if expected.is_a?(Float) && expected.nan?
      assert.true!(got.is_a?(Float) && got.nan?, "case #{i}")
    else
      assert.equal!(got, expected, "case #{i}")
    end
  end
  o = Object.new
  def o.==(_other) = false
  assert.equal!([[o].count(o), [o].find_index(o), { a: o }.key(o), { a: o } == { a: o }, [o].each.include?(o)],
                [1, 0, :a, true, true], "an object unequal to itself is still found by identity")
end

# begin ... end while/until runs the body before the first test, as in Ruby
# (it tested first); any other statement, a parenthesized one too, tests
# first.
def test_interpreter_begin_end_while_runs_the_body_first args, assert
  __fault_rows [
    ['i = 0; begin; i += 1; end while false; i', 1],
    ['i = 0; begin; i += 1; end until true; i', 1],
    ['i = 0; begin i += 1 end while i < 5; i', 5],
    ['a = []; i = 0; begin; i += 1; next if i == 2; a << i; end while i < 4; a', [1, 3, 4]],
    ['a = []; i = 0; begin; i += 1; break if i == 2; a << i; end while true; a', [1]],
    ['a = []; i = 0; begin; i += 1; redo if (i == 2 && a << :r); a << i; end while i < 3; a', [1, :r, 3]],
    ['i = 0; r = (begin; i += 1; end while false); [r, i]', [nil, 1]],
    ['i = 0; begin; i += 1; rescue; end while false; i', 1],
    ['i = 0; begin; i += 1; ensure; i += 10; end while false; i', 11],
    ['i = 0; j = 0; begin; i += 1; end while begin; j += 1; j < 3; end; [i, j]', [3, 3]],
    ['i = 0; begin; i += 1; end while (begin; false; end while false); i', 1],
    ['i = 0; begin; begin; i += 1; end while false; end while false; i', 1],
    ['i = 0; [1].each { begin; i += 1; end while false }; i', 1],
    ['def __do_while_m; i = 0; begin; i += 1; return i if i > 5; end while true; end; __do_while_m', 6],
    ['i = 0; (i += 1) while false; i', 0],
    ['i = 0; (i += 1; i += 1) while false; i', 0],
    ['i = 0; i += 1 while false; i', 0],
    ['i = 0; begin; i += 1; end.to_s while false; i', 0],
    ['i = 0; x = begin; i += 1; end while false; [x, i]', [nil, 0]],
  ], assert
end

# A Method whose body calls super from a module runs as a call does (it
# raised TypeError "self has wrong type to call super in this context"):
# the framework prepends a module to Integer and Float, so 1.method(:+)
# is such a Method.
def test_interpreter_method_objects_call_super args, assert
  base = Class.new { def hi; "base"; end }
  inc = Module.new { def hi; "inc+" + super; end }
  klass = Class.new(base) { include inc; def hi; "own+" + super; end }
  klass.prepend(Module.new { def hi; "pre+" + super; end })
  o = klass.new
  [
    [-> { 1.method(:+).call(2) }, 3], [-> { 1.5.method(:*).call(2) }, 3.0],
    [-> { 1.method(:+).unbind.bind(1).call(2) }, 3], [-> { [1, 2].map(&1.method(:+)) }, [2, 3]],
    [-> { Integer.instance_method(:+).bind(1).call(2) }, 3],
    [-> { o.method(:hi).call }, "pre+own+inc+base"], [-> { inc.instance_method(:hi).bind(o).call }, "inc+base"],
    [-> { klass.instance_method(:hi).bind(o).call }, "pre+own+inc+base"],
  ].each_with_index do |(call, expected), i|
    assert.equal!(__fault_answer(&call), expected, "case #{i}")
  end
end

def __eval_def_reads_v
  v = 5
  eval("def __eval_defined_m; v; end")
  [eval("v + 1"), eval("[1].map { |x| x + v }"), eval("w = 2; v + w")]
end

def __eval_def_in_block
  v = 5
  [1].each { eval("def __eval_defined_in_block; v; end") }
end

# A method defined in code given to eval from inside a method or block sees
# no local variables of that caller (it answered them: m was 5): the name is
# a method call there, which raises (NameError in Ruby, the framework's
# error for a method nobody answers here). The code's own top level and
# blocks still see them, as in Ruby.
def test_interpreter_methods_defined_by_eval_see_no_caller_variables args, assert
  assert.equal!(__eval_def_reads_v, [6, [6], 7], "eval's top level and blocks see the caller's variables")
  __eval_def_in_block
  [
    [-> { __eval_defined_m }, :raises], [-> { __eval_defined_in_block }, :raises],
    [-> { v = 5; eval("o = Object.new; def o.z; v; end; o").z }, :raises],
    [-> { v = 5; eval("class EvalScopeProbe; X = (v rescue :none); end"); EvalScopeProbe::X }, :none],
    [-> { v = 5; eval("def __eval_defined_p(v) = v * 2"); __eval_defined_p(4) }, 8],
    [-> { v = 5; eval("Object.send(:define_method, :__eval_defined_block) { v }"); __eval_defined_block }, 5],
    [-> { v = 5; binding.eval("v + 2") }, 7],
  ].each_with_index do |(call, expected), i|
    got = __fault_answer(&call)
    got = :raises if got.is_a?(Class) && got <= StandardError
    assert.equal!(got, expected, "case #{i}")
  end
end

# Hash#each, map, select, reject, each_with_object and to_a walk the table
# in C, and sort_by, min_by, max_by, count, any?, all?, none? and sum go
# through its pairs: each row is CRuby 3.1's answer but one, named so (the
# blocks of select and reject get key and value apart; entries a block
# deletes are skipped; select walks a copy of the receiver).
def test_interpreter_hash_iteration_in_c_answers_as_ruby args, assert
  [
    ["each answers the receiver", -> { h = { a: 1 }; h.each { }.equal?(h) }, true],
    ["each, |pair|", -> { r = []; { a: 1, b: 2 }.each { |x| r << x }; r }, [[:a, 1], [:b, 2]]],
    ["each_pair, |k, v|", -> { r = []; { a: 1, b: 2 }.each_pair { |k, v| r << k << v }; r }, [:a, 1, :b, 2]],
    ["each, |k, v, w|", -> { r = []; { a: 1 }.each { |k, v, w| r << [k, v, w] }; r }, [[:a, 1, nil]]],
    ["each, |k, *rest|", -> { r = []; { a: 1 }.each { |k, *x| r << [k, x] }; r }, [[:a, [1]]]],
    ["each, |k, (x, y)|", -> { r = []; { a: [1, 2] }.each { |k, (x, y)| r << [k, x, y] }; r }, [[:a, 1, 2]]],
    ["each, |k, v = 9|", -> { r = []; { a: 1 }.each { |k, v = 9| r << [k, v] }; r }, [[:a, 1]]],
    ["each, lambda |k, v|", -> { r = []; { a: 1 }.each(&->(k, v) { r << k }); r }, ArgumentError],
    ["each, lambda |pair|", -> { r = []; { a: 1 }.each(&->(x) { r << x }); r }, [[:a, 1]]],
    ["map, |pair|", -> { { a: 1, b: 2 }.map { |x| x } }, [[:a, 1], [:b, 2]]],
    ["map, |k, v|", -> { { a: 1, b: 2 }.collect { |k, v| [v, k] } }, [[1, :a], [2, :b]]],
    ["map(&:first)", -> { { a: 1, b: 2 }.map(&:first) }, [:a, :b]],
    ["select, |x| gets the key", -> { r = []; { a: 1, b: 2 }.select { |x| r << x }; r }, [:a, :b]],
    ["select, lambda |k, v|", -> { { a: 1, b: 2 }.select(&->(k, v) { v > 1 }) }, {:b=>2}],
    ["select, lambda |x| gets the pair (Ruby: ArgumentError)", -> { r = []; { a: 1 }.select(&->(x) { r << x }); r }, [[:a, 1]]],
    ["reject, |x| gets the key", -> { r = []; { a: 1, b: 2 }.reject { |x| r << x; false }; r }, [:a, :b]],
    ["filter, reject", -> { h = { a: 1, b: 2, c: 3 }; [h.filter { |k, v| v != 2 }, h.reject { |k, v| v != 2 }] }, [{:a=>1, :c=>3}, {:b=>2}]],
    ["select of a Hash with a default", -> { h = Hash.new(5); h[:a] = 1; s = h.select { true }; [s, s[:zz]] }, [{:a=>1}, nil]],
    ["select of a subclass", -> { c = Class.new(Hash); h = c.new; h[:a] = 1; [h.select { true }.class, h.reject { false }.class] }, [Hash, Hash]],
    ["each_with_object", -> { { a: 1, b: 2 }.each_with_object([]) { |x, m| m << x } }, [[:a, 1], [:b, 2]]],
    ["each_with_object, |(k, v), m|", -> { { a: 1, b: 2 }.each_with_object([]) { |(k, v), m| m << k } }, [:a, :b]],
    ["to_a", -> { [{ a: 1, b: 2 }.to_a, {}.to_a] }, [[[:a, 1], [:b, 2]], []]],
    ["sort_by, min_by, max_by", -> { h = { a: 1, b: 3, c: 2 }; [h.sort_by { |k, v| -v }, h.min_by { |k, v| v }, h.max_by { |x| x[1] }] }, [[[:b, 3], [:c, 2], [:a, 1]], [:a, 1], [:b, 3]]],
    ["min_by(2), max_by(2)", -> { h = { a: 1, b: 3, c: 2 }; [h.min_by(2) { |k, v| v }, h.max_by(2) { |k, v| v }] }, [[[:a, 1], [:c, 2]], [[:b, 3], [:c, 2]]]],
    ["count", -> { h = { a: 1, b: 2 }; [h.count, h.count([:a, 1]), h.count { |k, v| v > 1 }] }, [2, 1, 1]],
    ["any?, all?, none?", -> { h = { a: 1, b: 2 }; [h.any?, {}.any?, h.any?([:b, 2]), h.any? { |k, v| v > 2 }, h.all? { |k, v| v > 0 }, h.none? { |k, v| v > 5 }] }, [true, false, true, false, true, true]],
    ["sum", -> { h = { a: 1, b: 2 }; [h.sum([]), h.sum { |k, v| v }] }, [[:a, 1, :b, 2], 3]],
    ["find, filter_map, inject, group_by", -> { h = { a: 1, b: 2 }; [h.find { |k, v| v == 2 }, h.filter_map { |k, v| k if v == 1 }, h.inject(0) { |s, (k, v)| s + v }, h.group_by { |k, v| v > 1 }] }, [[:b, 2], [:a], 3, {false=>[[:a, 1]], true=>[[:b, 2]]}]],
    ["break out of each", -> { { a: 1, b: 2 }.each { |k, v| break [k, v] if v == 2 } }, [:b, 2]],
    ["break out of map", -> { { a: 1, b: 2 }.map { |k, v| break :out if v == 2; v } }, :out],
    ["break out of select", -> { { a: 1 }.select { break :out } }, :out],
    ["break out of each_with_object", -> { { a: 1, b: 2 }.each_with_object([]) { |(k, v), m| break m if v == 2; m << k } }, [:a]],
    ["break out of sort_by", -> { { a: 1 }.sort_by { break :stop } }, :stop],
    ["raise in each", -> { begin; { a: 1 }.each { |k, v| raise ArgumentError, "in #{k}" }; rescue => e; [e.class, e.message]; end }, [ArgumentError, "in a"]],
    ["raise in map, then map again", -> { h = { a: 1, b: 2 }; (h.map { raise "x" } rescue nil); h.map { |k, v| v } }, [1, 2]],
    ["each without a block", -> { e = { a: 1, b: 2 }.each; [e.next, e.next, e.size, e.to_a] }, [[:a, 1], [:b, 2], 2, [[:a, 1], [:b, 2]]]],
    ["each_pair without a block", -> { { a: 1, b: 2 }.each_pair.map { |k, v| k } }, [:a, :b]],
    ["map without a block", -> { { a: 1, b: 2 }.map.with_index { |(k, v), i| [k, v * i] } }, [[:a, 0], [:b, 2]]],
    ["select, reject without a block", -> { h = { a: 1, b: 2 }; [h.select.with_index { |(k, v), i| i > 0 }, h.reject.with_index { |(k, v), i| i > 0 }] }, [{:b=>2}, {:a=>1}]],
    ["each_with_object without a block", -> { { a: 1 }.each_with_object([]).to_a }, [[[:a, 1], []]]],
    ["sort_by, min_by without a block", -> { h = { a: 1, b: 2 }; [h.sort_by.with_index { |(k, v), i| -i }, h.min_by.each { |k, v| -v }] }, [[[:b, 2], [:a, 1]], [:b, 2]]],
    ["each deletes a later key", -> { h = { a: 1, b: 2, c: 3 }; r = []; h.each { |k, v| h.delete(:c) if k == :a; r << k }; [r, h] }, [[:a, :b], {:a=>1, :b=>2}]],
    ["each deletes its own key", -> { h = { a: 1, b: 2, c: 3 }; r = []; h.each { |k, v| h.delete(k); r << k }; [r, h] }, [[:a, :b, :c], {}]],
    ["map deletes a later key", -> { h = { a: 1, b: 2, c: 3 }; [h.map { |k, v| h.delete(:b); k }, h] }, [[:a, :c], {:a=>1, :c=>3}]],
    ["select deletes from the receiver", -> { h = { a: 1, b: 2, c: 3 }; [h.select { |k, v| h.delete(:b); true }, h] }, [{:a=>1, :b=>2, :c=>3}, {:a=>1, :c=>3}]],
    ["each updates values", -> { h = { a: 1, b: 2 }; h.each { |k, v| h[k] = v * 10 }; h }, {:a=>10, :b=>20}],
    ["each clears", -> { h = { a: 1, b: 2, c: 3 }; r = []; h.each { |k, v| r << k; h.clear }; [r, h] }, [[:a], {}]],
    ["each shifts", -> { h = { a: 1, b: 2, c: 3 }; r = []; h.each { |k, v| r << k; h.shift }; [r, h] }, [[:a, :b, :c], {}]],
    ["each of a large Hash deletes the next key", -> { h = (1..40).to_h { |i| [i, i] }; r = []; h.each { |k, v| h.delete(k + 1); r << k }; [r.size, r.first(3), h.size] }, [20, [1, 3, 5], 20]],
    ["each of a large Hash clears", -> { h = (1..40).to_h { |i| [i, i] }; r = []; h.each { |k, v| r << k; h.clear if k == 5 }; [r, h] }, [[1, 2, 3, 4, 5], {}]],
    ["each inside each", -> { h = { a: 1, b: 2 }; r = []; h.each { |k, _| h.each { |k2, _| r << [k, k2] } }; r }, [[:a, :a], [:a, :b], [:b, :a], [:b, :b]]],
    ["a frozen Hash", -> { h = { a: 1, b: 2 }.freeze; [h.map { |k, v| v }, h.select { |k, v| v > 1 }, h.each { }.frozen?] }, [[1, 2], {:b=>2}, true]],
  ].each do |name, body, expected|
    assert.equal!(__fault_answer(&body), expected, name)
  end
  # A block that adds keys: Ruby raises "can't add a new key into hash
  # during iteration"; here the walk ends at the entries there were, so it
  # ends, and visits each of those once.
  h = { a: 1, b: 2, c: 3 }
  seen = []
  h.each { |k, v| seen << k; h["#{k}#{v}"] = v }
  assert.equal!([seen, h.size], [[:a, :b, :c], 6], "each adds keys")
  big = (1..40).to_h { |i| [i, i] }
  seen = []
  big.each { |k, v| seen << k; big[k + 1000] = v; big.rehash if k == 20 }
  assert.equal!([seen.size, seen.uniq.size, big.size], [40, 40, 80], "each adds keys and rehashes")
  assert.equal!(big.map { |k, v| k }.size, 80, "map afterwards")
end

# Array#each, map/collect, select/filter, each_slice and each_cons answer
# as Ruby's: the length read at each step (the block may grow or shrink
# the Array), break and exceptions out of the block, enumerators without a
# block (named as called), map and select reading the Array itself (not a
# subclass's each), each_slice/each_cons through such an each, and the
# receiver as their answer (they answered nil).
def test_interpreter_array_iteration_as_ruby args, assert
  __fault_rows [
    ["a = [1, 2, 3]; r = []; a.each { |x| r << x; a << x + 10 if x < 3 }; [r, a]", [[1, 2, 3, 11, 12], [1, 2, 3, 11, 12]]],
    ["a = [1, 2, 3, 4]; r = []; a.each { |x| r << x; a.pop }; [r, a]", [[1, 2], [1, 2]]],
    ["a = [1, 2, 3]; a.each { |x| break x * 10 if x == 2 }", 20],
    ["a = [1, 2, 3]; a.each { |x| }.equal?(a)", true],
    ["[1, 2, 3].each { |x| raise IndexError, \"at \#{x}\" if x == 2 }", [IndexError, "at 2"]],
    ["e = [1, 2, 3].each; [e.next, e.next, e.size]", [1, 2, 3]],
    ["[[1, 2], [3, 4]].each.map { |a, b| a * b }", [2, 12]],
    ["r = []; [[1, 2], [3, 4]].each { |a, b| r << b }; r", [2, 4]],
    ["[1, 2, 3].freeze.each { |x| x }.frozen?", true],
    ["a = [1, 2, 3]; a.map { |x| a << x + 10 if x < 3; x * 2 }", [2, 4, 6, 22, 24]],
    ["a = [1, 2, 3, 4]; a.map { |x| a.shift; x }", [1, 3]],
    ["[1, 2, 3].map { |x| break :out if x == 2; x }", :out],
    ["[1, 2, 3].collect { |x| raise ArgumentError, \"no \#{x}\" if x == 3; x }", [ArgumentError, "no 3"]],
    ["[1, 2, 3].map.with_index { |x, i| x * i }", [0, 2, 6]],
    ["[1, 2, 3].collect.to_a", [1, 2, 3]],
    ["[1, 2, 3].map.inspect", "#<Enumerator: [1, 2, 3]:map>"],
    ["[1, 2, 3].collect.inspect", "#<Enumerator: [1, 2, 3]:collect>"],
    ["[[1, 2], [3, 4]].map { |a, b| a + b }", [3, 7]],
    ["[[1, 2], [3, 4]].map { |a| a }", [[1, 2], [3, 4]]],
    ["[1, 2].map(&:to_s)", ["1", "2"]],
    ["a = [1, 2, 3]; a.select { |x| a[1] = 9 if x == 1; true }", [1, 9, 3]],
    ["a = [1, 2, 3]; a.select { |x| a.pop if x == 2; true }", [1, 2]],
    ["[1, 2, 3, 4].select { |x| x % 2 == 0 }", [2, 4]],
    ["[1, 2, 3, 4].filter { |x| x > 2 }", [3, 4]],
    ["[1, 2, 3, 4].select.with_index { |x, i| i % 2 == 1 }", [2, 4]],
    ["[1, 2, 3, 4].filter.inspect", "#<Enumerator: [1, 2, 3, 4]:filter>"],
    ["[1, 2, 3].select { |x| break x if x == 2 }", 2],
    ["[1, 2, 3].freeze.select { |x| x > 1 }", [2, 3]],
    ["c = Class.new(Array) { def each; yield 7; self; end }; c.new([1, 2]).map { |x| x }", [1, 2]],
    ["c = Class.new(Array) { def each; yield 7; self; end }; c.new([1, 2]).select { |x| true }", [1, 2]],
    ["c = Class.new(Array) { def each; yield 7; yield 8; self; end }; r = []; c.new([1, 2]).each_slice(1) { |s| r << s }; r", [[7], [8]]],
    ["c = Class.new(Array) { def each; yield 7; yield 8; self; end }; r = []; c.new([1, 2, 3]).each_cons(2) { |s| r << s }; r", [[7, 8]]],
    ["c = Class.new(Array); c.new([1, 2, 3]).map { |x| x }.class", Array],
    ["c = Class.new(Array); c.new([1, 2, 3]).select { |x| x }.class", Array],
    ["r = []; a = [1, 2, 3, 4, 5]; x = a.each_slice(2) { |s| r << s }; [r, x.equal?(a)]", [[[1, 2], [3, 4], [5]], true]],
    ["r = []; a = [1, 2, 3, 4, 5]; x = a.each_cons(2) { |s| r << s }; [r, x.equal?(a)]", [[[1, 2], [2, 3], [3, 4], [4, 5]], true]],
    ["r = []; [1, 2].each_cons(3) { |s| r << s }; r", []],
    ["r = []; [1, 2].each_slice(3) { |s| r << s }; r", [[1, 2]]],
    ["r = []; [].each_slice(3) { |s| r << s }; r", []],
    ["r = []; a = [1, 2, 3]; a.each_slice(2) { |s| r << s; a << 4 if a.size < 5 }; [r, a]", [[[1, 2], [3, 4], [4]], [1, 2, 3, 4, 4]]],
    ["r = []; a = [1, 2, 3, 4]; a.each_cons(2) { |s| r << s; a[s.size] = 0; a << 5 if a.size < 6 }; [r, a]", [[[1, 2], [2, 0], [0, 4], [4, 5], [5, 5]], [1, 2, 0, 4, 5, 5]]],
    ["r = []; a = [1, 2, 3, 4]; a.each_cons(2) { |s| r << s; a.pop }; [r, a]", [[[1, 2], [2, 3]], [1, 2]]],
    ["r = []; a = [1, 2, 3, 4]; a.each_cons(2) { |s| s << 9; r << s }; r", [[1, 2, 9], [2, 3, 9], [3, 4, 9]]],
    ["r = []; a = [1, 2, 3, 4]; a.each_slice(2) { |s| s << 9; r << s }; r", [[1, 2, 9], [3, 4, 9]]],
    ["[1, 2, 3].each_slice(2) { |s| break s }", [1, 2]],
    ["[1, 2, 3].each_cons(2) { |s| raise \"cons \#{s}\" }", [RuntimeError, "cons [1, 2]"]],
    ["[1, 2, 3].each_slice(0) { }", [ArgumentError, "invalid slice size"]],
    ["[1, 2, 3].each_slice(0)", [ArgumentError, "invalid slice size"]],
    ["[1, 2, 3].each_cons(0) { }", [ArgumentError, "invalid size"]],
    ["[1, 2, 3].each_cons(-1)", [ArgumentError, "invalid size"]],
    ["[1, 2, 3].each_slice(2).to_a", [[1, 2], [3]]],
    ["[1, 2, 3].each_cons(2).to_a", [[1, 2], [2, 3]]],
    ["[1, 2, 3, 4].each_slice(2).map { |a, b| a * b }", [2, 12]],
    ["[1, 2, 3, 4].each_slice(2.5) { }", [1, 2, 3, 4]],
    ["r = []; [1, 2, 3].each_slice(2 ** 40) { |s| r << s }; r", [[1, 2, 3]]],
    ["r = []; [1, 2, 3].each_cons(2 ** 40) { |s| r << s }; r", []],
    ["r = []; [[1, 2], [3, 4]].each_slice(1) { |a, b| r << [a, b] }; r", [[[1, 2], nil], [[3, 4], nil]]],
    ["r = []; [1, 2, 3].freeze.each_cons(2) { |a, b| r << a + b }; r", [3, 5]],
    ["{ a: 1, b: 2, c: 3 }.each_slice(2).to_a", [[[:a, 1], [:b, 2]], [[:c, 3]]]],
    ["x = { a: 1, b: 2 }; x.each_slice(1) { }.equal?(x)", true],
    ["x = (1..4); x.each_cons(2) { }.equal?(x)", true],
  ], assert
end

def test_interpreter_integer_range_iteration_as_ruby args, assert
  __fault_rows [
    ["r = []; (1..4).each { |x| r << x }; r", [1, 2, 3, 4]],
    ["r = []; (1...4).each { |x| r << x }; r", [1, 2, 3]],
    ["r = []; (4..1).each { |x| r << x }; (3...3).each { |x| r << x }; r", []],
    ["x = (1..3); x.each { }.equal?(x)", true],
    ["x = (1..); x.each { |i| break x if i == 3 }.equal?(x)", true],
    ["(1..3).each { |x| break x * 10 if x == 2 }", 20],
    ["(1..3).each { |x| raise IndexError, \"at \#{x}\" if x == 2 }", [IndexError, "at 2"]],
    ["(1..).each { |x| break x if x > 4 }", 5],
    ["r = []; (1...).each { |x| r << x; break r if x == 3 }", [1, 2, 3]],
    ["r = []; (2**62..2**62 + 2).each { |x| r << x }; r", [2**62, 2**62 + 1, 2**62 + 2]],
    ["(2**62..2**62 + 2).to_a", [2**62, 2**62 + 1, 2**62 + 2]],
    ["(2**62...2**62 + 2).map { |x| x - 2**62 }", [0, 1]],
    ["m = 2**63 - 1; r = []; (m - 1..m).each { |x| r << x }; r", [2**63 - 2, 2**63 - 1]],
    ["m = 2**63 - 1; (m - 1...m + 1).map { |x| x }", [2**63 - 2, 2**63 - 1]],
    ["m = 2**63 - 1; (m..m).map { |x| x + 1 }", [2**63]],
    ["m = 2**63 - 1; r = []; (m - 1..).each { |x| r << x; break r if r.size == 4 }", [2**63 - 2, 2**63 - 1, 2**63, 2**63 + 1]],
    ["m = 2**63 - 1; (m - 1..).map { |x| break x if x > m }", 2**63],
    ["m = 2**63 - 1; r = []; (m...).select { |x| r << x; break r if x > m }", [2**63 - 1, 2**63]],
    ["(-2**63..-2**63 + 1).map { |x| x }", [-2**63, -2**63 + 1]],
    ["(-2**63...-2**63).map { |x| x }", []],
    ["r = []; (2**64..2**64 + 1).each { |x| r << x }; r", [2**64, 2**64 + 1]],
    ["(1..10).select { |x| x % 3 == 0 }", [3, 6, 9]],
    ["(1...10).filter { |x| x % 2 == 0 }", [2, 4, 6, 8]],
    ["(1..3).select { |x| nil }", []],
    ["(1..3).select { |x| break x if x == 2 }", 2],
    ["(1..3).map { |x| x * 2 }", [2, 4, 6]],
    ["(1..3).collect(&:to_s)", ["1", "2", "3"]],
    ["(3..1).map { |x| x }", []],
    ["(1..3).map { |a, b| [a, b] }", [[1, nil], [2, nil], [3, nil]]],
    ["(1..3).map { |x| break :out if x == 2; x }", :out],
    ["(1..3).map { |x| raise ArgumentError, \"no \#{x}\" if x == 3; x }", [ArgumentError, "no 3"]],
    ["(1..3).select { |x| raise \"odd \#{x}\" }", [RuntimeError, "odd 1"]],
    ["(1..3).each.inspect", "#<Enumerator: 1..3:each>"],
    ["(1..3).map.inspect", "#<Enumerator: 1..3:map>"],
    ["(1..3).collect.inspect", "#<Enumerator: 1..3:collect>"],
    ["(1..3).select.inspect", "#<Enumerator: 1..3:select>"],
    ["(1..3).filter.inspect", "#<Enumerator: 1..3:filter>"],
    ["(1..3).map.with_index { |x, i| x * i }", [0, 2, 6]],
    ["(1..4).select.with_index { |x, i| i % 2 == 1 }", [2, 4]],
    ["en = (1..3).each; [en.next, en.next, en.next]", [1, 2, 3]],
    ["(1..).each_slice(2).first(2)", [[1, 2], [3, 4]]],
    ["(1..).lazy.map { |x| x * 2 }.select { |x| x % 3 == 0 }.first(2)", [6, 12]],
    ["c = Class.new(Range) { def each; yield 7; self; end }; [c.new(1, 3).map { |x| x }, c.new(1, 3).select { |x| x }]", [[7], [7]]],
    ["c = Class.new(Range); [c.new(1, 3).map { |x| x * 2 }, c.new(1, 3).select { |x| x % 2 == 1 }]", [[2, 4, 6], [1, 3]]],
    ["('a'..'c').map(&:upcase)", ["A", "B", "C"]],
    ["('a'..'e').each { |s| break s if s == 'c' }", "c"],
    ["('a'..'e').select { |s| s > 'c' }", ["d", "e"]],
    ["(1..3.5).map { |x| x }", [1, 2, 3]],
    ["(1..2.5).select { |x| break :out }", :out],
  ], assert
end

# What a block run inside a Fiber gives to Fiber.yield, in order, then
# [:answer, what body answered] (or the error it raised).
def __fault_fiber_trace body
  finished = Object.new
  fiber = Fiber.new { [finished, body.call] }
  trace = []
  20.times do
    got = fiber.resume
    if got.is_a?(Array) && got[0].equal?(finished)
      trace << [:answer, got[1]]
      break
    end
    trace << got
  end
  trace
rescue Exception => e
  trace << "#{e.class}: #{e.message}"
end

# The first count values the method yields to its block, read through
# Enumerator#next (which runs the method in a Fiber).
def __fault_next_trace receiver, name, count
  e = receiver.to_enum(name)
  (1..count).map { e.next }
rescue Exception => e
  "#{e.class}: #{e.message}"
end

# A block that calls Fiber.yield inside a Fiber goes through Array and Hash
# methods written in C (they raised FiberError "can't cross C function
# boundary"), with Ruby's answers; so does Enumerator#next on them.
def test_interpreter_blocks_of_c_methods_yield_inside_fibers args, assert
  y = ->(v) { Fiber.yield(v) }
  [
    ["each", -> { [1, 2].each { |x| y.(x) } }, [1, 2, [:answer, [1, 2]]]],
    ["map", -> { [1, 2].map { |x| y.(x); x * 2 } }, [1, 2, [:answer, [2, 4]]]],
    ["count", -> { [1, 2, 3].count { |x| y.(x); x.odd? } }, [1, 2, 3, [:answer, 2]]],
    ["count, break", -> { [1, 2, 3].count { |x| y.(x); break :left if x == 2 } }, [1, 2, [:answer, :left]]],
    ["inject", -> { [1, 2, 3].inject { |s, x| y.(x); s + x } }, [2, 3, [:answer, 6]]],
    ["inject(10)", -> { [1, 2, 3].inject(10) { |s, x| y.(s); s + x } }, [10, 11, 13, [:answer, 16]]],
    ["any?", -> { [1, 2, 3].any? { |x| y.(x); x == 2 } }, [1, 2, [:answer, true]]],
    ["all?", -> { [1, 2, 3].all? { |x| y.(x); x < 3 } }, [1, 2, 3, [:answer, false]]],
    ["none?", -> { [1, 2, 3].none? { |x| y.(x); x > 5 } }, [1, 2, 3, [:answer, true]]],
    ["uniq", -> { [1, 2, 3, 4].uniq { |x| y.(x); x % 2 } }, [1, 2, 3, 4, [:answer, [1, 2]]]],
    ["uniq!", -> { a = [1, 2, 3]; [a.uniq! { |x| y.(x); x % 2 }, a] }, [1, 2, 3, [:answer, [[1, 2], [1, 2]]]]],
    ["take_while", -> { [1, 2, 3].take_while { |x| y.(x); x < 3 } }, [1, 2, 3, [:answer, [1, 2]]]],
    ["flat_map", -> { [1, 2].flat_map { |x| y.(x); [x, x] } }, [1, 2, [:answer, [1, 1, 2, 2]]]],
    ["group_by", -> { [1, 2, 3].group_by { |x| y.(x); x.odd? } }, [1, 2, 3, [:answer, { true => [1, 3], false => [2] }]]],
    ["zip", -> { out = []; r = [1, 2].zip([3, 4]) { |p| y.(p); out << p }; [r, out] },
     [[1, 3], [2, 4], [:answer, [nil, [[1, 3], [2, 4]]]]]],
    ["Array#fetch", -> { [1, 2].fetch(5) { |i| y.(i); :missing } }, [5, [:answer, :missing]]],
    ["Hash#fetch", -> { { a: 1 }.fetch(:b) { |k| y.(k); :missing } }, [:b, [:answer, :missing]]],
    ["sort", -> { [2, 1].sort { |a, b| y.(:compare); a <=> b } }, [:compare, [:answer, [1, 2]]]],
    ["sort, many", -> { n = 0; [5, 3, 9, 1, 3].sort { |a, b| y.(:first) if (n += 1) == 1; b <=> a } },
     [:first, [:answer, [9, 5, 3, 3, 1]]]],
    ["sort!", -> { a = [2, 1, 3]; n = 0; [a.sort! { |p, q| y.(:first) if (n += 1) == 1; p <=> q }, a] },
     [:first, [:answer, [[1, 2, 3], [1, 2, 3]]]]],
    ["sort_by", -> { [3, 1, 2].sort_by { |x| y.(x); -x } }, [3, 1, 2, [:answer, [3, 2, 1]]]],
    ["sort_by, ties", -> { [[1, :a], [0, :b], [1, :c], [0, :d]].sort_by { |k, v| y.(v); k } },
     [:a, :b, :c, :d, [:answer, [[0, :b], [0, :d], [1, :a], [1, :c]]]]],
    ["min_by", -> { [3, 1, 2].min_by { |x| y.(x); x } }, [3, 1, 2, [:answer, 1]]],
    ["max_by", -> { [3, 1, 2].max_by { |x| y.(x); x } }, [3, 1, 2, [:answer, 3]]],
    ["sum", -> { [1, 2].sum { |x| y.(x); x * 0.1 } }, [1, 2, [:answer, 0.30000000000000004]]],
    ["sum(10)", -> { [1, 2].sum(10) { |x| y.(x); x } }, [1, 2, [:answer, 13]]],
    ["Range#sum", -> { (1..2).sum { |x| y.(x); x } }, [1, 2, [:answer, 3]]],
    ["Hash#sum", -> { { a: 1, b: 2 }.sum([]) { |k, v| y.(k); [v] } }, [:a, :b, [:answer, [1, 2]]]],
    ["Hash#each", -> { { a: 1, b: 2 }.each { |k, v| y.(k) }.size }, [:a, :b, [:answer, 2]]],
    ["Hash#each_pair, |pair|", -> { { a: 1 }.each_pair { |x| y.(x) }.size }, [[:a, 1], [:answer, 1]]],
    ["Hash#each deletes", -> { h = { a: 1, b: 2, c: 3 }; h.each { |k, v| y.(k); h.delete(:b) } },
     [:a, :c, [:answer, { a: 1, c: 3 }]]],
    ["Hash#map", -> { { a: 1, b: 2 }.map { |k, v| y.(k); v * 2 } }, [:a, :b, [:answer, [2, 4]]]],
    ["Hash#map, break", -> { { a: 1, b: 2 }.map { |k, v| y.(k); break :left } }, [:a, [:answer, :left]]],
    ["Hash#select", -> { { a: 1, b: 2 }.select { |k, v| y.(k); v > 1 } }, [:a, :b, [:answer, { b: 2 }]]],
    ["Hash#select, |x|", -> { { a: 1 }.select { |x| y.(x) } }, [:a, [:answer, {}]]],
    ["Hash#reject", -> { { a: 1, b: 2 }.reject { |k, v| y.(v); v > 1 } }, [1, 2, [:answer, { a: 1 }]]],
    ["Hash#each_with_object", -> { { a: 1 }.each_with_object([]) { |(k, v), m| y.(k); m << v } },
     [:a, [:answer, [1]]]],
    ["Hash#sort_by", -> { { a: 1, b: 2 }.sort_by { |k, v| y.(k); -v } }, [:a, :b, [:answer, [[:b, 2], [:a, 1]]]]],
    ["Hash#min_by", -> { { a: 1, b: 2 }.min_by { |k, v| y.(k); v } }, [:a, :b, [:answer, [:a, 1]]]],
    ["Hash#count", -> { { a: 1, b: 2 }.count { |k, v| y.(k); v > 1 } }, [:a, :b, [:answer, 1]]],
    ["Hash#any?", -> { { a: 1, b: 2 }.any? { |k, v| y.(k); v > 1 } }, [:a, :b, [:answer, true]]],
    ["each, break", -> { [1, 2, 3].each { |x| y.(x); break :left if x == 2 } }, [1, 2, [:answer, :left]]],
    ["collect", -> { [1, 2].collect { |x| y.(x); x + 1 } }, [1, 2, [:answer, [2, 3]]]],
    ["select", -> { [1, 2, 3].select { |x| y.(x); x != 2 } }, [1, 2, 3, [:answer, [1, 3]]]],
    ["filter", -> { [1, 2, 3].filter { |x| y.(x); x != 2 } }, [1, 2, 3, [:answer, [1, 3]]]],
    ["each_slice", -> { [1, 2, 3].each_slice(2) { |s| y.(s) } }, [[1, 2], [3], [:answer, [1, 2, 3]]]],
    ["each_cons", -> { [1, 2, 3].each_cons(2) { |s| y.(s) } }, [[1, 2], [2, 3], [:answer, [1, 2, 3]]]],
    ["Range#each", -> { (1..2).each { |x| y.(x) } }, [1, 2, [:answer, 1..2]]],
    ["Range#each, endless", -> { (1..).each { |x| y.(x); break :left if x == 2 } }, [1, 2, [:answer, :left]]],
    ["Range#each, past the largest fixnum", -> { (2**63 - 1..).each { |x| y.(x); break :left if x > 2**63 } },
     [2**63 - 1, 2**63, 2**63 + 1, [:answer, :left]]],
    ["Range#map", -> { (1..2).map { |x| y.(x); x * 2 } }, [1, 2, [:answer, [2, 4]]]],
    ["Range#collect", -> { (1...3).collect { |x| y.(x); x + 1 } }, [1, 2, [:answer, [2, 3]]]],
    ["Range#select", -> { (1..3).select { |x| y.(x); x != 2 } }, [1, 2, 3, [:answer, [1, 3]]]],
    ["Range#filter, break", -> { (1..3).filter { |x| y.(x); break :left if x == 2 } }, [1, 2, [:answer, :left]]],
    ["fill", -> { [0, 0].fill { |i| y.(i); i * 3 } }, [0, 1, [:answer, [0, 3]]]],
    ["fill(-2)", -> { [0, 0, 0, 0].fill(-2) { |i| y.(i); i } }, [2, 3, [:answer, [0, 0, 2, 3]]]],
    ["fill(1, 2), growing", -> { [0].fill(1, 2) { |i| y.(i); i } }, [1, 2, [:answer, [0, 1, 2]]]],
    ["fill(1..1)", -> { [0, 0, 0].fill(1..1) { |i| y.(i); :x } }, [1, [:answer, [0, :x, 0]]]],
    ["fill, shortened", -> { a = [0, 0, 0]; a.fill { |i| y.(i); a.pop if i == 0; 7 } }, [0, 1, 2, [:answer, [7, 7]]]],
    ["fill(0, -1)", -> { [0].fill(0, -1) { |i| y.(i); 1 } }, [[:answer, [0]]]],
    ["fill, break", -> { [0, 0].fill { |i| y.(i); break :left } }, [0, [:answer, :left]]],
    ["fill, frozen", -> { [0, 0].freeze.fill { |i| y.(i); 1 } }, ["FrozenError: can't modify frozen Array"]],
    ["Struct#to_h", -> { Struct.new(:a, :b).new(1, 2).to_h { |k, v| y.(k); [v, k] } },
     [:a, :b, [:answer, { 1 => :a, 2 => :b }]]],
    ["Struct#to_h, no pair", -> { Struct.new(:a, :b).new(1, 2).to_h { |k, v| y.(k); 5 } },
     [:a, "TypeError: wrong element type Integer (expected array)"]],
    ["Struct#to_h, short pair", -> { Struct.new(:a, :b).new(1, 2).to_h { |k, v| y.(k); [1] } },
     [:a, "ArgumentError: element has wrong array length (expected 2, was 1)"]],
  ].each do |name, body, expected|
    assert.equal!(__fault_fiber_trace(body), expected, name)
  end
  stopped = "StopIteration: iteration reached an end"
  [
    [[1, 2, 3], :count, 2, [1, 2]], [[1, 2, 3], :inject, 2, [[1, 2], [nil, 3]]], [[1, 2, 3], :any?, 2, [1, 2]],
    [[1, 2, 3], :all?, 2, stopped], [[1, 2, 3], :none?, 2, [1, 2]], [[1, 2, 3], :uniq, 3, [1, 2, 3]],
    [[1, 2, 3], :take_while, 2, stopped], [[1, 2, 3], :flat_map, 2, [1, 2]], [[1, 2, 3], :group_by, 2, [1, 2]],
    [[3, 1, 2], :sort_by, 3, [3, 1, 2]], [[3, 1, 2], :min_by, 3, [3, 1, 2]], [[3, 1, 2], :max_by, 3, [3, 1, 2]],
    [{ a: 1, b: 2 }, :each, 2, [[:a, 1], [:b, 2]]], [{ a: 1, b: 2 }, :map, 2, [[:a, 1], [:b, 2]]],
    [{ a: 1, b: 2 }, :select, 2, [[:a, 1], [:b, 2]]], [{ a: 1, b: 2 }, :reject, 2, [[:a, 1], [:b, 2]]],
    [{ a: 1, b: 2 }, :sort_by, 2, [[:a, 1], [:b, 2]]], [{ a: 1 }, :each, 2, stopped],
    [[1, 2, 3], :each, 2, [1, 2]], [[1, 2, 3], :map, 3, [1, 2, 3]], [[1, 2, 3], :select, 2, [1, 2]],
    [(1..3), :each, 2, [1, 2]], [(1..3), :map, 3, [1, 2, 3]], [(1..3), :select, 2, [1, 2]], [(1..), :filter, 2, [1, 2]],
  ].each do |receiver, name, count, expected|
    assert.equal!(__fault_next_trace(receiver, name, count), expected, "Enumerator#next of #{name}")
  end
end

# A Complex holds its parts as Ruby values (Integers of any size, Floats,
# Rationals), as Ruby does: it held two Floats, so 30.to_c was (30.0+0.0i),
# Complex(1, 2) * 2 (2.0+4.0i), Complex(Rational(1, 2), 3) lost the
# Rational, Complex(1, 2) / 2 was (0.5+1.0i) instead of ((1/2)+1i), ** was
# not there and 0 * Complex(1, 2) was 0. Construction, arithmetic with
# every kind of number, text, ==, eql? and hash, coerce and conversions
# answer as Ruby 3.1 (the expected texts are its answers; an error by its
# class), and String#to_c reads a Complex as Ruby does. Kernel#Complex
# reads no String (Complex("1") raises TypeError).
def test_interpreter_complex_parts_as_ruby args, assert
  [
    ["30.to_c", "(30+0i)"],
    ["1.5.to_c", "(1.5+0i)"],
    ["Rational(1, 2).to_c", "((1/2)+0i)"],
    ["nil.to_c", "(0+0i)"],
    ["(2**70).to_c", "(1180591620717411303424+0i)"],
    ["Complex(1, 2)", "(1+2i)"],
    ["Complex(1.0, -2.5)", "(1.0-2.5i)"],
    ["Complex(Rational(1, 2), 3)", "((1/2)+3i)"],
    ["Complex(Rational(1, 2), 3).to_s", "\"1/2+3i\""],
    ["Complex(0, Float::NAN)", "(0+NaN*i)"],
    ["Complex(1, -0.0)", "(1-0.0i)"],
    ["Complex(1, -Float::INFINITY)", "(1-Infinity*i)"],
    ["Complex(2**70, -(2**65))", "(1180591620717411303424-36893488147419103232i)"],
    ["Complex(Rational(2, 1), 3)", "((2/1)+3i)"],
    ["Complex(1, Complex(2, 3))", "(-2+2i)"],
    ["Complex(Complex(1, 2), 3)", "(1+5i)"],
    ["Complex(Complex(1, 0))", "(1+0i)"],
    ["Complex.rect(1)", "(1+0i)"],
    ["Complex.rectangular(1, 2.0)", "(1+2.0i)"],
    ["Complex(nil)", "TypeError"],
    ["Complex(:a)", "TypeError"],
    ["Complex(1, :a)", "TypeError"],
    ["Complex.rect(1, Complex(1, 1))", "TypeError"],
    ["Complex(1, 2) * 2", "(2+4i)"],
    ["Complex(1, 2) + 1", "(2+2i)"],
    ["Complex(1, 2) + 1.5", "(2.5+2i)"],
    ["Complex(1, 2) + Rational(1, 2)", "((3/2)+2i)"],
    ["Complex(1, 2) - Complex(3, 4.0)", "(-2-2.0i)"],
    ["Complex(1, 2) * Complex(3, 4)", "(-5+10i)"],
    ["Complex(1, 2) * Rational(1, 3)", "((1/3)+(2/3)*i)"],
    ["Complex(1, 2) / 2", "((1/2)+1i)"],
    ["Complex(4, 2) / 2", "(2+1i)"],
    ["Complex(1, 2).quo(2)", "((1/2)+1i)"],
    ["Complex(1, 2) / 2.0", "(0.5+1.0i)"],
    ["Complex(1, 2) / Complex(3, 4)", "((11/25)+(2/25)*i)"],
    ["Complex(1.0, 2) / Complex(3, 4)", "(0.44+0.08i)"],
    ["Complex(1, 2).fdiv(2)", "(0.5+1.0i)"],
    ["Complex(1, 2) / 0", "ZeroDivisionError"],
    ["Complex(1.0, 2.0) / 0", "(Infinity+Infinity*i)"],
    ["4 / Complex(9, 8)", "((36/145)-(32/145)*i)"],
    ["4 - Complex(9, 8)", "(-5-8i)"],
    ["10.5 - Complex(20, 9)", "(-9.5-9i)"],
    ["0 * Complex(1, 2)", "(0+0i)"],
    ["-2 * Complex(Float::INFINITY, 0.0)", "(-Infinity-0.0i)"],
    ["1.5 * Complex(1, 2)", "(1.5+3.0i)"],
    ["Rational(1, 2) * Complex(1, 2)", "((1/2)+(1/1)*i)"],
    ["Rational(1, 2) - Complex(1, 2)", "((-1/2)-2i)"],
    ["(2**70) + Complex(1, 2)", "(1180591620717411303425+2i)"],
    ["(2**70) / Complex(1, 2)", "((1180591620717411303424/5)-(2361183241434822606848/5)*i)"],
    ["Complex(Float::INFINITY, 0.0) * Complex(1.0, 0.0)", "(Infinity+0.0i)"],
    ["Complex(1.0, 2.0) * Complex(3.0, 4.0)", "(-5.0+10.0i)"],
    ["Complex(1.0, 2.0) / Complex(3.0, 4.0)", "(0.44+0.08i)"],
    ["Complex(1, 2) ** 2", "(-3+4i)"],
    ["Complex(1, 2) ** -2", "((-3/25)-(4/25)*i)"],
    ["Complex(1, 2) ** 0", "(1+0i)"],
    ["Complex(1, 1) ** 2", "(0+2i)"],
    ["Complex(0, 2) ** 3", "(0-8i)"],
    ["Complex(1, 2) ** 0.5", "(1.272019649514069+0.7861513777574233i)"],
    ["Complex(1, 2) ** Rational(1, 2)", "(1.272019649514069+0.7861513777574233i)"],
    ["Complex(1, 2) ** Complex(1, 1)", "(-0.24720004426291722+0.6964504870825432i)"],
    ["Complex(1.0, 2.0) ** 2", "(-3.0+4.0i)"],
    ["Complex(1, 2) ** 2.0", "(-3.0+4.000000000000002i)"],
    ["-Complex(1, -2.0)", "(-1+2.0i)"],
    ["Complex(1, -2).conj", "(1+2i)"],
    ["Complex(3, 0).abs", "3"],
    ["Complex(3, 4).abs", "5.0"],
    ["Complex(Rational(1, 2), 0).abs", "(1/2)"],
    ["Complex(3, 4).abs2", "25"],
    ["Complex(-1, 0).arg", "3.141592653589793"],
    ["Complex(3, 4).polar", "[5.0, 0.9272952180016122]"],
    ["Complex(1, 2).rectangular", "[1, 2]"],
    ["Complex(1, 2).real?", "false"],
    ["Complex.polar(3, 0)", "(3+0.0i)"],
    ["Complex.polar(3, Math::PI / 2)", "(0.0+3i)"],
    ["Complex.polar(3, Math::PI)", "(-3+0.0i)"],
    ["Complex.polar(2, Rational(1, 2))", "(1.7551651237807455+0.958851077208406i)"],
    ["Complex(1, 2) == Complex(1.0, 2.0)", "true"],
    ["Complex(1, 0) == 1", "true"],
    ["Complex(Float::NAN, 1.0).then { |c| c == c }", "false"],
    ["Complex(1, 2).eql?(Complex(1.0, 2))", "false"],
    ["Complex(1, 2).eql?(Complex(1, 2))", "true"],
    ["{ Complex(1, 2) => 3 }[Complex(1, 2)]", "3"],
    ["{ Complex(1, 2) => 3 }[Complex(1.0, 2)]", "nil"],
    ["Complex(1, 2).coerce(3)", "[(3+0i), (1+2i)]"],
    ["Complex(1, 2).coerce('a')", "TypeError"],
    ["Complex(1, 2) + 'a'", "TypeError"],
    ["Complex(1, 0.0).to_i", "RangeError"],
    ["Complex(3, 0).to_i", "3"],
    ["Complex(3, 0).to_f", "3.0"],
    ["Complex(1.5, 0).to_r", "(3/2)"],
    ["Complex(3, 0.0).to_r", "RangeError"],
    ["0 * Rational(1, 2)", "(0/1)"],
    ["\"1+2i\".to_c", "(1+2i)"],
    ["\"-3.0-0.0i\".to_c", "(-3.0-0.0i)"],
    ["\"1/2+3/4i\".to_c", "((1/2)+(3/4)*i)"],
    ["\"1e3+2e-1i\".to_c", "(1000.0+0.2i)"],
    ["\"-i\".to_c", "(0-1i)"],
    ["\"2@1\".to_c", "(1.0806046117362795+1.682941969615793i)"],
    ["\" 1_000+2_0i junk\".to_c", "(1000+20i)"],
    ["\"1+3\".to_c", "(1+0i)"],
    ["\"1.5e\".to_c", "(1.5+0i)"],
    ["\"abc\".to_c", "(0+0i)"],
    ["\"\".to_c", "(0+0i)"],
    ["-Complex(1, 0.0)", "(-1-0.0i)"],
    ["Complex(1, 0.0).conj", "(1-0.0i)"],
    ["Complex(0, 2.0) ** 2", "(-4.0+0i)"],
  ].each do |source, expected|
    got = __fault_eval(source)
    assert.equal!(got.is_a?(Exception) ? got.class.name : got.inspect, expected, source)
  end
end

# The collector marks a Complex's parts: a Rational or an Integer past 64
# bits held only by a Complex survives collections and keeps its value.
def test_interpreter_complex_keeps_its_parts_alive args, assert
  kept = (1..300).map { |i| Complex(Rational(i, 7), 2**70 + i) }
  big = Complex(2**100 + 7, Rational(2**90, 3))
  GC.start
  5.times do
    (1..300).map { |i| [Rational(i, 3), 2**80 + i, "#{i}" * 3] }
    GC.start
  end
  assert.equal!(big.inspect, "(1267650600228229401496703205383+(1237940039285380274899124224/3)*i)", "big parts")
  kept.each_with_index do |c, i|
    assert.equal!([c.real, c.imaginary], [Rational(i + 1, 7), 2**70 + i + 1], "Complex #{i}")
  end
end

# A block called from C (each, map, take_while, uniq, times...) and one
# yielded to from Ruby take their values, locals, next, break, return,
# rescue, ensure and errors as Ruby gives them: the VM runs such a block
# through shorter paths when it is handed exactly its required values, and
# leaves a frame entered from C at once when it ends plainly. Ruby 3.1's
# answers.
def test_interpreter_blocks_take_their_values_as_ruby args, assert
  __fault_rows [
    ["r = []; [[1, 2], [3]].each { |a| r << a }; r", [[1, 2], [3]]],
    ["[[1, 2], [3]].map { |a, b| [a, b] }", [[1, 2], [3, nil]]],
    ["[[1, 2]].map { |a, | a }", [1]],
    ["[[1, 2, 3]].map { |a, *r| r }", [[2, 3]]],
    ["[[1, [2, 3]]].map { |a, (b, c)| c }", [3]],
    ["[1, 2].map { |a, b| b }", [nil, nil]],
    ["[1, 2].map { |x| y = x * 2 if x == 2; y }", [nil, 4]],
    ["[1, 2].map { |x| z ||= x; z }", [1, 2]],
    ["[1].map { |x, k: 5| [x, k] }", [[1, 5]]],
    ["[{ k: 1 }].map { |x| x }", [{ k: 1 }]],
    ["{ a: 1, b: 2 }.map { |k, v| [v, k] }", [[1, :a], [2, :b]]],
    ["{ a: 1 }.map { |pair| pair }", [[:a, 1]]],
    ["3.times.map { |i| i * 2 }", [0, 2, 4]],
    ["[1, 2].map(&->(a) { a * 3 })", [3, 6]],
    ["[[1, 2]].map(&->(a, b) { b })", [ArgumentError, "wrong number of arguments (given 1, expected 2)"]],
    ["pr = proc { |a, b| [a, b] }; [pr.call(1), pr.call([1, 2]), pr.call(1, 2, 3)]", [[1, nil], [1, 2], [1, 2]]],
    ["pr = proc { |a| a }; [pr.call(1, 2), pr.call([1, 2]), pr.call]", [1, [1, 2], nil]],
    ["pr = proc { || 1 }; pr.call(5)", 1],
    ["->(a) { a }.call(1, 2)", [ArgumentError, "wrong number of arguments (given 2, expected 1)"]],
    ["def __blk_give; yield 1, 2; end; [__blk_give { |a| a }, __blk_give { |a, b, c| [a, b, c] }, __blk_give { 7 }]", [1, [1, 2, nil], 7]],
    ["[1, 2, 3].take_while { |x| next false if x == 3; true }", [1, 2]],
    ["[1, 2, 3].take_while { |x| break :out if x == 2; true }", :out],
    ["def __blk_return; [1, 2].each { |x| return x * 10 }; :none; end; __blk_return", 10],
    ["begin; [1, 2].uniq { |x| raise IndexError, \"at \#{x}\" if x == 2; x }; rescue IndexError => e; [e.message, :rescued]; end", ["at 2", :rescued]],
    ["r = []; [1, 2].map { |x| begin; x; ensure; r << x; end } + r", [1, 2, 1, 2]],
    ["[1, 2].map { |x| begin; raise 'no' if x == 2; x; rescue => e; e.message; end }", [1, "no"]],
    ["[1, 2].map { |x| [1].map { |y| x + y } }", [[2], [3]]],
    ["def __blk_deep(n); [n].map { |x| __blk_deep(x + 1) }; end; begin; __blk_deep(0); rescue SystemStackError; :deep; end", :deep],
    ["f = Fiber.new { [1, 2].map { |x| Fiber.yield(x); x * 3 } }; [f.resume, f.resume, f.resume]", [1, 2, [3, 6]]],
    ["e = [1, 2, 3].map; [e.next, e.next, e.with_index { |x, i| x * i }]", [1, 2, [0, 2, 6]]],
  ], assert
end

# A Hash finds every key when their hash codes differ only in high bits
# (Integers a power of two apart) or crowd in the low ones (Strings alike):
# the index places entries by a mix of all the bits.
def test_interpreter_hash_keys_alike_all_found args, assert
  __fault_rows [
    ["h = {}; 0.step(2**24, 2**12) { |k| h[k] = k }; [h.size, h[2**24], h[2**12 * 7], h.key?(1)]", [4097, 2**24, 2**12 * 7, false]],
    ["h = {}; (0...5000).each { |i| h[\"s\#{i}\"] = i }; (0...5000).all? { |i| h[\"s\#{i}\"] == i } && h.size", 5000],
    ["h = {}; (0...3000).each { |i| h[i * 65536] = i }; 0.step(2998, 2) { |i| h.delete(i * 65536) }; [h.size, h[65536], h[2 * 65536], h.keys.first(2)]", [1500, 1, nil, [65536, 3 * 65536]]],
    ["a = (0...4000).map { |i| \"k\#{i % 1000}\" }; a.uniq.size", 1000],
    ["s = +'k'; [1, 2].uniq { |x| x == 1 ? s : (s << '!'; 'k') }", [1, 2]],
  ], assert
end

# C methods that call back into Ruby keep what they still need where the
# collector sees it: the callback (eql?, <=>, the block) empties the Array
# it walks and runs the collector, and the element the method holds then
# is kept, stored and answered whole (it was freed: group_by stored it,
# max_by answered it, uniq! kept it). Ruby 3.1's answers (Ruby's uniq!
# empties the Array a second time in a later eql?, so its row checks what
# both leave: Strings, whole).
def test_interpreter_c_methods_keep_values_their_callbacks_drop args, assert
  __fault_rows [
    ["k = Class.new { def eql?(o) $fa.clear; GC.start; false; end }; $fa = ['first' * 8, 'second' * 8]; $fa.group_by { k.new }.values", [["first" * 8], ["second" * 8]]],
    ["k = Class.new { def <=>(o) $fa.clear; GC.start; 1; end }; $fa = ['first' * 8, 'second' * 8]; $fa.max_by { k.new }", "second" * 8],
    ["k = Class.new { def eql?(o) $fa.clear; GC.start; false; end; def hash = 1 }; $fa = ['first' * 8, 'second' * 8]; r = $fa.uniq! { k.new }; [r.equal?($fa), $fa.all? { |s| s.is_a?(String) && s.size >= 40 }]", [true, true]],
    ["k = Class.new { def <=>(o) $fa.clear; GC.start; -1; end }; $fa = ['first' * 8, 'second' * 8]; $fa.min_by { k.new }", "second" * 8],
    ["k = Class.new { def <=>(o) $fa.clear; GC.start; 1; end }; $fa = ['first' * 8, 'second' * 8, 'third' * 8]; $fa.sort_by { k.new }.size", 3],
    ["k = Class.new { def <=>(o) $fa.clear; GC.start; 1; end }; $fa = [k.new, k.new, k.new]; m = $fa.max; [m.class == k, $fa.size]", [true, 0]],
    ["[1, 2, 3].group_by { Object.new }.values", [[1], [2], [3]]],
    ["(1..60).to_a.group_by { |x| \"key-\#{x}\" * 3 }.size", 60],
    ["(1..60).map { |x| \"v\#{x}\" * 4 }.uniq { |x| Object.new }.size", 60],
    ["s = Struct.new(:a, :b).new('x' * 40, 'y' * 40); pair = nil; k = Class.new { define_method(:eql?) { |o| pair&.clear; GC.start; false } }; s.to_h { |n, v| pair = [k.new, v]; pair }.values", ["x" * 40, "y" * 40]],
  ], assert
ensure
  $fa = nil
end

# A block that changes its own Array or Hash meets what Ruby's meets: the
# length is read at each step (index, take_while, cycle, map!, reverse_each
# read past the end; each_slice and collect! missed appended elements;
# delete_if and reject! never ended while the block pushed), Hash methods
# skip the keys the block deletes (count, any?, sum, sort_by, min_by,
# max_by, each_key, transform_keys walked a list taken first),
# transform_values, zip and the combinations work from what there was when
# they began (the framework's product is its own), and an Array subclass with an each of its own sorts
# and picks by that each (sort_by, min_by, max_by) but counts its elements
# themselves in max(n) and min(n). Ruby 3.1's answers.
def test_interpreter_blocks_that_change_their_own_collection args, assert
  __fault_rows [
    ["a = [17, -6, 5, -6, 17]; n = 0; [a.index { n += 1; a.pop; false }, n, a]", [nil, 3, [17, -6]]],
    ["b = [-6, 18, -8]; [b.take_while { b.pop; true }, b]", [[-6], [-6]]],
    ["$fb = ['first' * 8, 'second' * 8]; $fb.take_while { |x| $fb.clear; GC.start; true }", []],
    ["c = [18, 17, 10, 11]; r = []; c.cycle(2) { |x| r << x; c.pop }; [r, c]", [[18, 17, 18], [18]]],
    ["a = [8]; r = []; a.each_slice(2) { |s| r << s; a.push(*s) if a.size < 5 }; [r, a]", [[[8], [8], [8], [8], [8]], [8, 8, 8, 8, 8]]],
    ["b = [8]; [b.collect! { |x| b << 0 if b.size < 5; -x }, b]", [[-8, 0, 0, 0, 0], [-8, 0, 0, 0, 0]]],
    ["a = [18, 11, 18, -5]; [a.uniq { |x| a.clear; x % 3 }, a]", [[18], []]],
    ["a = [9, -5, 0]; [a.map! { |x| a.pop; x * 2 }, a]", [[18, -10], [18, -10]]],
    ["a = [9, -5, 0, 4]; r = []; a.permutation(2) { |p| r << p; a.pop }; [r.size, r.last, a]", [12, [4, 0], []]],
    ["h = { a: 1, b: 2 }; [h.count { h.clear; true }, h]", [1, {}]],
    ["g = { a: 1, b: 2 }; [g.transform_values { |v| g.clear; v }, g]", [{ a: 1, b: 2 }, {}]],
    ["m = { a: 1, b: 2, c: 3 }; r = []; [m.max_by { |k, v| r << k; m.delete(:b); v }, r]", [[:c, 3], [:a, :c]]],
    ["c = Class.new(Array) { def each; [30, 20, 10].each { |x| yield x }; self; end }; x = c.new([1, 2, 3]); [x.sort_by { |v| v }, x.min_by { |v| v }, x.max_by { |v| v }, x.max(2), x.min(2), x.max { |p, q| p <=> q }, x.minmax]", [[10, 20, 30], 10, 30, [3, 2], [1, 2], 3, [1, 3]]],
    ["c = Class.new(Array) { def each; [30, 20, 10].each { |x| yield x }; self; end }; x = c.new([1, 2, 3]); [x.min_by(2) { |v| v }, x.minmax { |p, q| p <=> q }, x.sort_by { |v| -v }.class]", [[10, 20], [10, 30], Array]],
    ["a = [1, 2, 3, 4]; r = []; a.reverse_each { |x| r << x; a.clear if x == 4 }; [r, a]", [[4], []]],
    ["a = [1, 2, 3, 4, 5]; r = []; a.reverse_each { |x| r << x; a.replace([7, 8]) if a.size > 2 }; r", [5, 8, 7]],
    ["a = [1, 2, 3]; r = []; a.delete_if { |x| r << x; a << 7 if a.size < 6; x % 2 == 1 }; [r, a]", [[1, 2, 3, 7, 7, 7], [2]]],
    ["a = [1, 2, 3]; r = []; [a.reject! { |x| r << x; a << 7 if a.size < 6; x % 2 == 1 }, r.size]", [[2], 6]],
    ["a = [4, 2, 6]; r = a.reject! { |x| a.clear; false }; [r, a]", [nil, []]],
    ["a = [1, 2, 3]; r = []; a.zip(a) { |row| r << row; a.shift }; r", [[1, 1], [3, 2]]],
    ["a = [1, 2]; r = []; a.zip(a) { |row| r << row; a << 9 if a.size < 4 }; r", [[1, 1], [2, 2], [9, nil], [9, nil]]],
    ["a = [1, 2, 3]; r = []; a.combination(2) { |p| r << p; a.clear }; r", [[1, 2], [1, 3], [2, 3]]],
    ["a = [1, 2]; r = []; a.repeated_permutation(2) { |p| r << p; a.pop }; r", [[1, 1], [1, 2], [2, 1], [2, 2]]],
    ["a = [1, 2]; r = []; a.repeated_combination(2) { |p| r << p; a << 5 if a.size < 4 }; [r, a]", [[[1, 1], [1, 2], [2, 2]], [1, 2, 5, 5]]],
    ["a = [1, 2, 3]; [a.fill { |i| a.pop if i == 0; i * 10 }, a.size]", [[0, 10], 2]],
    ["k = Class.new { attr_reader :v; def initialize(v) = @v = v; def ==(o) $fb.clear; v == o.v; end }; $fb = [k.new(1), k.new(2)]; $fb == [k.new(1), k.new(2)]", false],
    ["k = Class.new { attr_reader :v; def initialize(v) = @v = v; def eql?(o) $fb.clear; v == o.v; end }; $fb = [k.new(1), k.new(2)]; $fb.eql?([k.new(1), k.new(2)])", true],
    ["h = { a: 1, b: 2, c: 3 }; r = []; h.each_key { |k| r << k; h.delete(:b) }; r", [:a, :c]],
    ["h = { a: 1, b: 2, c: 3 }; r = []; h.each_value { |v| r << v; h[:c] = 30 }; r", [1, 2, 30]],
    ["h = { a: 1, b: 2, c: 3 }; [h.transform_keys { |k| h.delete(:c); k.to_s }, h]", [{ "a" => 1, "b" => 2 }, { a: 1, b: 2 }]],
    ["h = { a: 1, b: 2, c: 3 }; r = []; h.transform_values! { |v| r << v; h.delete(:c); v * 2 }; [h, r]", [{ a: 2, b: 4 }, [1, 2]]],
    ["h = { a: 1, b: 2 }; [h.select! { |k, v| h.clear; true }, h]", [{}, {}]],
    ["h = { a: 1, b: 2 }; [h.reject! { |k, v| h.clear; false }, h]", [{}, {}]],
    ["h = { a: 1, b: 2, c: 3 }; r = []; [h.any? { |k, v| r << k; h.delete(:b); false }, r]", [false, [:a, :c]]],
    ["h = { a: 1, b: 2, c: 3 }; r = []; [h.all? { |k, v| r << k; h.delete(:b); true }, h.none? { |k, v| h.delete(:c); false }, r]", [true, true, [:a, :c]]],
    ["h = { a: 1, b: 2, c: 3 }; h.sum { |k, v| h.delete(:c); v }", 3],
    ["h = { a: 3, b: 2, c: 1 }; h.sort_by { |k, v| h.delete(:b); v }", [[:c, 1], [:a, 3]]],
    ["h = { a: 3, b: 2, c: 1 }; h.min_by { |k, v| h.delete(:c); v }", [:b, 2]],
    ["h = { a: 3, b: 2, c: 1 }; h.max_by(2) { |k, v| h.delete(:a); -v }", [[:c, 1], [:b, 2]]],
    ["h = { a: 1, b: 2 }; [h.count, h.count([:a, 1]), h.any?, {}.any?, h.all?([Symbol, Integer]), h.none?, h.sum([]), h.sort_by { |k, v| -v }, h.min_by { |k, v| v }, h.max_by { |k, v| v }]", [2, 1, true, false, false, false, [:a, 1, :b, 2], [[:b, 2], [:a, 1]], [:a, 1], [:b, 2]]],
    ["h = (1..40).to_h { |i| [i, i] }; h.count { |k, v| h.delete(k + 1); true }", 20],
  ], assert
ensure
  $fb = nil
end
