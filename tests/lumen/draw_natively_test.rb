# The host's native steps of the draw path, seen from the game: arrays it
# marks answer exactly as arrays marked by extend, pushes it takes count and
# index as << does, and the walk stands aside whenever it cannot stand in.
# These check the native path itself, so they fail by design in a run with
# LUMENFORGE_REFERENCE_DRAW set (the Ruby reference path only).

DRAW_NATIVELY_CHAINS = {
  solid: Velk::Primitive::ConversionCapabilities::SOLID_CHAIN,
  sprite: Velk::Primitive::ConversionCapabilities::SPRITE_CHAIN,
  label: Velk::Primitive::ConversionCapabilities::LABEL_CHAIN,
  line: Velk::Primitive::ConversionCapabilities::LINE_CHAIN,
  border: Velk::Primitive::ConversionCapabilities::BORDER_CHAIN
}

class DrawNativelySprite
  attr_sprite
end

def draw_natively_outputs
  Velk::Outputs.new(width: 1280, height: 720)
end

def draw_natively_counters
  [$perf_counter_outputs_push_count, $perf_counter_primitive_is_array]
end

def test_natively_marked_arrays_answer_as_extended_ones args, assert
  DRAW_NATIVELY_CHAINS.each do |kind, chain|
    native = [1, 2, 3, 4, 5]
    assert.true!(native.__mark_fresh_natively__(chain), "#{kind}: marked by the host")
    extended = [1, 2, 3, 4, 5]
    extended.extend(*chain)
    assert.equal!(native.singleton_class.ancestors[1..-1], extended.singleton_class.ancestors[1..-1], kind.to_s)
    assert.equal!(native.primitive_marker, kind)
    assert.equal!(native.singleton_methods.sort, extended.singleton_methods.sort, kind.to_s)
    assert.true!(native.singleton_class.inspect.start_with?("#<Class:#<Array:"), native.singleton_class.inspect)
    assert.true!(native.is_a?(Velk::Primitive::Common) && native.is_a?(Velk::Primitive::Determined))
  end
end

def test_natively_marked_arrays_take_more_marks_and_methods args, assert
  a = [10, 20, 30, 40].solid
  assert.equal!(a.right, 40)
  def a.x
    99
  end
  assert.equal!(a.x, 99, "a singleton method answers first")
  a.sprite
  assert.equal!(a.primitive_marker, :sprite, "marked again as a sprite")
  assert.equal!(a.singleton_class.singleton_class.class, Class, "its singleton class has one of its own on demand")
  b = [1, 2, 3, 4].solid
  assert.equal!(b.x, 1, "the other array is untouched")
  assert.false!(b.is_a?(Velk::Primitive::Sprite))
  frozen = [1, 2, 3, 4].freeze
  assert.false!(frozen.__mark_fresh_natively__(DRAW_NATIVELY_CHAINS[:solid]), "a frozen array is left to extend")
  nested = [[1, 2], 3, 4]
  assert.false!(nested.__mark_fresh_natively__(DRAW_NATIVELY_CHAINS[:solid]), "a nested array is flattened by Ruby")
  assert.equal!(nested.solid, [1, 2, 3, 4])
end

def test_native_pushes_count_mark_and_index_as_push_does args, assert
  outputs = draw_natively_outputs
  $perf_counter_outputs_push_count = 0
  $perf_counter_primitive_is_array = 0
  assert.true!(outputs.sprites.__push_natively__({ x: 1, path: "a.png" }))
  assert.true!(outputs.solids.__push_natively__([1, 2, 3, 4, 255]))
  assert.true!(outputs.sprites.__push_natively__([{ x: 1, path: "a" }, { x: 2, text: "t" }]))
  assert.true!(outputs.sprites.__push_natively__(DrawNativelySprite.new))
  assert.equal!(draw_natively_counters, [4, 1])
  assert.equal!(outputs.solids[0].primitive_marker, :solid)
  assert.equal!(outputs.sprites.length, 4)
  # Ids, empty values and collections of arrays go through Ruby.
  assert.false!(outputs.sprites.__push_natively__({ x: 1, path: "a", id: :hero }))
  assert.false!(outputs.solids.__push_natively__([]))
  assert.false!(outputs.solids.__push_natively__([[0, 0, 1, 1], [2, 2, 1, 1]]))
  assert.false!(outputs.primitives.__push_natively__([1, 2, 3, 4]), "the mixed collections only accept marked arrays")
  outputs.sprites << { x: 1, path: "a", id: :hero }
  assert.equal!(outputs.labels[:hero][:x], 1)
  assert.equal!(draw_natively_counters, [5, 1])
end

# A list of attr_sprite objects (and marked Hashes beside them) is taken
# whole: counted once, as << counts it, and concatenated as it is.
def test_native_push_takes_lists_of_attr_sprite_objects args, assert
  outputs = draw_natively_outputs
  $perf_counter_outputs_push_count = 0
  $perf_counter_primitive_is_array = 0
  list = Array.new(3) { DrawNativelySprite.new }
  assert.true!(outputs.sprites.__push_natively__(list), "attr_sprite objects")
  assert.true!(outputs.sprites.__push_natively__([{ x: 1, path: "a" }, list[0]]), "beside a marked Hash")
  assert.equal!(draw_natively_counters, [2, 0])
  assert.equal!(outputs.sprites.map(&:class), [DrawNativelySprite] * 3 + [Hash, DrawNativelySprite])
  named = DrawNativelySprite.new
  named.id = :named
  assert.false!(outputs.sprites.__push_natively__([list[0], named]), "an id is registered by Ruby")
  assert.false!(outputs.sprites.__push_natively__([list[0], Object.new]), "an object that is no sprite")
  assert.false!(outputs.sprites.__push_natively__([list[0], { x: 1 }]), "a Hash without a marker")
  assert.equal!(outputs.sprites.length, 5, "nothing pushed by a refused list")
  outputs.sprites << [list[0], named]
  assert.equal!(outputs.sprites[:named], named)
  assert.equal!(draw_natively_counters, [3, 0])
end

# What the native push checked of a class holds only until a method
# changes: each change below is seen at the next push, one by one or in a
# list.
class DrawNativelyChanging
  attr_sprite
end

module DrawNativelyPending
  def primitive_marker
    :pending
  end
end

def test_native_push_sees_every_change_of_a_method args, assert
  outputs = draw_natively_outputs
  sprite = DrawNativelyChanging.new
  taken = -> { [outputs.sprites.__push_natively__(sprite), outputs.sprites.__push_natively__([sprite])] }
  assert.equal!(taken.call, [true, true], "before any change")
  [
    [-> { DrawNativelyChanging.class_eval { def draw_override(ffi) = nil } },
     -> { DrawNativelyChanging.send(:remove_method, :draw_override) }, "draw_override defined"],
    [-> { DrawNativelyChanging.class_eval { def id = :every } },
     -> { DrawNativelyChanging.send(:remove_method, :id) }, "id redefined"],
    [-> { DrawNativelyChanging.include(DrawNativelyPending) }, nil, "a module included"],
  ].each do |change, undo, name|
    change.call
    assert.equal!(taken.call, [false, false], name)
    next unless undo
    undo.call
    assert.equal!(taken.call, [true, true], "#{name}, then undone")
  end
  other = DrawNativelySprite.new
  other.singleton_class.class_eval { def primitive_marker = :pending }
  assert.false!(outputs.sprites.__push_natively__(other), "a singleton method")
  assert.true!(outputs.sprites.__push_natively__(DrawNativelySprite.new), "the class itself is unchanged")
end

def test_native_walk_stands_aside_for_another_draw_object args, assert
  outputs = draw_natively_outputs
  outputs.solids << [1, 2, 3, 4]
  saved = $velk.ffi_draw
  recorder = Object.new
  $velk.instance_variable_set(:@ffi_draw, recorder)
  assert.false!($velk.__draw_pass_natively__(outputs), "a stand-in draw object is called by the Ruby walk")
ensure
  $velk.instance_variable_set(:@ffi_draw, saved)
end
