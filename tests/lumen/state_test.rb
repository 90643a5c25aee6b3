# Exception dumps, the state's text form and reading it back: shared
# values, cycles, values a save cannot hold, and save data holding code.

def read_root(path)
  $velk.ffi_file.read(path)
end

# What the block showed in the console (runtime messages go there and to
# standard output), its wrapped lines joined back with blanks.
def shown_in_console
  console = $velk.console
  saved = console.log
  console.log = []
  yield
  console.log.join.gsub("\n", " ")
ensure
  console.log = saved
end

def error_in
  yield
  nil
rescue Exception => e
  e
end

def test_vague_exception_messages args, assert
  [
    ["undefined method 'x'", true],
    ["* EXCEPTION:\nundefined method 'x'", true],
    ["first line\nsecond line", false],
    ["app/foo.rb does not exist.", false],
  ].each do |message, vague|
    assert.equal! $velk.__exception_seems_vague__?(message), vague, message
  end
end

def test_export_writes_both_dumps_for_the_tick args, assert
  state = $velk.args.state
  saved_tick = state.tick_count
  state.tick_count = 42
  file = $velk.export!("  first comment  \nsecond")
  assert.equal! file, "exceptions/game_state_42.txt"
  text = read_root("exceptions/game_state_42.txt")
  assert.equal! read_root("exceptions/current.txt"), text
  assert.true! text.start_with?("# first comment\n# second\n\nGame State:\n{"), text
  assert.equal! $velk.export!(nil, "exceptions/named.txt"), "exceptions/named.txt"
  assert.true! read_root("exceptions/named.txt").start_with?("Game State:\n{")
ensure
  state.tick_count = saved_tick if state
end

def test_failing_export_is_logged_not_raised args, assert
  logged = shown_in_console { assert.nil! $velk.export!("comment", "../outside.txt") }
  assert.true! logged.include?("* ERROR: Exporting the game state failed:  Export exception: "), logged
  assert.true! logged.include?("Original comments: comment. "), logged
end

def test_exception_export_marks_the_runtime_and_writes_the_dump args, assert
  state = $velk.args.state
  saved_tick = state.tick_count
  state.tick_count = 7
  e = error_in { raise "exported on purpose" }
  $velk.instance_variable_set(:@exception_occured, false)
  $velk.pretty_print_exception_and_export!(e)
  assert.true! $velk.instance_variable_get(:@exception_occured)
  text = read_root("exceptions/game_state_7.txt")
  assert.true! text.start_with?("# * EXCEPTION: exported on purpose\n# ** Backtrace:\n# *** "), text
  assert.true! text.include?("\n\nGame State:\n"), text
ensure
  state.tick_count = saved_tick if state
  $velk.instance_variable_set(:@exception_occured, false)
end

def test_only_documentation_calls_reach_the_prompt args, assert
  [
    ["** docs: $velk.docs.rect\n", "$velk.docs.rect"],
    ["** value: 1\n** docs: $velk.docs.intersect_rect?\n", "$velk.docs.intersect_rect?"],
    ["** docs: $velk.reset; $velk.ffi_file.write_root('x', 'y')", nil],
    ["** docs: $velk.docs.rect; `rm -rf /`", nil],
    ["** docs: $velk.docs.\n", nil],
    ["no docs here", nil],
  ].each do |message, command|
    assert.equal! $velk.__docs_command_in__(message), command, message
  end
end

def test_state_text_writes_shared_values_in_full args, assert
  shared = [1, { deep: "x" }]
  state = { a: shared, b: shared, c: { d: shared } }
  text = $velk.serialize_state(state)
  assert.equal! text, '{:a=>[1, {:deep=>"x"}], :b=>[1, {:deep=>"x"}], :c=>{:d=>[1, {:deep=>"x"}]}}'
  assert.equal! $velk.deserialize_state(text), state
end

def test_state_text_refuses_what_cannot_be_read_back args, assert
  cyclic = [1]
  cyclic << cyclic
  looped = { name: "loop" }
  looped[:self] = looped
  [
    [{ list: cyclic }, "the state[:list][1] holds itself"],
    [looped, "the state[:self] holds itself"],
    [{ speed: 1.0 / 0 }, "the state[:speed] holds the number Infinity"],
    [{ speed: -1.0 / 0 }, "the state[:speed] holds the number -Infinity"],
    [{ ratio: 0.0 / 0 }, "the state[:ratio] holds the number NaN"],
    [{ items: [1, Object.new] }, "the state[:items][1] holds an object of class Object"],
    [{ (1..2) => 3 }, "a key of the state holds an object of class Range"],
  ].each do |state, message|
    e = error_in { $velk.serialize_state(state) }
    assert.true! e && e.message.start_with?("* ERROR:\nThe state cannot be saved: #{message}"), "#{message}: #{e}"
  end
end

def test_state_text_round_trips_literals args, assert
  bytes = (0..255).map(&:chr).join
  state = {
    bytes: bytes,
    marks: "\#{not code} \#$x \#@y #plain",
    numbers: [0, -7, 1099511627776, 1.5, -0.0, 1.0e+20, 1.5e-07, 0.1],
    flags: [nil, true, false],
    :"a b" => :"c d",
    :a= => :b?,
    :[] => :[]=,
    :<=> => [:==, :<, :-@, :!, :**],
    :@ivar => :$global,
    "string key" => { 1 => [], [] => {} },
  }
  text = $velk.serialize_state(state)
  assert.equal! text, state.inspect
  assert.equal! $velk.deserialize_state(text), state
  assert.equal! $velk.deserialize_state("[1, \"\\u00e9\\u{41 42}\\x41\\101\\e\\s\"]"), [1, "\xC3\xA9ABAA\e "]
end

def test_save_data_holding_code_is_refused_and_runs_nothing args, assert
  $state_test_ran = nil
  [
    '{:a=>`touch state_test_ran`}',
    '{:a=>$state_test_ran = 1}',
    '{:a=>"#{$state_test_ran = 1}"}',
    '{:a=>:"#{$state_test_ran = 1}"}',
    '{:a=>system("true")}',
    '{:a=>Object.new}',
    '{:a=>1}; $state_test_ran = 1',
    '[1, 2].each { $state_test_ran = 1 }',
    '{:a=>1..2}',
    '{:a=>0x10}',
    '{:a=>%w[x]}',
    "{:a=>'single'}",
    '{:a=>1',
    '{:a=>"open}',
    '{:a=>Infinity}',
    '$state_test_ran = 1',
  ].each do |data|
    e = error_in { $velk.deserialize_state(data) }
    assert.true! e && e.message.start_with?("Failed to eval: #{data}. * ERROR:\nThe save data holds "), "#{data}: #{e}"
    assert.true! e.message.end_with?("Serialization data may be corrupt."), data
  end
  assert.nil! $state_test_ran
  assert.nil! read_root("state_test_ran")
end

def test_reading_state_text args, assert
  saved_tick = Kernel.tick_count
  loaded = $velk.deserialize_state('{:entity_id=>1, :score=>5, :tick_count=>12}')
  assert.equal! loaded.score, 5
  assert.equal! loaded.entity_id, 1
  assert.equal! Kernel.tick_count, 12
  assert.equal! $velk.deserialize_state("  {:a=>[1,2] ,\n :b => {} }  "), { a: [1, 2], b: {} }
  assert.nil! $velk.deserialize_state("missing_state_test.txt")
  assert.equal! $velk.deserialize_state("nil"), nil
ensure
  Kernel.tick_count = saved_tick
end

def test_loading_a_missing_save_keeps_the_state args, assert
  state = $velk.args.state
  logged = shown_in_console { assert.nil! $velk.load_state }
  assert.true! $velk.args.state.equal?(state)
  assert.true! logged.include?("* WARNING: ~load_state~ found no saved state in game_state.txt"), logged
end

def test_a_save_that_cannot_be_written_raises args, assert
  e = error_in { $velk.serialize_state("../outside.txt", { a: 1 }) }
  assert.true! e && e.message.include?("The state could not be saved: writing the file ../outside.txt failed."),
               e.to_s
end

def test_runtime_serialize args, assert
  assert.equal! $velk.serialize.keys, [:argv, :platform, :required_files, :reload_list_history]
  assert.equal! $velk.serialize[:argv], $velk.argv
end

def test_a_large_state_still_saves_with_a_warning args, assert
  before = read_root("logs/log.txt") || ""
  text = $velk.serialize_state({ big: "x" * 20001 })
  assert.equal! text.length, 20001 + '{:big=>""}'.length
  logged = (read_root("logs/log.txt") || "")[before.length..-1]
  help = Velk.const_defined?(:Help, false) && Velk::Help.respond_to?(:serialization_too_large)
  expected = help ? Velk::Help.serialization_too_large : "* WARNING: The saved state is 20011 characters long."
  assert.true! logged.start_with?(expected), logged
  small_before = read_root("logs/log.txt") || ""
  $velk.serialize_state({ small: 1 })
  assert.equal! (read_root("logs/log.txt") || "")[small_before.length..-1], ""
end

# Each failing tick gets its own dump, the same exception again too, as
# the log line before the export announces.
def test_each_failing_tick_gets_its_own_dump args, assert
  state = $velk.args.state
  saved_tick = state.tick_count
  e = error_in { raise "the same fault every tick" }
  [81, 82, 83].each do |tick|
    state.tick_count = tick
    $velk.pretty_print_exception_and_export!(e)
  end
  [81, 82, 83].each do |tick|
    dump = read_root("exceptions/game_state_#{tick}.txt")
    assert.true! dump && dump.include?("the same fault every tick"), "tick #{tick}"
  end
  assert.true! read_root("exceptions/current.txt").include?("the same fault every tick")
  state.tick_count = 84
  other = error_in { raise "another fault" }
  $velk.pretty_print_exception_and_export!(other)
  assert.true! read_root("exceptions/game_state_84.txt").include?("another fault")
  assert.true! read_root("exceptions/current.txt").include?("another fault")
ensure
  state.tick_count = saved_tick if state
end

def nested_hash(depth)
  value = { leaf: 1 }
  (depth - 1).times { value = { a: value } }
  value
end

# Writer and reader agree on one depth: what saves can be read back, and a
# state too deep is refused when saving, with its place.
def test_nesting_depth_is_refused_when_saving args, assert
  limit = Velk::Literal::MAX_DEPTH
  text = $velk.serialize_state(nested_hash(limit))
  assert.equal! $velk.deserialize_state(text), nested_hash(limit)
  e = error_in { $velk.serialize_state(nested_hash(limit + 1)) }
  assert.true! e && e.message.include?("The state cannot be saved: the state[:a]"), e.to_s
  assert.true! e.message.include?("nested more than #{limit} deep"), e.to_s
  deep = "[" * (limit + 40) + "]" * (limit + 40)
  e = error_in { $velk.deserialize_state(deep) }
  assert.true! e.is_a?(StandardError) && e.message.include?("values nested more than #{limit} deep"), e.to_s
end

def test_a_load_error_quotes_only_an_excerpt args, assert
  data = "[" + "1, " * 100_000 + "oops]"
  e = error_in { $velk.deserialize_state(data) }
  assert.true! e && e.message.start_with?("Failed to eval: [1, 1, "), e.to_s[0, 300]
  assert.true! e.message.length < 1000, e.message.length
  assert.true! e.message.include?("(300006 characters)"), e.message
end

# Floats load back as saved: each is written with the fewest digits that
# read back as the same float (17 at most). Float::MAX written with 15
# digits rounded up past the largest float, and the whole save failed.
def test_saved_floats_load_back_equal args, assert
  srand 36
  randoms = (1..20_000).map { [rand(0x100000000), rand(0x100000000)].pack("NN").unpack("G")[0] }
  randoms = randoms.select { |f| (f - f) == 0.0 }
  edges = [0.1 + 0.2, Float::MAX, -Float::MAX, Float::MIN, 1.0 / 3, 1e23, 123456789012345.6, 5e-324,
           2.0**53 + 2, 0.1, -0.0]
  state = { edges: edges, randoms: randoms }
  text = $velk.serialize_state(state)
  loaded = $velk.deserialize_state(text)
  changed = (edges + randoms).zip(loaded[:edges] + loaded[:randoms]).reject { |a, b| a == b }
  assert.equal! changed.size, 0, "changed: #{changed[0, 5].inspect}"
  assert.true! randoms.size > 19_000, randoms.size
  longest = text.tr("[]", "  ").split(" ").map { |n| significant_digits(n) }.max
  assert.true! longest <= 17, longest
  assert.true! text.start_with?("{:edges=>["), text[0, 40]
  assert.true! text.include?(", 0.1, -0.0], :randoms=>["), text[0, 400]
end

# Digits of a number's mantissa without the zeros at either end.
def significant_digits number
  digits = number.split("e")[0].delete("^0-9")
  digits = digits[1..-1] while digits.start_with?("0")
  digits = digits[0..-2] while digits.end_with?("0")
  digits.length
end

# Text beyond ASCII saves and loads back as it was, counted in characters;
# an error's column counts characters too. The reader steps through the
# text by bytes: a save of 5 times the text loads in about 5 times as long
# (indexing by characters counted from the start at every step).
def test_state_text_beyond_ascii_round_trips args, assert
  state = { name: "Zoë", "straße" => ["ñ", "日本語", "😀"], :"añb" => :"ü=", bytes: "\xC3\xA9\xFF" }
  loaded = $velk.deserialize_state($velk.serialize_state(state))
  assert.equal! loaded, state
  assert.equal! [loaded[:name].length, loaded["straße"].map(&:length)], [3, [1, 3, 1]]
  e = error_in { $velk.deserialize_state("{:name=>\"Zoë\", oops}") }
  assert.true! e && e.message.include?("at line 1, column 20."), e.to_s
  # Reading 5 times the text takes about 5 times as long (a reader that
  # counted characters from the start for each step took 25 times). The two
  # sizes are timed in turns, best of 7 each, so a busy machine slows both.
  texts = [1000, 5000].map { |count| $velk.serialize_state({ names: ["Zoë ñandú 日本"] * count }) }
  small, large = nil, nil
  7.times do
    took = texts.map do |text|
      start = Time.now
      $velk.deserialize_state(text)
      Time.now - start
    end
    small = took[0] if small.nil? || took[0] < small
    large = took[1] if large.nil? || took[1] < large
  end
  assert.true! large < small * 12, "#{(large / small).round(1)} times as long for 5 times the text"
end
