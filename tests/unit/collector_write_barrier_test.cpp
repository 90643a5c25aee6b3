// The collector keeps every object a long-lived collection holds, whatever C method put it there, in both of its
// modes: the interpreter's write barriers (interpreter/patches/collection-copy-write-barrier.patch). The collector's
// phases are stepped by hand, so each case meets the one moment that loses entries when a barrier is missing:
//   generational: the collection is old, the entries young, and a minor collection follows;
//   incremental: the collection is already scanned, the entries' only other holder not yet, and is emptied.
// A lost entry reads back as a freed or reused slot: the comparison fails (and the sanitizer build reports it).
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/gc.h>
#include <mruby/string.h>

#include <string>

#include "base/sanitizer_build.h"

namespace {

// Rounds of the stress: enough in the plain build to meet a minor collection between a copy and its check many
// times; the sanitizer build checks the same paths for memory errors in fewer.
constexpr int STRESS_ROUNDS = LUMEN_UNDER_ASAN ? 60 : 300;

// The collector's colour of a scanned (or, in generational mode, old) object: GC_BLACK in src/gc.c.
constexpr unsigned SCANNED = 4;

mrb_value gc_step(mrb_state *mrb, mrb_value) {
  mrb_incremental_gc(mrb);
  return mrb_nil_value();
}

mrb_value gc_state(mrb_state *mrb, mrb_value) { return mrb_fixnum_value(mrb->gc.state); }

// A freed slot keeps its class and, for a short String, its bytes: compared as a String it may still look equal.
mrb_value freed_p(mrb_state *mrb, mrb_value) {
  mrb_value object = mrb_get_arg1(mrb);
  return mrb_bool_value(!mrb_immediate_p(object) && mrb_basic_ptr(object)->tt == MRB_TT_FREE);
}

mrb_value scanned_p(mrb_state *mrb, mrb_value) {
  mrb_value object = mrb_get_arg1(mrb);
  return mrb_bool_value(!mrb_immediate_p(object) && mrb_basic_ptr(object)->color == SCANNED);
}

// The cases in Ruby: each runs in a method of its own, so no register of the caller keeps the fresh entries.
const char *const SCENARIOS = R"(
def entries(kind, seed)
  texts = (0...20).map { |i| "entry #{seed}-#{i}" }
  return texts if kind == :array
  hash = {}
  texts.each { |text| hash["key #{text}"] = text }
  hash
end

# Compared with entries made before the collection: made after, they could take the freed slots.
def intact?(live, expected)
  items = live.is_a?(Hash) ? live.to_a.flatten : live
  items.none? { |item| __freed?(item) } && live == expected
end

def give_fresh(live, kind, move)
  source = entries(kind, 1)
  move.call(live, source)
  source.clear
  nil
end

# The collection is old; a minor collection must keep what it was given.
def generational_case(empty, kind, move)
  GC.generational_mode = true
  $live = empty
  GC.start
  raise "setup: the collection is not old" unless __scanned?($live)
  give_fresh($live, kind, move)
  expected = entries(kind, 1)
  GC.__step
  intact?($live, expected)
ensure
  $live = nil
end

# Our clear patch grayed an old collection: what was then put into it was not remembered one by one.
def generational_double_buffer(empty, kind, move)
  GC.generational_mode = true
  $live = empty
  $back = empty.dup
  GC.start
  $back.clear
  fresh = entries(kind, 2)
  kind == :hash ? fresh.each { |k, v| $back[k] = v } : fresh.each { |v| $back << v }
  fresh = nil
  move.call($live, $back)
  $back.clear
  expected = entries(kind, 2)
  GC.__step
  intact?($live, expected)
ensure
  $live = $back = nil
end

# The collection (a local, reached first) is scanned; the entries' holder sits first in a large graph and is
# reached last. It hands its entries over and is emptied before the collector reaches it.
def incremental_case(empty, kind, move)
  GC.generational_mode = false
  GC.start
  $graph = [entries(kind, 3)] + Array.new(20_000) { |i| [i] }
  live = empty
  GC.start
  steps = 0
  GC.__step until (GC.__state == 1 && __scanned?(live)) || (steps += 1) > 10_000
  raise "setup: the collection was not scanned" unless __scanned?(live)
  raise "setup: the holder was scanned too soon" if __scanned?($graph[0])
  move.call(live, $graph[0])
  $graph[0].clear
  expected = entries(kind, 3)
  GC.__step while GC.__state != 0
  intact?(live, expected)
ensure
  $graph = nil
end
)";

struct Move {
  const char *name;
  const char *kind;   // the source's kind, :hash or :array
  const char *empty;  // the long-lived collection, empty
  const char *move;   // ->(live, source) { ... }: live takes the source's entries
};

const Move MOVES[] = {
    {"Hash#replace", ":hash", "{}", "->(live, source) { live.replace(source) }"},
    {"Hash#initialize_copy", ":hash", "{}", "->(live, source) { live.send(:initialize_copy, source) }"},
    {"Hash#transform_keys!", ":hash", "{}",
     "->(live, source) { live.merge!(source.transform_keys { |k| k.upcase }); live.transform_keys! { |k| k.downcase } }"},
    {"Hash#select!", ":hash", "{}", "->(live, source) { live.merge!(source.merge(0 => 0)); live.select! { |k, _| k != 0 } }"},
    {"Hash#merge!", ":hash", "{}", "->(live, source) { live.merge!(source) }"},
    {"Hash#update", ":hash", "{}", "->(live, source) { live.update(source) }"},
    {"Hash#[]=", ":hash", "{}", "->(live, source) { source.each { |k, v| live[k] = v } }"},
    {"Hash#store", ":hash", "{}", "->(live, source) { source.each { |k, v| live.store(k, v) } }"},
    {"Array#replace", ":array", "[]", "->(live, source) { live.replace(source) }"},
    {"Array#replace (short)", ":array", "[]", "->(live, source) { live.replace(source.first(5)); live.concat(source.drop(5)) }"},
    {"Array#concat", ":array", "[]", "->(live, source) { live << 0; live.concat(source); live.shift }"},
    {"Array#push(*)", ":array", "[]", "->(live, source) { live.push(*source) }"},
    {"Array#<<", ":array", "[]", "->(live, source) { source.each { |v| live << v } }"},
    {"Array#unshift(*)", ":array", "[]", "->(live, source) { live.unshift(*source) }"},
    {"Array#insert", ":array", "[]", "->(live, source) { live.insert(0, *source) }"},
    {"Array#[]= range", ":array", "[]", "->(live, source) { live[0..-1] = source }"},
    {"Array#[]=", ":array", "[]", "->(live, source) { source.each_with_index { |v, i| live[i] = v } }"},
    {"Array#fill", ":array", "[]", "->(live, source) { live.fill(0, 0, 20); live.fill { |i| source[i] } }"},
    {"Array#map!", ":array", "[]", "->(live, source) { live.fill(0, 0, 20); i = -1; live.map! { source[i += 1] } }"},
};

class Collector : public ::testing::Test {
 protected:
  mrb_state *mrb = mrb_open();

  void SetUp() override {
    struct RClass *gc = mrb_module_get(mrb, "GC");
    mrb_define_module_function(mrb, gc, "__step", gc_step, MRB_ARGS_NONE());
    mrb_define_module_function(mrb, gc, "__state", gc_state, MRB_ARGS_NONE());
    mrb_define_method(mrb, mrb->kernel_module, "__scanned?", scanned_p, MRB_ARGS_REQ(1));
    mrb_define_method(mrb, mrb->kernel_module, "__freed?", freed_p, MRB_ARGS_REQ(1));
    run(SCENARIOS);
  }
  void TearDown() override { mrb_close(mrb); }

  std::string run(const std::string &code) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value answer = mrb_load_string(mrb, code.c_str());
    std::string text;
    if (mrb->exc) {
      answer = mrb_obj_value(mrb->exc);
      mrb->exc = nullptr;
    }
    mrb_value shown = mrb_inspect(mrb, answer);
    text.assign(RSTRING_PTR(shown), RSTRING_LEN(shown));
    mrb_gc_arena_restore(mrb, arena);
    return text;
  }

  void expect_kept(const char *scenario) {
    for (const Move &m : MOVES) {
      std::string call = std::string(scenario) + "(" + m.empty + ", " + m.kind + ", " + m.move + ")";
      EXPECT_EQ(run(call), "true") << m.name << ": " << call;
    }
  }
};

}  // namespace

TEST_F(Collector, GenerationalMinorCollectionKeepsWhatAnOldCollectionWasGiven) {
  expect_kept("generational_case");
}

TEST_F(Collector, GenerationalDoubleBufferKeepsItsEntries) { expect_kept("generational_double_buffer"); }

TEST_F(Collector, IncrementalMarkingKeepsWhatAScannedCollectionWasGiven) { expect_kept("incremental_case"); }

// Bounded stress of the same moves with the collector left to run by itself, in both modes: fresh entries each
// round, garbage between, a long-lived graph beside.
TEST_F(Collector, StressOfEveryMoveInBothModes) {
  run(R"(
    def stress(rounds, generational, empty, kind, move)
      GC.generational_mode = generational
      # A small heap collects often in generational mode; a large graph spreads incremental marking over steps.
      graph = Array.new(generational ? 0 : 5_000) { |i| [i, "node"] }
      live = empty
      lost = 0
      rounds.times do |round|
        give_fresh(live, kind, move)
        200.times { |i| "garbage #{i}" }
        lost += 1 unless intact?(live, entries(kind, 1))
        live.clear
      end
      lost == 0 ? true : lost
    ensure
      GC.generational_mode = false
    end
  )");
  for (const char *generational : {"true", "false"}) {
    for (const Move &m : MOVES) {
      std::string call = "stress(" + std::to_string(STRESS_ROUNDS) + ", " + generational + ", " + m.empty + ", " +
                         m.kind + ", " + m.move + ")";
      EXPECT_EQ(run(call), "true") << m.name << ", generational " << generational;
    }
  }
}

// An object's attribute writers (attr_accessor) store without a call frame: what they store into an old or already
// scanned object is kept, as a store through instance_variable_set is.
TEST_F(Collector, AttributeWritersKeepWhatAnObjectWasGiven) {
  run(R"(
    class Holder
      attr_accessor :a, :b, :c
    end

    def give_fresh_to(holder, seed)
      holder.a = "fresh #{seed} a"
      holder.b = ["fresh #{seed} b"]
      holder.c = { k: "fresh #{seed} c" }
      nil
    end

    def holder_intact?(holder, seed)
      items = [holder.a, holder.b, holder.c]
      items.none? { |item| __freed?(item) } && items == ["fresh #{seed} a", ["fresh #{seed} b"], { k: "fresh #{seed} c" }]
    end

    def generational_writer_case
      GC.generational_mode = true
      $holder = Holder.new
      GC.start
      raise "setup: the holder is not old" unless __scanned?($holder)
      give_fresh_to($holder, 1)
      GC.__step
      holder_intact?($holder, 1)
    ensure
      $holder = nil
      GC.generational_mode = false
    end

    def move_fields(to, from)
      to.a = from.a
      to.b = from.b
      to.c = from.c
      from.a = from.b = from.c = nil
    end

    def incremental_writer_case
      GC.generational_mode = false
      GC.start
      $graph = [Holder.new] + Array.new(20_000) { |i| [i] }
      give_fresh_to($graph[0], 2)
      holder = Holder.new
      GC.start
      steps = 0
      GC.__step until (GC.__state == 1 && __scanned?(holder)) || (steps += 1) > 10_000
      raise "setup: the holder was not scanned" unless __scanned?(holder)
      raise "setup: the source was scanned too soon" if __scanned?($graph[0])
      move_fields(holder, $graph[0])
      GC.__step while GC.__state != 0
      holder_intact?(holder, 2)
    ensure
      $graph = nil
    end

    def writer_stress(rounds, generational)
      GC.generational_mode = generational
      graph = Array.new(generational ? 0 : 5_000) { |i| [i, "node"] }
      holders = Array.new(50) { Holder.new }
      lost = 0
      rounds.times do |round|
        holders.each { |holder| give_fresh_to(holder, round) }
        200.times { |i| "garbage #{i}" }
        lost += holders.count { |holder| !holder_intact?(holder, round) }
      end
      lost == 0 ? true : lost
    ensure
      GC.generational_mode = false
    end
  )");
  EXPECT_EQ(run("generational_writer_case"), "true");
  EXPECT_EQ(run("incremental_writer_case"), "true");
  for (const char *generational : {"true", "false"}) {
    EXPECT_EQ(run("writer_stress(" + std::to_string(STRESS_ROUNDS) + ", " + generational + ")"), "true")
        << "generational " << generational;
  }
}

// The block given to a call lives as long as the call: a method that drops its block parameter and collects still
// holds it (interpreter/patches/call-marks-its-block.patch; before, the collector freed it and every return from a
// call given a block searched the heap's pages for it). Once the call returned, it is garbage like any other.
TEST_F(Collector, BlockOfACallInProgressIsKeptAndFreedAfter) {
  run(R"(
    def procs = (n = 0; ObjectSpace.each_object(Proc) { n += 1 }; n)
    def drops_its_block(&block)
      id = block.object_id
      block = nil
      GC.start
      found = false
      ObjectSpace.each_object(Proc) { |p| found = true if p.object_id == id }
      found
    end
  )");
  for (const char *mode : {"true", "false"}) {
    run(std::string("GC.generational_mode = ") + mode);
    EXPECT_EQ(run("drops_its_block { 1 }"), "true") << "generational " << mode;
    EXPECT_EQ(run("x = 2; drops_its_block { x }"), "true") << "generational " << mode;
    EXPECT_EQ(run("before = procs; 1000.times { |i| drops_its_block { i } }; GC.start; procs - before < 50"), "true")
        << "generational " << mode;
  }
}

// A block that outlives its method is still an orphan there: break from it raises LocalJumpError (as in CRuby),
// whether or not the collector ran while the method held it.
TEST_F(Collector, BlockOutlivingItsMethodStillRaisesOnBreak) {
  run(R"(
    def keep_block(&block) = ($kept = block; nil)
    def keep_block_and_collect(&block)
      $kept = block
      block = nil
      GC.start
      nil
    end
    def break_from_kept
      $kept.call
      :no_error
    rescue LocalJumpError
      :local_jump_error
    end
  )");
  EXPECT_EQ(run("x = 1; keep_block { break x }; break_from_kept"), ":local_jump_error");
  EXPECT_EQ(run("x = 1; keep_block_and_collect { break x }; break_from_kept"), ":local_jump_error");
  EXPECT_EQ(run("x = 1; keep_block_and_collect { x + 1 }; $kept.call"), "2");
  EXPECT_EQ(run("[1, 2, 3].each { |v| break v * 10 if v == 2 }"), "20");
}
