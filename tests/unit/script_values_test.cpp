// Script numbers narrowed to 32 bits, against a bare interpreter.
#include "base/script_values.h"

#include <gtest/gtest.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <cmath>

namespace {

// Each test gets a fresh interpreter, so the Integer, Float, String and Symbol values built in a
// case table come from an mrb_state that is still open while they are converted.
class ScriptValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mrb = mrb_open();
    ASSERT_NE(mrb, nullptr);
  }
  void TearDown() override { mrb_close(mrb); }
  mrb_state *mrb = nullptr;
};

TEST_F(ScriptValueTest, ConvertsToI32) {
  struct i32_case {
    const char *name;
    mrb_value value;
    int32_t expected;
  };
  // Floats truncate toward zero (3.99 gives 3, -3.99 gives -3), and a Float outside the 32-bit
  // range, or NaN, gives INT32_MIN, so 2147483647.0 is the largest Float kept. Integers keep their
  // low 32 bits: 4294967297 (2^32 + 1) gives 1, 2147483648 gives INT32_MIN. Values that are not
  // numbers give the fallback.
  const i32_case cases[] = {
      {"3.99", mrb_float_value(mrb, 3.99), 3},
      {"-3.99", mrb_float_value(mrb, -3.99), -3},
      {"1e10", mrb_float_value(mrb, 1e10), INT32_MIN},
      {"-1e10", mrb_float_value(mrb, -1e10), INT32_MIN},
      {"NaN", mrb_float_value(mrb, NAN), INT32_MIN},
      {"2147483647.0", mrb_float_value(mrb, 2147483647.0), INT32_MAX},
      {"2147483648.0", mrb_float_value(mrb, 2147483648.0), INT32_MIN},
      {"4294967297", mrb_int_value(mrb, 4294967297LL), 1},
      {"-1", mrb_int_value(mrb, -1), -1},
      {"2147483648", mrb_int_value(mrb, 2147483648LL), INT32_MIN},
      // Past 64 bits: out of range, as a Float that large.
      {"2**64 + 1", mrb_load_string(mrb, "2**64 + 1"), INT32_MIN},
      {"-(2**70)", mrb_load_string(mrb, "-(2**70)"), INT32_MIN},
      {"nil", mrb_nil_value(), 77},
      {"true", mrb_true_value(), 77},
      {"String", mrb_str_new_cstr(mrb, "5"), 77},
      {"Symbol", mrb_symbol_value(mrb_intern_cstr(mrb, "five")), 77},
  };
  for (const i32_case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(script_value_to_i32(c.value, 77), c.expected);
    // Each case runs with two fallbacks. A number must give the same answer under both, and a
    // non-number must give back whichever fallback was passed. An expected 77 marks a non-number,
    // so no number case may expect 77.
    bool number = c.expected != 77;
    EXPECT_EQ(script_value_to_i32(c.value, -16), number ? c.expected : -16);
  }
}

TEST_F(ScriptValueTest, ConvertsToF32) {
  struct f32_case {
    const char *name;
    mrb_value value;
    float expected;
  };
  // 16777217 is 2^24 + 1, one past what a float's 24-bit significand holds, so it rounds to
  // 16777216. Integers beyond 64 bits still convert, and 2**200 overflows a float to infinity.
  const f32_case cases[] = {
      {"16777217", mrb_int_value(mrb, 16777217), 16777216.0f},
      {"-5", mrb_int_value(mrb, -5), -5.0f},
      {"0.1", mrb_float_value(mrb, 0.1), 0.1f},
      {"2**64 + 1", mrb_load_string(mrb, "2**64 + 1"), 18446744073709551616.0f},
      {"-(2**100) - 1", mrb_load_string(mrb, "-(2**100) - 1"), -1267650600228229401496703205376.0f},
      {"2**200", mrb_load_string(mrb, "2**200"), INFINITY},
      {"nil", mrb_nil_value(), 42.5f},
      {"false", mrb_false_value(), 42.5f},
      {"String", mrb_str_new_cstr(mrb, "1.5"), 42.5f},
  };
  for (const f32_case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(script_value_to_f32(c.value, 42.5f), c.expected);
    // The same two-fallback check as for i32: 42.5 marks a non-number.
    bool number = c.expected != 42.5f;
    EXPECT_EQ(script_value_to_f32(c.value, 9.0f), number ? c.expected : 9.0f);
  }
}

}  // namespace
