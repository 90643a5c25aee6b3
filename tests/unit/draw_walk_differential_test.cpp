// The native draw paths against the framework's Ruby: each corpus runs twice
// in a fresh interpreter with the framework image, once with the native walk
// and pushes and once forced onto the Ruby reference path, and both runs
// must write byte-identical frames and leave the same collections, markers,
// counters, exported errors and pauses.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/irep.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include <regex>
#include <string>

#include "base/host_state.h"
#include "base/message_buffer.h"
#include "draw/primitive_natives.h"
#include "host/ffi_module.h"

// Compiled framework image that run_corpus loads into each fresh interpreter with mrb_load_irep,
// before the host binds FFI, so the Velk classes the walker and corpora use exist in every run.
extern "C" const uint8_t lumen_image[];

namespace {

// Stands in for the runtime: the framework's draw walk with a recorded
// pause and export instead of files and the console.
const char *const WALKER = R"RUBY(
class DiffWalker
  include Velk::Runtime::Draw
  attr_reader :paused, :exports

  def initialize
    @ffi_draw = FFI::Draw.new
    @production = false
    @exports = []
  end

  def production=(value)
    @production = value
  end

  def pause!
    @paused = true
  end

  def __export_exception__(e)
    @exports << "#{e.class}: #{e.message}"
  end
end

class DiffSprite
  attr_sprite
  def initialize(x, y, path = "s.png")
    @x = x
    @y = y
    @w = 8
    @h = 9
    @path = path
  end
end

class DiffComputedSprite
  attr_sprite
  def x
    42
  end
end

class DiffOverride
  def primitive_marker
    :solid
  end

  def draw_override(ffi)
    ffi.draw_solid(1, 2, 3, 4, 5, 6, 7, 8)
    ffi.draw_label(1, 2, "over", 0, 0, 1, 2, 3, 4, nil)
  end
end

class DiffHashChild < Hash
end

# A value's text without object addresses, which differ between runs.
def diff_text(o)
  return "[#{o.map { |e| diff_text(e) }.join(", ")}]" if o.is_a?(Array)
  return "{#{o.map { |k, v| "#{diff_text(k)}=>#{diff_text(v)}" }.join(", ")}}" if o.is_a?(Hash)
  return o.inspect if o.nil? || o.is_a?(ValueType)
  o.class.to_s
end

# What a collection holds, as a game could see it: each element, its
# marker and, for arrays, the modules its singleton class was given.
def diff_describe(outputs)
  [:solids, :static_solids, :sprites, :static_sprites, :primitives, :static_primitives, :labels,
   :static_labels, :lines, :static_lines, :borders, :static_borders, :debug, :static_debug,
   :reserved, :static_reserved].map do |name|
    collection = outputs.send(name)
    next "#{name}: #{collection.inspect}" unless collection.is_a?(Array)
    items = collection.map do |o|
      # Only a marked array has a singleton class to look at; asking an
      # unmarked one for it would give it one.
      chain = o.is_a?(Velk::Primitive::Common) ? o.singleton_class.ancestors[1..-1].map(&:to_s) : []
      "#{diff_text(o)} #{o.primitive_marker.inspect} #{chain.join(",")}"
    end
    "#{name}: #{items.join(" | ")}"
  end.join("\n") + "\nids: #{outputs.outputs_with_ids.keys.inspect}" +
    "\ncounters: #{$perf_counter_outputs_push_count} #{$perf_counter_primitive_is_array}"
end

$diff_walker = DiffWalker.new
$diff_outputs = Velk::Outputs.new(width: 1280, height: 720)
$perf_counter_outputs_push_count = 0
$perf_counter_primitive_is_array = 0
)RUBY";

// What one run leaves for comparison. Each field is empty when its source gave nothing: failure
// when the corpus raised nothing, and state when the corpus raised before the last line of the
// source set $diff_state.
struct run_result {
  std::string frame;     // the bytes the walk wrote
  std::string state;     // collections, counters, pauses, exports
  std::string failure;   // an exception the corpus itself raised
};

// One run of a corpus that fills $diff_outputs (with `o` standing for it):
// the pushes, then the walk of the pass into a fresh frame.
run_result run_corpus(const std::string &corpus, bool reference, bool production = false) {
  // The fields start empty; only what the run produces fills them.
  run_result result;
  // The pool is made here and destroyed at the end of each run, so the fast and reference runs
  // never share buffers. EXPECT is used rather than ASSERT because gtest's ASSERT macros only work
  // in functions returning void.
  EXPECT_EQ(buffer_pool_init(), 1);
  mrb_state *mrb = mrb_open();
  // The image is loaded first, so the walker below can include Velk::Runtime::Draw and create
  // Velk::Outputs.
  mrb_load_irep(mrb, lumen_image);
  // Any exception left pending by loading the image is dropped, so the check after the corpus sees
  // only what the corpus raised.
  mrb->exc = nullptr;
  host_state state{};
  state.mrb = mrb;
  // Binding comes after the image, which may already have opened FFI::Draw; the ffi_module test
  // below shows binding keeps such classes.
  bind_ffi_module(&state);
  // The native or reference path is chosen before any corpus code runs, so the pushes and the walk
  // both take it. It is reset at the end of the run.
  primitive_natives_force_reference(reference);
  message_buffer *frame = buffer_acquire();
  // The walk writes into this buffer through the host state; it is detached again before release.
  state.frame = frame;

  // A single source string: walker, production flag, the `o` alias, the corpus, a description
  // before the walk, the walk, then the combined state. Because it is all loaded at once, a raise
  // in the corpus skips the walk and leaves $diff_state unset. The escaped \\n become \n inside
  // the Ruby string, so the state text has real line breaks.
  std::string source = std::string(WALKER) + "\n$diff_walker.production = " + (production ? "true" : "false") +
                       "\no = $diff_outputs\n" + corpus +
                       "\n$diff_before = diff_describe(o)\n"
                       "$diff_walker.primitives(o)\n"
                       "$diff_state = \"#{$diff_before}\\nafter walk:\\n#{diff_describe(o)}\\n"
                       "paused: #{$diff_walker.paused.inspect}\\nexports: #{$diff_walker.exports.join(\"\\n\")}\"\n";
  // The source is read by its size, not up to a terminator.
  mrb_load_nstring(mrb, source.data(), source.size());
  if (mrb->exc) {
    // The inspect text of the exception is what is compared between paths, after addresses are
    // stripped.
    mrb_value text = mrb_inspect(mrb, mrb_obj_value(mrb->exc));
    result.failure = std::string(RSTRING_PTR(text), RSTRING_LEN(text));
    // Cleared so the global lookup and mrb_close below run without a pending exception.
    mrb->exc = nullptr;
  }
  mrb_value described = mrb_gv_get(mrb, mrb_intern_lit(mrb, "$diff_state"));
  // $diff_state is nil when the corpus raised before the last line; the state then stays empty on
  // both paths and still compares equal.
  if (mrb_string_p(described)) result.state.assign(RSTRING_PTR(described), RSTRING_LEN(described));
  // The frame is copied even after a failure, so both paths must also agree on what was drawn
  // before the stop.
  result.frame.assign(reinterpret_cast<const char *>(frame->data), frame->size);
  // The marker keeps a buffer that failed from matching one that wrote the same bytes without
  // failing.
  if (frame->failed) result.frame += "<failed>";

  // Teardown runs in reverse: detach the frame, stop forcing the reference path so later tests
  // start on the native one, release the frame while the pool still exists, then close the
  // interpreter and destroy the pool.
  state.frame = nullptr;
  primitive_natives_force_reference(false);
  buffer_release(frame);
  mrb_close(mrb);
  buffer_pool_destroy();
  return result;
}

// Object addresses differ between interpreters; everything else must not.
std::string without_addresses(const std::string &text) {
  // Only lowercase hex after 0x is replaced; for example "#<Object:0x5a1f>" becomes
  // "#<Object:0x?>". Only failure and state text pass through this, never the frame bytes.
  return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0x?");
}

// Both paths give the same frame and state. A corpus that must draw to the
// end (no error stops its walk) says so with `complete`.
void expect_same_as_reference(const std::string &corpus, bool production = false, bool complete = false) {
  // The fast run goes first, then the reference run; each has its own interpreter and pool, so
  // nothing carries over between them.
  run_result fast = run_corpus(corpus, false, production);
  run_result reference = run_corpus(corpus, true, production);
  // The two runs must raise the same exception, or both none.
  EXPECT_EQ(without_addresses(fast.failure), without_addresses(reference.failure));
  // A NameError raised on both paths would still compare equal. It is rejected so a corpus that
  // names something undefined cannot pass without testing anything.
  EXPECT_EQ(fast.failure.find("NameError"), std::string::npos) << fast.failure;
  // The frames are compared with == so a mismatch reports only the two sizes, not both binary
  // frames in full.
  EXPECT_TRUE(fast.frame == reference.frame) << "frames differ: " << fast.frame.size() << " bytes against "
                                             << reference.frame.size();
  // Collections, markers, ids, counters, pause and exports must match both before and after the
  // walk.
  EXPECT_EQ(without_addresses(fast.state), without_addresses(reference.state));
  // A complete corpus also has to finish cleanly: no exception, a pause that stayed nil, and a
  // frame larger than 4000 bytes, so an early stop cannot pass just by being identical on both
  // paths.
  if (complete) {
    EXPECT_EQ(fast.failure, "");
    EXPECT_NE(fast.state.find("paused: nil"), std::string::npos) << fast.state;
    EXPECT_GT(fast.frame.size(), 4000u);
  }
}

// Every primitive kind in every form the native readers take, and the
// forms they hand to Ruby, in their layers.
const char *const EVERY_KIND = R"RUBY(
o.solids << { x: 1, y: 2, w: 3, h: 4, r: 255, g: 128, b: 0, a: 99 }
o.solids << { x: 1.5, y: -2, w: 3e10, h: nil, r: 300, g: -1, b: 2.9, a: "x" }
o.solids << { x: 2**64, y: -(2**70), w: 2**40, h: 3, r: 2**64, g: -(2**64), b: 2, a: 3 }
o.solids << [2**64, 1, 2, 3, 2**65, 5, 6]
o.solids << { rect: [5, 6, 7, 8].rect, rgb: [1, 2, 3] }
o.solids << { x: false, point: [9, 10].point, rgba: [4, 5, 6, 7], w: 2, h: 2 }
o.solids << { x: 1, y: 1, w: 1, h: 1, rgba: [0, 0, 0, 0, 1, 2, 3, 4].solid }
o.solids << { x: 1, y: 1, w: 1, h: 1, rgba: [9, 8, 7, 6] }
o.borders << { x: 1, y: 1, w: 1, h: 1, rgb: [9, 8, 7], a: 5 }
o.sprites << { x: 1, y: 1, path: "r.png", rgba: [9, 8, 7, 6] }
o.solids << [10, 20, 30, 40, 50, 60, 70]
o.solids << [10, 20, 30, 40, 50, 60, 70, 80]
o.solids << [[0, 0], 10, 10]
o.solids << [[0, 0, 10, 10], [255, 0, 0]]
o.solids << [[1, 2, 3, 4], [5, 6, 7, 8, 9, 10, 11]]
o.solids << [0, 0, 10, 10, "looks.png"]
o.solids << [0, 0, 10, 10, "looks.png", 9, 9, 9]
o.borders << [0, 0, 10, 10, "b.png", 9, 9, 9]
o.solids << [0, 0, nil, nil, :sym]
o.solids << [0.25, 0.5]
o.solids << [1, 2, 3, 4].sprite
o.solids << DiffSprite.new(3, 4)
o.solids << Hash.new(7).merge!(x: 1, y: 2)
o.solids << DiffHashChild[x: 1, y: 2, w: 3, h: 4]
o.solids << nil
o.solids << { x: 1, y: 2, w: 3, h: 4, id: :box }
o.static_solids << [1, 1, 1, 1, 1, 1, 1]
o.sprites << { x: 1, y: 2, w: 3, h: 4, path: "a.png", angle: 45, a: 10, r: 20, g: 30, b: 40,
               tile_x: 1, tile_y: 2, tile_w: 3, tile_h: 4, flip_horizontally: 0, flip_vertically: nil,
               angle_anchor_x: 0.1, angle_anchor_y: 0.9, source_x: 5, source_y: 6, source_w: 7, source_h: 8 }
o.sprites << { x: 1, path: :target }
o.sprites << { x: 1, path: nil }
o.sprites << { x: 1, path: "p\0q.png", w: 2, h: 2 }
o.sprites << (0..21).to_a.sprite
o.sprites << [0, 0, 16, 16, "q.png", 10, 200, 1, 2, 3, 4, 5, 6, 7, false, true, 0.25, 0.75, 8, 9, 10, 11]
o.static_sprites << [0, 0, 16, 16, "q.png", 10, 200, 1, 2, 3, 4, 5, 6, 7, false, true, 0.25, 0.75, 8, 9, 10, 12].sprite
o.sprites << [0, 0, 16, 16, "b.png"]
o.sprites << [0, 0, nil, false, "b.png", 90, 128, 1, 2, 3, 0, 0, -1, -1, true, false, 0.5, 0.5, 0, 0, -1, -1]
o.sprites << [1, 2, 3, 4, 5, 6, 7].solid
o.sprites << DiffSprite.new(5, 6)
o.sprites << DiffSprite.new(5, 6, nil)
o.sprites << DiffComputedSprite.new
o.sprites << [DiffSprite.new(7, 8), { x: 1, y: 1, path: "c.png" }]
o.sprites << [{ x: 1, y: 1, path: "c.png" }, { x: 2, y: 2, path: "d.png", flip_vertically: true }]
o.static_sprites << { x: 9, y: 9, w: 9, h: 9, path: "s.png" }
o.primitives << { x: 1, y: 2, w: 3, h: 4 }.solid
o.primitives << { x: 1, y: 2, w: 3, h: 4 }.border
o.primitives << { x: 1, y: 2, x2: 3, y2: 4, r: 9 }
o.primitives << { x: 1, y: 2, text: "t" }
o.primitives << { x: 1, y: 2, path: "p.png" }
o.primitives << { x: 1, y: 2, text: "t", primitive_marker: :sprite }
o.primitives << [1, 2, 3, 4, 5, 6, 7].solid
o.primitives << [1, 2, 3, 4, 5, 6, 7].border
o.primitives << [1, 2, 3, 4, 5, 6, 7, 8].line
o.primitives << [1, 2, "lab"].label
o.primitives << [1, 2, 3, 4, "spr.png"].sprite
o.primitives << DiffSprite.new(1, 1)
o.primitives << DiffOverride.new
o.static_primitives << [5, 5, 5, 5].border
o.labels << { x: 1, y: 2, text: "hello", size_enum: 3, alignment_enum: 1, r: 1, g: 2, b: 3, a: 4, font: "f.ttf" }
o.labels << { x: 1, y: 2, text: 42, font: :mono }
o.labels << { x: 1, y: 2, font: false }
o.labels << { x: 1, y: 2, text: "", font: "" }
o.labels << [1, 2, "three"]
o.labels << [1, 2, "four", 1]
o.labels << [1, 2, "five", 1, 2]
o.labels << [1, 2, "six", 10, 20, 30]
o.labels << [1, 2, "seven", 10, 20, 30, 40]
o.labels << [1, 2, "eight", 1, 2, 10, 20, 30]
o.labels << [1, 2, "ten", 1, 2, 10, 20, 30, 40, "font.ttf"]
o.labels << [1, 2, 3.5]
o.labels << [1, 2, nil, 1, 2, 3, 4, 5, 6, :font]
o.static_labels << { x: 5, y: 5, text: "static" }
o.lines << { x: 1, y: 2, x2: 3, y2: 4, r: 5, g: 6, b: 7, a: 8 }
o.lines << { x: 1, y: 2, x2: 3, y2: 4, rgb: [1, 2, 3] }
o.lines << [1, 2, 3, 4, 5, 6, 7, 8]
o.lines << [1, 2, 3, 4, "x.png"]
o.static_lines << [0, 0, 100, 100]
o.borders << { x: 1, y: 2, w: 3, h: 4, r: 5 }
o.borders << [1, 2, 3, 4, 5, 6, 7]
o.static_borders << [9, 9, 9, 9]
o.debug << [1, 1, 2, 2].solid
o.static_debug << { x: 1, y: 1, text: "dbg" }
o.reserved << { x: 1, y: 1, w: 5, h: 5, primitive_marker: :solid }
o.static_reserved << [3, 3, "res"].label
o.labels << DiffOverride.new
)RUBY";

}  // namespace

// Development mode, so the debug and reserved layers are drawn too, and the whole corpus must be
// drawn.
TEST(DrawWalkDifferential, EveryKindAndFormWritesTheReferenceBytes) {
  expect_same_as_reference(EVERY_KIND, false, true);
}

// The same corpus in production mode must still draw to the end on both paths.
TEST(DrawWalkDifferential, ProductionSkipsTheDebugLayersAlike) { expect_same_as_reference(EVERY_KIND, true, true); }

// A primitive that cannot be drawn pauses the walk and exports the error;
// the rest of the pass stays undrawn on both paths.
TEST(DrawWalkDifferential, ErrorsStopTheWalkAtTheSamePlace) {
  // Each corpus draws something before the primitive that fails and pushes something after it.
  // Matching frames then show that both paths stopped at the same primitive and left the rest
  // undrawn.
  const char *const cases[] = {
      // Unrecognised marker in a mixed layer.
      "o.solids << [1, 2, 3, 4]\no.primitives << { x: 0, y: 0, w: 10, h: 10 }\no.labels << [1, 2, 'x']",
      "o.primitives << { x: 0, primitive_marker: 'solid' }\no.borders << [1, 2, 3, 4]",
      // An object without the fields of its layer.
      "o.sprites << { x: 1, path: 'a' }\no.solids << Object.new\no.lines << [1, 2, 3, 4]",
      "o.solids << [1, 2, 3, 4]\no.labels << DiffSprite.new(1, 2)\no.borders << [1, 2, 3, 4]",
      // A label array asked for w and h through Label.
      "o.solids << [1, 2, 'x'].label\no.lines << [1, 1, 2, 2]",
      // A draw_override that raises, after drawing.
      "class DiffBad; def draw_override(ffi); ffi.draw_solid(1, 1, 1, 1, 1, 1, 1, 1); raise 'no'; end; end\n"
      "o.solids << [1, 1, 1, 1]\no.solids << DiffBad.new\no.solids << [2, 2, 2, 2]",
  };
  // SCOPED_TRACE puts the corpus text into any failure message, so the failing case can be
  // identified.
  for (const char *corpus : cases) {
    SCOPED_TRACE(corpus);
    expect_same_as_reference(corpus);
  }
}

// Game code that changes what primitives answer, before the walk or from a
// primitive's own drawing in the middle of it, is honoured on both paths.
TEST(DrawWalkDifferential, RedefinedMethodsAreHonoured) {
  // The empty corpus walks empty collections, and the second case only redefines draw_solid. Later
  // cases redefine methods before pushing, on single objects, or from a draw_override during the
  // walk, so the layers drawn afterwards see the change.
  const char *const cases[] = {
      "",
      "class FFI::Draw; def draw_solid(*a); end; end",
      "class Hash; def x; 77; end; end\no.solids << { x: 1, y: 2 }\no.sprites << { x: 1, path: 'a' }",
      "module Velk::Primitive::Color; def r; 5; end; end\no.solids << [1, 2, 3, 4, 200]",
      "module Velk::Primitive::Sprite; def path; 'other.png'; end; end\no.sprites << [1, 2, 3, 4, 'a.png']",
      "class DiffSprite; def w; 1000; end; end\no.sprites << DiffSprite.new(1, 2)",
      "a = [1, 2, 3, 4].solid\ndef a.x; 50; end\no.solids << a\no.solids << [1, 2, 3, 4]",
      "a = [1, 2, 3, 4].solid\na.extend(Module.new { def h; 60; end })\no.solids << a",
      "h = { x: 1, y: 1, w: 1, h: 1 }\ndef h.w; 70; end\no.solids << h",
      "h = { x: 1, y: 1 }\nh.default = 3\no.solids << h",
      "class Velk::Runtime::Draw::Spy; end\nmodule Velk::Runtime::Draw; def draw_border(s); "
      "@ffi_draw.draw_border(0, 0, 0, 0, 0, 0, 0, 0); end; end\no.borders << [1, 2, 3, 4]",
      "class FFI::Draw; def draw_solid(*a); end; end\no.solids << [1, 2, 3, 4]",
      // Redefined from inside the walk: later primitives see the change.
      "class DiffRedefine; def draw_override(ffi); Hash.class_eval { def y; 99; end }; end; end\n"
      "o.solids << { x: 1, y: 1 }\no.solids << DiffRedefine.new\no.solids << { x: 2, y: 2 }\n"
      "o.labels << { x: 3, y: 3, text: 't' }",
      "class DiffSwapLabels; def draw_override(ffi); $diff_outputs.instance_variable_set(:@labels, "
      "[[1, 2, 'x'].label, { x: 3, y: 4, text: 'y' }]); end; end\n"
      "o.solids << DiffSwapLabels.new\no.labels << [9, 9, 'gone'].label\no.lines << [1, 2, 3, 4]",
      "class DiffDropLines; def draw_override(ffi); $diff_outputs.instance_variable_set(:@lines, nil); end; end\n"
      "o.solids << DiffDropLines.new\no.lines << [1, 2, 3, 4]\no.borders << [1, 2, 3, 4]",
      "class DiffDropLines; def draw_override(ffi); $diff_outputs.instance_variable_set(:@lines, nil); end; end\n"
      "o.solids << DiffDropLines.new\no.solids << [5, 5, 5, 5]\no.lines << [1, 2, 3, 4]\no.borders << [1, 2, 3, 4]",
      "class DiffSwap; def draw_override(ffi); $diff_walker.instance_variable_set(:@production, true); end; end\n"
      "o.solids << DiffSwap.new\no.debug << [1, 1, 1, 1].solid\no.reserved << [2, 2, 2, 2].solid",
      "class DiffSwap2; def primitive_marker; :solid; end\n"
      "def draw_override(ffi); $diff_walker.instance_variable_set(:@production, true); end; end\n"
      "o.debug << DiffSwap2.new\no.static_debug << [1, 1, 1, 1].solid\no.reserved << [2, 2, 2, 2].solid",
  };
  // Each redefinition runs in its own pair of fresh interpreters, so no case sees another's
  // changes.
  for (const char *corpus : cases) {
    SCOPED_TRACE(corpus);
    expect_same_as_reference(corpus);
  }
}

// What << leaves behind: the same elements, markers, singleton chains, ids
// and counters, for the shapes the native push takes and those it leaves.
TEST(DrawWalkDifferential, PushesLeaveTheSameCollections) {
  // These cases cover many pushes, ids, lists, invalid and frozen values, odd counter values and
  // redefined framework hooks. Raising pushes carry a rescue modifier, so the rest of the corpus
  // still runs and the state after a refused push is compared too.
  const char *const cases[] = {
      "1000.times { |i| o.solids << [i, i, 1, 1, i % 256, 0, 0] }",
      "o.sprites << { x: 1, path: 'a', id: :hero }\no.labels << { x: 1, text: 't', id: 'named' }",
      "o.sprites << [{ x: 1, path: 'a', id: :one }, { x: 2, path: 'b' }]",
      "o.sprites << [{ x: 1, path: 'a' }, { x: 2 }]",
      "o.sprites << [{ x: 1, path: 'a' }, [1, 2, 3, 4, 'b']]",
      "o.solids << []\no.solids << nil\no.solids << 'text'\no.solids << {}\no.solids << [nil, 1]",
      "o.solids << [1, [2, 3], 4]\no.solids << [1.5, 2, 3, 4]\no.solids << [:a, 1]",
      "a = [1, 2, 3, 4].freeze\no.solids << a rescue $diff_frozen = $!.class\no.solids << [5, 6, 7, 8]",
      "o.freeze rescue nil\no.solids.freeze\no.solids << { x: 1 } rescue nil",
      "$perf_counter_outputs_push_count = 1.5\no.solids << [1, 2, 3, 4]",
      "$perf_counter_primitive_is_array = nil\no.solids << [1, 2, 3, 4] rescue nil\no.solids << { x: 1 }",
      "o.primitives << [1, 2, 3, 4] rescue nil\no.primitives << [:solid, 1, 2] rescue nil",
      "o.lines << [1, 2, 3, 4]\no.labels << [1, 2, 'x']\no.borders << [1, 2, 3, 4]\no.sprites << [1, 2, 3, 4, 'p']",
      "o.static_sprites << [1, 2, 3, 4, 'p']\no.static_solids << { x: 1, id: :s }\no.solids << (1..3)",
      "module Velk::Primitive::Solid; def self.extended(o); $diff_extended = o.size; end; end\n"
      "o.solids << [1, 2, 3, 4, 5]\no.labels << [$diff_extended.to_i, 0, 'x']",
      "class Velk::FlatArray; def add_dwim(os); push(:replaced); self; end; end\no.solids << [1, 2, 3, 4]",
      "a = [1, 2, 3].solid\nb = [4, 5, 6].label.solid\nc = [7, 8].sprite\no.primitives << a\no.primitives << b\n"
      "o.primitives << c",
      "s = DiffSprite.new(1, 2)\ns.id = :me\no.sprites << s\no.sprites << DiffSprite.new(3, 4)\n"
      "o.solids << DiffComputedSprite.new\no.primitives << DiffSprite.new(5, 6)\no.labels << DiffOverride.new",
      "class DiffMarked; attr_sprite; def primitive_marker; :pending; end; end\no.sprites << DiffMarked.new rescue nil\n"
      "class DiffEnum; include Enumerable; attr_sprite; def each; end; end\no.sprites << DiffEnum.new",
      // Lists of attr_sprite objects, alone and beside Hashes and other values.
      "l = Array.new(5) { |i| DiffSprite.new(i, i) }\no.sprites << l\no.sprites << l\no.solids << l.first\n"
      "o.primitives << [DiffSprite.new(1, 1), { x: 1, y: 1, w: 2, h: 2 }.solid]",
      "s = DiffSprite.new(1, 2)\ns.id = :mid\no.sprites << [DiffSprite.new(0, 0), s, DiffSprite.new(3, 3)]",
      "o.sprites << [DiffSprite.new(0, 0), DiffComputedSprite.new, DiffOverride.new]\n"
      "o.sprites << [DiffSprite.new(0, 0), [1, 2, 3, 4, 'p']]\no.sprites << [DiffSprite.new(0, 0), nil, 5]",
      "class DiffEnum; include Enumerable; attr_sprite; def each; end; end\no.sprites << [DiffSprite.new(1, 1), DiffEnum.new]",
      "class DiffMarked; attr_sprite; def primitive_marker; :pending; end; end\n"
      "o.sprites << [DiffSprite.new(1, 1), DiffMarked.new] rescue $diff_error = $!.class\no.labels << [1, 1, $diff_error.to_s]",
      "$perf_counter_outputs_push_count = nil\no.sprites << [DiffSprite.new(1, 1)] rescue nil\no.sprites << DiffSprite.new(1, 1) rescue nil",
      "o.sprites << [DiffSprite.new(1, 1)].freeze\no.sprites.freeze\no.sprites << [DiffSprite.new(1, 1)] rescue nil",
  };
  // One pair of fresh interpreters per case, as in the tests above.
  for (const char *corpus : cases) {
    SCOPED_TRACE(corpus);
    expect_same_as_reference(corpus);
  }
}

// Pushed one by one or in lists, attr_sprite objects are taken as they are
// only while their methods are the framework's: a change between two pushes
// counts from the next push on.
TEST(DrawWalkDifferential, MethodChangesBetweenPushesAreHonoured) {
  // Each case pushes an object, changes a method of its class or of the object itself, then pushes
  // again, alone or in a list. The first case writes the rescued error classes into a label, so
  // they reach both the frame and the state.
  const char *const cases[] = {
      "a = DiffSprite.new(1, 1)\no.sprites << a\no.sprites << [a]\n"
      "class DiffSprite; def primitive_marker; :pending; end; end\n"
      "o.sprites << a rescue $diff_one = $!.class\no.sprites << [a] rescue $diff_list = $!.class\n"
      "o.labels << [1, 1, \"#{$diff_one} #{$diff_list}\"]",
      "a = DiffSprite.new(1, 1)\no.sprites << a\nclass DiffSprite; def id; :late; end; end\no.sprites << a\no.sprites << [a]",
      "a = DiffSprite.new(1, 1)\no.sprites << [a]\nclass DiffSprite; def draw_override(ffi); ffi.draw_solid(1, 1, 1, 1, 1, 1, 1, 1); end; end\n"
      "o.sprites << a\no.sprites << [a]",
      "a = DiffSprite.new(1, 1)\no.sprites << a\nmodule DiffLate; def respond_to?(*); false; end; end\n"
      "DiffSprite.include(DiffLate)\no.sprites << a\nclass Symbol; def !=(o); false; end; end\no.sprites << [a]",
      "a = DiffSprite.new(1, 1)\no.sprites << a\ndef a.primitive_marker; :pending; end\no.sprites << a rescue nil\n"
      "o.sprites << [DiffSprite.new(2, 2)]",
  };
  // One pair of fresh interpreters per case.
  for (const char *corpus : cases) {
    SCOPED_TRACE(corpus);
    expect_same_as_reference(corpus);
  }
}
