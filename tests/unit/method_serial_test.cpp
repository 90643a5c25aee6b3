// The interpreter's method serial (interpreter/patches/method-serial.patch) moves with every change that can make a
// method lookup answer differently, and only then: the native pushes keep what they checked of a class while it
// stays the same (draw/outputs_push_bindings.cpp).
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>

namespace {

const char *const SETUP = R"(
class K; def a; 1; end; end
module M; def m; end; end
$o = K.new
def make_a_class_and_drop_it
  Class.new(K).new
  nil
end
)";

// The serial before and after running `change`; `collect` runs a full collection after it.
std::pair<uint32_t, uint32_t> serial_around(const char *change, bool collect = false) {
  mrb_state *mrb = mrb_open();
  mrb_load_string(mrb, SETUP);
  EXPECT_EQ(mrb->exc, nullptr);
  uint32_t before = mrb->method_serial;
  mrb_load_string(mrb, change);
  EXPECT_EQ(mrb->exc, nullptr) << change;
  if (collect) mrb_full_gc(mrb);
  uint32_t after = mrb->method_serial;
  mrb_close(mrb);
  return {before, after};
}

}  // namespace

TEST(MethodSerial, MovesWithEveryChangeOfAMethodOrOfAnAncestry) {
  const char *const changes[] = {
      "class K; def b; end; end",
      "class K; def a; 2; end; end",
      "K.send(:remove_method, :a)",
      "K.send(:undef_method, :a)",
      "K.send(:alias_method, :c, :a)",
      "K.send(:define_method, :d) { }",
      "K.class_eval { attr_accessor :e }",
      "K.include(M)",
      "K.prepend(M)",
      "$o.extend(M)",
      "def $o.f; end",
  };
  for (const char *change : changes) {
    auto [before, after] = serial_around(change);
    EXPECT_NE(before, after) << change;
  }
}

// A class freed by the collector may leave its address to a new class with other methods.
TEST(MethodSerial, MovesWhenTheCollectorFreesAClass) {
  auto [before, after] = serial_around("make_a_class_and_drop_it", true);
  EXPECT_NE(before, after);
}

TEST(MethodSerial, StaysWhileMethodsAreOnlyCalled) {
  auto [before, after] = serial_around("$o.a; K.new.a; [1, 2].map { |x| x.to_s }; $o.respond_to?(:zz)");
  EXPECT_EQ(before, after);
}
