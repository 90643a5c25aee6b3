# Outputs and their collections: what << keeps on each collection, the mark
# it gives, the id index, the push counters, clearing, the background colour
# and the deprecated assignment styles.

OUTPUTS_TEST_KINDS = {
  solids: :solid, sprites: :sprite, labels: :label, lines: :line, borders: :border,
  static_solids: :solid, static_sprites: :sprite, static_labels: :label, static_lines: :line,
  static_borders: :border, screenshots: :sprite
}

OUTPUTS_TEST_MIXED = [:primitives, :static_primitives, :reserved, :debug, :static_reserved, :static_debug]

class OutputsTestSprite
  attr_sprite
end

class OutputsTestBadNumber
  def to_i
    raise ArgumentError, "not a number"
  end
end

class OutputsTestOverride
  def draw_override(ffi)
  end
end

def outputs_test_error
  yield
  nil
rescue Exception => e
  e
end

# The background colour reads black until the engine ticks; the test run
# itself does not tick the engine.
def outputs_test_with_clocks(tick_count, global_tick_count)
  saved = [Kernel.tick_count, Kernel.global_tick_count]
  Kernel.tick_count = tick_count
  Kernel.global_tick_count = global_tick_count
  yield
ensure
  Kernel.tick_count, Kernel.global_tick_count = saved
end

def outputs_test_new(args)
  Velk::Outputs.new(args: args)
end

# Each push: the value, what the collection holds afterwards, and how much
# the two counters grew.
def test_outputs_push_table_on_solids args, assert
  sprite = OutputsTestSprite.new
  override = OutputsTestOverride.new
  marked = [0, 0, 1, 1].solid
  pair = [[1, 1, 1, 1].border, [2, 2, 2, 2].sprite]
  [
    [nil, [], 1, 0],
    [[], [], 1, 0],
    ["text", [], 1, 0],
    [:symbol, [], 1, 0],
    [5, [], 1, 0],
    [2.5, [], 1, 0],
    [true, [], 1, 0],
    [false, [], 1, 0],
    [{}, [{}], 1, 0],
    [[0, 0, 100, 100, 255, 0, 0], [[0, 0, 100, 100, 255, 0, 0]], 1, 1],
    [[[0, 0, 10, 10], [0, 20, 10, 10]], [[0, 0, 10, 10], [0, 20, 10, 10]], 1, 2],
    [[[0, 0], 10, 10], [[0, 0, 10, 10]], 1, 1],
    [[[0, 0, 10, 10], [255, 0, 0]], [[0, 0, 10, 10, 255, 0, 0]], 1, 1],
    [[[[0, 0, 1, 1]], [[2, 2, 1, 1]], nil], [[0, 0, 1, 1], [2, 2, 1, 1]], 1, 2],
    [(1..4), [[1, 2, 3, 4]], 1, 1],
    [marked, [marked], 1, 0],
    [pair, pair, 1, 2],
    [sprite, [sprite], 1, 0],
    [override, [override], 1, 0],
  ].each_with_index do |(value, kept, pushes, arrays), i|
    outputs = outputs_test_new(args)
    pushes_before = $perf_counter_outputs_push_count
    arrays_before = $perf_counter_primitive_is_array
    result = outputs.solids << value
    assert.true!(result.equal?(outputs.solids), "case #{i}: << answers the collection")
    assert.equal!(outputs.solids.to_a, kept, "case #{i}: #{value.inspect}")
    assert.equal!($perf_counter_outputs_push_count - pushes_before, pushes, "case #{i}: pushes")
    assert.equal!($perf_counter_primitive_is_array - arrays_before, arrays, "case #{i}: arrays")
  end
end

def test_outputs_push_marks_by_collection args, assert
  OUTPUTS_TEST_KINDS.each do |name, kind|
    outputs = outputs_test_new(args)
    collection = outputs.send(name)
    collection << [0, 0, 10, 10, 1, 2, 3] << [[5, 5], 1, 1] << { x: 1, text: "t" }
    assert.equal!(collection.length, 3, name.to_s)
    assert.equal!(collection[0].primitive_marker, kind, name.to_s)
    assert.equal!(collection[1], [5, 5, 1, 1], name.to_s)
    assert.equal!(collection[1].primitive_marker, kind, name.to_s)
    assert.equal!(collection[2].primitive_marker, :label, "#{name}: a Hash is kept as it is")
    # Already marked arrays keep their kind in any collection.
    collection << [0, 0, 1, 1].border
    assert.equal!(collection[3].primitive_marker, :border, name.to_s)
  end
end

def test_outputs_mixed_collections_take_only_marked args, assert
  OUTPUTS_TEST_MIXED.each do |name|
    outputs = outputs_test_new(args)
    collection = outputs.send(name)
    collection << [0, 0, 10, 10].solid << { x: 0, y: 0 } << [[0, 0, 1, 1].sprite, [1, 2, "l"].label]
    assert.equal!(collection.map(&:primitive_marker), [:solid, nil, :sprite, :label], name.to_s)
    e = outputs_test_error { collection << [0, 0, 10, 10] }
    assert.true!(e && e.message.include?("Cannot add [0, 0, 10, 10] to outputs.(primitives|debug|reserved)."), name.to_s)
    assert.true!(e.message.include?("Auto-guessing the primitive has been deprecated"), name.to_s)
    e = outputs_test_error { collection << [:sprite, 0, 0, 10, 10, "p.png"] }
    assert.true!(e && e.message.include?("The symbol marker has been deprecated."), name.to_s)
    e = outputs_test_error { collection << [[1, 2], 3, 4].mark_as_common! }
    assert.true!(e && e.message.include?("Auto-guessing"), "#{name}: a pending array has no kind")
    assert.equal!(collection.length, 4, "#{name}: failed pushes add nothing")
  end
end

def test_outputs_push_of_objects_without_collection_shape args, assert
  outputs = outputs_test_new(args)
  e = outputs_test_error { outputs.solids << Object.new }
  assert.true!(e && e.message.include?("at"), "a plain object is neither a primitive nor a collection")
  assert.equal!(outputs.solids.length, 0)
end

def test_outputs_ids_are_shared_per_tick_and_static args, assert
  outputs = outputs_test_new(args)
  hero = { x: 0, y: 0, w: 10, h: 10, id: :hero }
  outputs.sprites << hero
  assert.true!(outputs.sprites[:hero].equal?(hero))
  assert.true!(outputs.labels[:hero].equal?(hero), "the per-tick collections share one index")
  assert.nil!(outputs.static_sprites[:hero])
  sprite = OutputsTestSprite.new
  sprite.id = :obj
  outputs.solids << [sprite]
  assert.true!(outputs.borders[:obj].equal?(sprite))
  outputs.clear_non_static
  assert.nil!(outputs.sprites[:hero])
  assert.equal!(outputs.sprites.length, 0)

  wall = { x: 1, y: 1, w: 1, h: 1, id: :wall }
  outputs.static_solids << wall
  assert.true!(outputs.static_labels[:wall].equal?(wall))
  assert.nil!(outputs.solids[:wall])
  outputs.clear_non_static
  assert.true!(outputs.static_debug[:wall].equal?(wall), "kept until clear")
  assert.equal!(outputs.static_solids.length, 1)
  outputs.clear
  assert.nil!(outputs.static_solids[:wall])
  assert.equal!(outputs.static_solids.length, 0)

  # Index reads still work as on any Array.
  outputs.solids << [[0, 0, 1, 1], [1, 1, 1, 1], [2, 2, 1, 1]]
  assert.equal!(outputs.solids[1], [1, 1, 1, 1])
  assert.equal!(outputs.solids[1, 2], [[1, 1, 1, 1], [2, 2, 1, 1]])
  assert.equal!(outputs.solids[0..0], [[0, 0, 1, 1]])
  assert.nil!(outputs.solids[:missing])
end

def test_outputs_clearing args, assert
  outputs = outputs_test_new(args)
  everything = [:solids, :sprites, :labels, :lines, :borders, :primitives, :debug, :reserved,
                :static_solids, :static_sprites, :static_labels, :static_lines, :static_borders,
                :static_primitives, :static_reserved, :static_debug, :screenshots]
  fill = lambda do
    everything.each { |name| outputs.send(name) << [0, 0, 1, 1, "p"].sprite }
    outputs.sounds << "s.wav"
    outputs.background_color = [1, 2, 3]
  end
  fill.call
  outputs_test_with_clocks(0, 0) { outputs.clear_non_static }
  left = everything.reject { |name| outputs.send(name).empty? }
  assert.equal!(left, [:reserved, :static_solids, :static_sprites, :static_labels, :static_lines, :static_borders,
                       :static_primitives, :static_reserved, :static_debug, :screenshots])
  assert.equal!(outputs.sounds, ["s.wav"])
  outputs.clear_non_static_reserved
  assert.true!(outputs.reserved.empty?)
  outputs_test_with_clocks(1, 1) { outputs.clear_non_static }
  assert.true!(outputs.screenshots.empty?, "screenshots clear once the tick count is above 0")
  fill.call
  outputs_test_with_clocks(1, 1) { outputs.clear }
  assert.equal!(everything.reject { |name| outputs.send(name).empty? }, [:reserved])
end

def test_outputs_background_color args, assert
  outputs = outputs_test_new(args)
  outputs_test_with_clocks(0, 0) do
    assert.equal!($velk.load_status, :ready, "the tests run with the game loaded")
    assert.equal!(outputs.background_color, [230, 230, 230, 255])
    outputs.background_color = [10, 20, 30]
    assert.equal!(outputs.background_color, [10, 20, 30, 255])
    outputs.background_color = [10.9, nil, "40", 128]
    assert.equal!(outputs.background_color, [10, 230, 40, 128])
    stored = [1, 2, 3]
    assert.equal!(outputs.send(:background_color=, stored), stored)
    assert.nil!(outputs.send(:background_color=, [1, 2, 3]), "an equal colour changes nothing")

    e = outputs_test_error { outputs.background_color = [1, OutputsTestBadNumber.new, 2] }
    assert.true!(e.is_a?(ArgumentError), "the caught exception's class: #{e.class}")
    assert.true!(e.message.end_with?("\n\nnot a number\n\n"), e.message)
    e = outputs_test_error { outputs.background_color = [{}, 1, 2] }
    assert.true!(e.message.start_with?("* ERROR: Failed to set background_color for Output.\nThe ~value~ sent to\n\n" \
                                       "  args.outputs.background_color=\n\nlooks invalid\n\n"), e.message)
    assert.true!(e.message.include?("\n  #{[{}, 1, 2]} (#{Array.to_s})\n"), e.message)
    assert.true!(Array.to_s.include?("included_modules"), Array.to_s)
    assert.true!(e.message.include?("#+begin_src\n  args.outputs.background_color = [255, 0, 0] # red background\n" \
                                    "#+end_src\n"), e.message)
    assert.equal!(outputs.background_color, [1, 2, 3, 255], "a rejected colour leaves the stored one")

    target = Velk::Outputs.new(args: args, target: :mini)
    e = outputs_test_error { target.background_color = { r: 1 } }
    assert.true!(e.message.include?("  args.outputs[:mini].background_color=\n"), e.message)
  end
  outputs_test_with_clocks(-1, -1) do
    assert.equal!(outputs.background_color, [0, 0, 0], "black until the engine runs")
  end
end

def test_outputs_pass_fields args, assert
  outputs = outputs_test_new(args)
  assert.equal!([outputs.target, outputs.width, outputs.height, outputs.transient],
                [nil, $velk.logical_width, $velk.logical_height, false])
  sized = Velk::Outputs.new(args: args, target: :rt, width: 64, height: 32,
                            background_color_override: [255, 255, 255, 0])
  outputs_test_with_clocks(0, 0) do
    assert.equal!([sized.target, sized.w, sized.h, sized.background_color], ["rt", 64, 32, [255, 255, 255, 0]])
  end
  sized.w = nil
  sized.height = false
  sized.sounds = nil
  sized.tick
  assert.equal!([sized.target, sized.width, sized.height, sized.sounds],
                ["rt", $velk.logical_width, $velk.logical_height, []])
end

def test_outputs_deprecated_styles args, assert
  outputs = outputs_test_new(args)
  [:solids, :sprites, :lines, :labels, :borders, :primitives, :reserved, :static_solids, :static_sprites,
   :static_lines, :static_labels, :static_borders, :static_primitives, :static_reserved].each do |name|
    e = outputs_test_error { outputs.send("#{name}=", []) }
    assert.equal!(e.message, "* ERROR:\nThe #{name} property on outputs no longer supports\n" \
                             "reassignment. Please use the << operator instead. Or if you need to\n" \
                             "clear it use the .clear method instead.\n\n")
  end
  [:debug, :static_debug, :screenshots].each { |name| assert.false!(outputs.respond_to?("#{name}=")) }
  e = outputs_test_error { outputs.static_background_color = [0, 0, 0] }
  assert.equal!(e.message, "* ERROR:\nThe property outputs.static_background_color= has been renamed.\n" \
                           "Use outputs.background_color= instead.\n\n")
  e = outputs_test_error { outputs.static_background_color }
  assert.equal!(e.message, "* ERROR:\nThe property outputs.static_background_color has been renamed.\n" \
                           "Use outputs.background_color instead.\n\n")
  e = outputs_test_error { outputs.solids + [[0, 0, 1, 1]] }
  assert.equal!(e.message, "* ERROR:\nThe + has been deprecated on the output collection\nnamed args.outputs.solids.\n\n")
  e = outputs_test_error { outputs.static_labels + [] }
  assert.true!(e.message.include?("named args.outputs.static_labels.\n"), e.message)
end

def test_outputs_serialize_and_index_by_name args, assert
  outputs = outputs_test_new(args)
  outputs.solids << [0, 0, 1, 1]
  outputs.static_labels << { x: 1, text: "a" }
  data = outputs.serialize
  assert.equal!(data.keys, [:solids, :sprites, :lines, :labels, :sounds, :borders, :primitives, :static_solids,
                            :static_borders, :static_sprites, :static_lines, :static_labels, :static_primitives])
  assert.equal!(data[:solids], [[0, 0, 1, 1]])
  assert.equal!(data[:static_labels], [{ x: 1, text: "a" }])
  assert.equal!(outputs.inspect, data.to_s)
  assert.true!(outputs[:mini].equal?(args.render_target("mini")))
end
