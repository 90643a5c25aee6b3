# The Kernel, Object and Class extensions: error texts, construction,
# attribute lists, small helpers, metadata and global lookups.

class ObjectTestPlayer
  def player_name
  end

  def player_speed
  end
end

module ObjectTestMixin
end

class ObjectTestBase
end

class ObjectTestChild < ObjectTestBase
  include ObjectTestMixin
end

class ObjectTestKeywords
  attr_reader :a, :b, :given

  def initialize(a, b: 2, &block)
    @a = a
    @b = b
    @given = block ? block.call : nil
  end
end

class ObjectTestOptions
  attr_reader :options

  def initialize(first, options = {})
    @options = options
  end
end

# Keeps what construction hands initialize, and changes it, so that a copy
# missed or made twice would show.
class ObjectTestReceiver
  attr_reader :args, :kw

  def initialize(*args, **kw)
    @args = args
    @kw = kw
    args << :pushed
    kw[:added] = true
  end
end

class ObjectTestFailing
  def initialize
    raise ArgumentError, "bad"
  end
end

class ObjectTestOuter
  def initialize
    ObjectTestFailing.new
  end
end

# Constructs itself `depth` times over, the innermost raising.
class ObjectTestNested
  def initialize(depth, error)
    depth == 0 ? raise(error) : ObjectTestNested.new(depth - 1, error)
  end
end

# Constructs itself without end.
class ObjectTestRunaway
  def initialize
    ObjectTestRunaway.new
  end
end

class ObjectTestCustomError < StandardError
  attr_reader :code

  def initialize(message, code)
    super(message)
    @code = code
  end
end

class ObjectTestRaisesCustom
  def initialize
    raise ObjectTestCustomError.new("custom", 7)
  end
end

class ObjectTestAttributes
  attr_accessor :x, :y
  attr_accessor :x
  attr :z
end

class ObjectTestMoreAttributes < ObjectTestAttributes
  attr_accessor :w
end

def error_of
  yield
  nil
rescue Exception => e
  e
end

def test_method_missing_suggests_similar_methods args, assert
  player = ObjectTestPlayer.new
  e = error_of { player.player_sped }
  assert.equal! e.class, RuntimeError
  hierarchy = "[ObjectTestPlayer, #{player.singleton_class.inspect}]"
  assert.equal! e.message,
                "* ERROR:\nUnhandled method_missing with name :player_sped, args [] was invoked on #{hierarchy}.\n" \
                "self#inspect:\n#{player.inspect}\nThe method named :player_sped doesn't exist on #{hierarchy}.\n\n" \
                "Here's a list of methods that kind of look like :player_sped.\n:player_speed, :player_name\n\n"
  short = error_of { player.abc(1) }
  assert.true! short.message.include?("with name :abc, args [1] was invoked on"), short.message
  assert.true! short.message.end_with?("doesn't exist on #{hierarchy}.\n\n\n\n"), short.message
end

def test_method_missing_on_plain_objects_and_values args, assert
  plain = Object.new
  assert.equal! error_of { plain.args }.message,
                "* ERROR:\nUndefined method args for #{plain}. Did you forget to pass in args as a parameter?\n\n"
  assert.equal! error_of { plain.jump_high }.message, "* ERROR:\nUndefined method jump_high for #{plain}.\n\n"
  e = error_of { ObjectTestBase.new * [1, 2] }
  assert.true! e.message.start_with?("* ERROR:\nYou attempted to do multiplication on (class ObjectTestBase). "), e.message
  number = error_of { 5.no_such_thing }
  assert.true! number.message.include?("was invoked on [Integer"), number.message
  assert.equal! NIL.better_class_hierarchy_information, [NilClass]
  assert.equal! Kernel.better_class_hierarchy_information, [Kernel]
  assert.equal! ObjectTestChild.better_class_hierarchy_information, [ObjectTestChild, ObjectTestMixin, ObjectTestBase]
end

def test_new_names_the_class_that_failed args, assert
  e = error_of { ObjectTestFailing.new }
  assert.equal! e.class, ArgumentError
  assert.true! e.message.start_with?("bad\n* ERROR: Invocation of (class ObjectTestFailing).new failed.\n" \
                                     "** BACKTRACE:\n"), e.message
  assert.true! e.message.include?("object_test.rb:"), e.message
  nested = error_of { ObjectTestOuter.new }
  assert.equal! nested.class, ArgumentError
  assert.equal! nested.message.split("* ERROR: Invocation of").length, 3
  assert.true! nested.message.include?("(class ObjectTestOuter).new failed."), nested.message
  custom = error_of { ObjectTestRaisesCustom.new }
  assert.equal! [custom.class, custom.code], [ObjectTestCustomError, 7]
end

# A failure raised many constructions deep is named by the innermost four
# only: its text grows with the backtrace, not with the square of the depth
# (300 deep took seconds to reach its rescue, with a 2.7 MB text).
def test_new_keeps_a_nested_failure_bounded args, assert
  shallow = error_of { ObjectTestNested.new(60, ArgumentError.new("deep")) }
  deep = error_of { ObjectTestNested.new(300, ArgumentError.new("deep")) }
  [shallow, deep].each do |e|
    assert.equal! e.class, ArgumentError
    assert.true! e.message.start_with?("deep\n* ERROR: Invocation of (class ObjectTestNested).new failed.\n"),
                 e.message[0, 200]
    assert.equal! e.message.split("* ERROR: Invocation of").length, 5
  end
  assert.true! deep.message.size < 6 * shallow.message.size, "#{deep.message.size} against #{shallow.message.size}"
end

# Runaway recursion and exhausted memory pass through constructions as they
# were raised, unnamed; a constructor that constructs itself without end
# raises SystemStackError (it ran on for minutes).
def test_new_passes_stack_and_memory_errors_on args, assert
  [SystemStackError.new("deep"), NoMemoryError.new("full")].each do |error|
    assert.true! error_of { ObjectTestNested.new(3, error) }.equal?(error), error.class.to_s
  end
  runaway = error_of { ObjectTestRunaway.new }
  assert.equal! runaway.class, SystemStackError
  assert.false! runaway.message.include?("Invocation of"), runaway.message[0, 200]
end

def test_new_forwards_keywords_blocks_and_hashes args, assert
  k = ObjectTestKeywords.new(1, b: 3) { :from_block }
  assert.equal! [k.a, k.b, k.given], [1, 3, :from_block]
  assert.equal! ObjectTestKeywords.new(1).b, 2
  assert.equal! ObjectTestOptions.new(1).options, {}
  assert.equal! ObjectTestOptions.new(1, { k: 2 }).options, { k: 2 }
  assert.equal! ObjectTestOptions.new(1, k: 2).options, { k: 2 }
  assert.equal! Struct.new(:p, :q).new(1, 2).q, 2
  # Every count of positional arguments with and without keywords and a
  # block, splats included; the caller's own Array and Hash are left alone.
  (0..6).each do |count|
    positional = (1..count).to_a
    plain = ObjectTestReceiver.new(*positional)
    assert.equal! [plain.args, plain.kw], [positional + [:pushed], { added: true }], "#{count} positional"
    options = { k: count }
    keyed = ObjectTestReceiver.new(*positional, **options)
    assert.equal! [keyed.args, keyed.kw], [positional + [:pushed], { k: count, added: true }], "#{count} and keywords"
    assert.equal! options, { k: count }
    assert.equal! positional, (1..count).to_a
    given = ObjectTestKeywords.new(*positional.first(1), b: count) { :blk } unless count.zero?
    assert.equal! [given.a, given.b, given.given], [1, count, :blk] unless count.zero?
  end
  hash = { k: 1 }
  assert.equal! ObjectTestReceiver.new(hash).args, [{ k: 1 }, :pushed]
  assert.equal! hash, { k: 1 }
  assert.equal! error_of { ObjectTestKeywords.new }.class, ArgumentError
  assert.equal! error_of { ObjectTestKeywords.new(1, c: 2) }.class, ArgumentError
end

def test_attribute_lists args, assert
  assert.equal! ObjectTestAttributes.attributes, [:x, :y, :z]
  assert.equal! ObjectTestMoreAttributes.attributes, [:w]
  o = ObjectTestAttributes.new
  o.z = 4
  assert.equal! o.z, 4
end

def test_class_text args, assert
  assert.equal! ObjectTestBase.to_s, "(class ObjectTestBase)"
  assert.equal! ObjectTestChild.to_s,
                "(class ObjectTestChild (superclass (class ObjectTestBase)) (included_modules [ObjectTestMixin]) ) "
  assert.equal! Object.to_s, "(class Object)"
  assert.equal! Integer.to_s, "(class Integer)"
end

def test_small_helpers args, assert
  [
    [nil.s_or_default, ""],
    [false.s_or_default("d"), "d"],
    [0.s_or_default, "0"],
    ["7".i_or_default, 0],
    [7.9.i_or_default, 7],
    [3.f_or_default, 3.0],
    ["x".f_or_default("d"), "d"],
    [nil.numeric_or_default(5), 5],
    [nil.or(1), 1],
    [2.or(1), 2],
    [2.and(1), 1],
    [nil.and(1), nil],
    [5.let { |v| v * 2 }, 10],
    [nil.__supports_ivars__?, false],
    [false.__supports_ivars__?, false],
    [0.__supports_ivars__?, true],
    [Object.new.id, nil],
    [Object.new.comment, nil],
  ].each_with_index do |(actual, expected), index|
    assert.equal! actual, expected, "row #{index}"
  end
  assert.true! error_of { 5.let }.message.start_with?("* ERROR: Object#let needs a block. Here's an example")
  holder = ObjectTestKeywords.new(9)
  assert.equal! holder.ivar(:a), 9
  values = 200.times.map { 1.fast_rand }
  assert.true! values.all? { |v| v >= 0.0 && v <= 1.0 && (v * 100 - (v * 100).round).abs < 0.000001 }, values
  assert.true! values.uniq.length > 10, values
end

def test_purge_class args, assert
  Object.const_set(:ObjectTestPurged, Class.new)
  $top_level.purge_class "ObjectTestPurged"
  assert.false! Object.const_defined?(:ObjectTestPurged)
  assert.nil! $top_level.purge_class(:ObjectTestNeverDefined)
  assert.equal! error_of { $top_level.purge_class 3 }.message, "* ERROR:\nPurge class requires a symbol.\n\n"
end

def test_object_metadata args, assert
  o = Object.new
  ObjectMetadata.with_meta(o, :first)
  before = $velk.ffi_file.read("logs/log.txt") || ""
  ObjectMetadata.with_meta(o, :first)
  assert.equal! ($velk.ffi_file.read("logs/log.txt") || "").length, before.length
  assert.equal! ObjectMetadata.with_meta(o, :second), o
  after = $velk.ffi_file.read("logs/log.txt") || ""
  assert.true! after[before.length..-1].start_with?("WARNING:\nObject:\n#{o}\n\nCurrent Metadata:\nfirst\n\n" \
                                                    "New Metadata:\nsecond\n\n")
  assert.equal! ObjectMetadata.meta(o), :second
  assert.equal! ObjectMetadata.meta!(o), :second
  missing = error_of { ObjectMetadata.meta!(Object.new) }
  assert.true! missing.message.start_with?("* ERROR:\nNo metadata found for "), missing.message
end

def test_backtrace_texts_and_framework_paths args, assert
  e = error_of { raise "one line" }
  org = e.__backtrace_to_org__
  assert.true! org.start_with?("** Backtrace:\n*** "), org
  assert.equal! RuntimeError.new("never raised").__backtrace_to_org__, ""
  # Any text that contains one of the four bare names, wherever the file
  # lies.
  [
    ["object.rb", true],
    ["lumen/core/object.rb:12:in method_missing", true],
    ["lumen/outputs/layout.rb:3", true],
    ["layout_juiced.rb", true],
    ["lumen.rb", true],
    ["app/layout.rb:3:in rect", true],
    ["app/main.rb:3:in tick", false],
    ["objects.rb", false],
    ["", false],
    [nil, false],
  ].each do |entry, framework|
    assert.equal! $top_level.__velk_ruby_string_contains_source_file_path__?(entry), framework, entry.inspect
  end
  assert.equal! nil.__velk_ruby_source_files__, []
  # Values that hold no instance variables answer the same four names.
  names = ["object.rb", "layout.rb", "layout_juiced.rb", "lumen.rb"]
  [5, 2.5, :sym, "text", [1], true, Object.new].each do |value|
    assert.equal! value.__velk_ruby_source_files__, names, value.inspect
  end
  assert.true! 5.__caller_without_noise__.is_a?(Array)
  assert.true! "text".__caller_without_noise__.is_a?(Array)
end

# The interpreter cut shared values as "[...]"; only a value inside itself is.
def test_inspect_cuts_only_cycles args, assert
  x = [1, 2]
  h = { a: 1 }
  assert.equal! [x, x].inspect, "[[1, 2], [1, 2]]"
  assert.equal! [x, x].to_s, "[[1, 2], [1, 2]]"
  assert.equal!({ b: h, c: h }.inspect, "{:b=>{:a=>1}, :c=>{:a=>1}}")
  assert.equal!({ b: x, c: [x, h, h] }.to_s, "{:b=>[1, 2], :c=>[[1, 2], {:a=>1}, {:a=>1}]}")
  cyclic = [1]
  cyclic << cyclic
  assert.equal! cyclic.inspect, "[1, [...]]"
  loop_hash = { a: 1 }
  loop_hash[:self] = loop_hash
  assert.equal! loop_hash.inspect, "{:a=>1, :self=>{...}}"
  assert.equal!({ "k" => nil, 1 => [], 2 => {} }.inspect, "{\"k\"=>nil, 1=>[], 2=>{}}")
end

def test_pretty_print_exception args, assert
  one_line = error_of { raise "short" }
  assert.equal! $velk.__pretty_print_exception__(one_line), "* EXCEPTION: short\n#{one_line.__backtrace_to_org__}"
  two_lines = error_of { raise "first\nsecond" }
  assert.equal! $velk.__pretty_print_exception__(two_lines),
                "* EXCEPTION:\nfirst\nsecond\n#{two_lines.__backtrace_to_org__}"
  from_object = ObjectTestBase.new.__pretty_print_exception__(one_line)
  assert.equal! from_object, "* EXCEPTION:\nshort\n(class ObjectTestBase)\n#{one_line.__backtrace_to_org__}"
  inner = $velk.__pretty_print_exception__(one_line, "inner")
  assert.equal! inner, "* EXCEPTION:\nshort\n* INNER EXCEPTION: inner\n"
end

def test_raise_immediately_composes_the_message args, assert
  cause = RuntimeError.new("cause")
  e = error_of { 5.raise_immediately(cause, :rect, 1, 2) }
  assert.equal! e.class, RuntimeError
  assert.equal! e.message,
                "** value: 5\n** type: (class Integer)\n** method: :rect\n** args: [1, 2]\n** docs: $velk.docs.rect\n"
end

def test_global_variable_lookup_takes_listed_names_only args, assert
  $object_test_global = 42
  assert.equal! $velk.__global_variable_get__("object_test_global"), "42"
  assert.equal! $velk.__global_variable_get__("$object_test_global"), "42"
  $object_test_ran = nil
  [
    "object_test_global; $object_test_ran = 1",
    "velk.request_quit",
    "not_a_global_at_all",
    "",
  ].each do |name|
    assert.equal! $velk.__global_variable_get__(name), "", name
  end
  assert.nil! $object_test_ran
  assert.false! $velk.quit_requested?
  listed = global_variables
  assert.false! listed.include?(:$__g__)
  assert.false! listed.include?(:$object_global_variables_method_defined)
  assert.true! listed.include?(:$object_test_global)
end

def test_kernel_const_defined_hint args, assert
  before = $velk.ffi_file.read("logs/log.txt") || ""
  assert.false! Kernel.const_defined?(:Comparable)
  assert.false! Kernel.const_defined?(:ObjectTestBase)
  appended = ($velk.ffi_file.read("logs/log.txt") || "")[before.length..-1]
  assert.true! appended.include?("* INFO: Did you mean to call ~Module::const_defined?~\n~Kernel::const_defined?~ " \
                                 "was invoked with value ~Comparable~ and\n"), appended
  assert.false! appended.include?("ObjectTestBase"), appended
end
