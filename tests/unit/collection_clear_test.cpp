// Emptying a long-lived Array or Hash, in any way, and refilling it with new objects lets the collector free the old
// ones: the interpreter's write barrier, as patched by interpreter/patches/collector-grays-written-collections.patch.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/gc.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include <string>

#include "base/sanitizer_build.h"

namespace {

struct Interpreter {
  mrb_state *mrb = mrb_open();
  ~Interpreter() { mrb_close(mrb); }
  mrb_value run(const std::string &code) {
    mrb_value answer = mrb_load_string(mrb, code.c_str());
    if (mrb->exc) {
      mrb_value text = mrb_inspect(mrb, mrb_obj_value(mrb->exc));
      ADD_FAILURE() << code << " raised " << RSTRING_PTR(text);
      mrb->exc = nullptr;
    }
    return answer;
  }
};

// 300 rounds of 1,000 new Hashes: everything but the last round is garbage.
const char *const REFILL_GAMES[] = {
    "a = []; 300.times { a.clear; 1000.times { |j| a << { x: j, y: j } } }",
    "h = {}; 300.times { h.clear; 1000.times { |j| h[j] = { x: j } } }",
    "GC.generational_mode = false; a = []; 300.times { a.clear; 1000.times { |j| a << { x: j } } }",
};

}  // namespace

TEST(CollectionClear, RefilledCollectionsDoNotKeepTheirOldContentsAlive) {
  for (const char *game : REFILL_GAMES) {
    Interpreter interp;
    interp.run(game);
    // Bounded by a few rounds' worth of objects, not by 300 rounds' worth.
    EXPECT_LT(interp.mrb->gc.live, 20000u) << game;
  }
}

// Every way a game empties a long-lived collection before refilling it, in the game's incremental mode: 150 rounds
// of 1,000 new Hashes (one in 200 kept) stay bounded by a few rounds' worth of objects (unbounded: 150,000).
TEST(CollectionClear, EveryWayOfEmptyingLetsTheCollectorFinish) {
  // A bound on memory, not a memory error: the plain build checks it (the sanitizer build would take a minute).
  if (LUMEN_UNDER_ASAN) GTEST_SKIP() << "memory bounds are checked in the plain build";
  const char *const emptyings[][2] = {
      {"[]", "c.clear"},
      {"[]", "c.shift until c.empty?"},
      {"[]", "c.shift(c.size)"},
      {"[]", "c.pop until c.empty?"},
      {"[]", "c.slice!(0, c.size)"},
      {"[]", "c.delete_if { true }"},
      {"[]", "c.reject! { true }"},
      {"[]", "c.keep_if { false }"},
      {"[]", "c.select! { false }"},
      {"[]", "c.replace([])"},
      {"{}", "c.clear"},
      {"{}", "c.shift until c.empty?"},
      {"{}", "c.keys.each { |k| c.delete(k) }"},
      {"{}", "c.delete_if { true }"},
      {"{}", "c.reject! { true }"},
      {"{}", "c.keep_if { false }"},
      {"{}", "c.select! { false }"},
      {"{}", "c.replace({})"},
  };
  for (const auto &emptying : emptyings) {
    Interpreter interp;
    std::string game = std::string("GC.generational_mode = false; keep = []; c = ") + emptying[0] +
                       "; 150.times { " + emptying[1] +
                       "; 1000.times { |j| h = { x: j }; keep << h if j % 200 == 0; c.is_a?(Hash) ? c[j] = h : c << h } }";
    interp.run(game);
    EXPECT_LT(interp.mrb->gc.live, 60000u) << emptying[0] << " " << emptying[1];
  }
}

// The C API's clear, as host code and gems call it, mends the same way.
TEST(CollectionClear, ClearFromCKeepsTheCollectorFinishing) {
  Interpreter interp;
  mrb_value pool = mrb_ary_new(interp.mrb);
  mrb_gc_register(interp.mrb, pool);
  for (int round = 0; round < 300; round++) {
    mrb_ary_clear(interp.mrb, pool);
    int arena = mrb_gc_arena_save(interp.mrb);
    for (int j = 0; j < 1000; j++) {
      mrb_value entry = mrb_hash_new(interp.mrb);
      mrb_hash_set(interp.mrb, entry, mrb_fixnum_value(0), mrb_fixnum_value(j));
      mrb_ary_push(interp.mrb, pool, entry);
      mrb_gc_arena_restore(interp.mrb, arena);
    }
  }
  EXPECT_LT(interp.mrb->gc.live, 20000u);
}

TEST(CollectionClear, ClearKeepsItsMeaning) {
  Interpreter interp;
  const char *const truths[] = {
      "a = [1, 2, 3]; a.clear.equal?(a) && a.empty?",
      "h = { a: 1 }; h.clear.equal?(h) && h.empty?",
      // A slice shares its parent's storage: clearing the parent leaves the slice whole.
      "a = (1..100).to_a; b = a[10, 50]; a.clear; b.size == 50 && b.first == 11 && a.empty?",
      "a = [1]; a.freeze; begin; a.clear; false; rescue FrozenError; a == [1]; end",
      "h = { a: 1 }; h.freeze; begin; h.clear; false; rescue FrozenError; h == { a: 1 }; end",
      "a = [1, 2]; a.clear; a << 3; a == [3]",
      "h = { a: 1 }; h.clear; h[:b] = 2; h == { b: 2 }",
  };
  for (const char *truth : truths) {
    mrb_value answer = interp.run(truth);
    EXPECT_TRUE(mrb_true_p(answer)) << truth;
  }
}
