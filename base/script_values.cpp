// Script numbers narrowed to 32 bits. Simulation thread (the only one with an
// interpreter).
#include "base/script_values.h"

// The bigint gem's conversion (the interpreter's internal header is C only).
extern "C" mrb_float mrb_bint_as_float(mrb_state *mrb, mrb_value x);

// Floats are read as whole doubles and Integers as 64 bits: the interpreter
// keeps a value in two words (MRB_NO_BOXING, interpreter/mruby.cmake). Word
// boxing would cut a Float's two lowest bits, NaN boxing Integers to 32.
static_assert(sizeof(mrb_float) == 8 && sizeof(mrb_int) == 8, "64-bit Floats and Integers");
#ifndef MRB_NO_BOXING
#error "the interpreter must be built with MRB_NO_BOXING (see interpreter/mruby.cmake)"
#endif

int32_t script_value_to_i32(mrb_value value, int32_t fallback) {
  if (mrb_integer_p(value)) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(mrb_integer(value))));
  }
  // An Integer past 64 bits is out of range, as a Float that large.
  if (mrb_bigint_p(value)) return INT32_MIN;
  if (mrb_float_p(value)) {
    double d = mrb_float(value);
    // Written so that NaN fails the test too.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
  }
  return fallback;
}

float script_value_to_f32(mrb_value value, float fallback) {
  if (mrb_integer_p(value)) return static_cast<float>(mrb_integer(value));
  // An Integer past 64 bits is a number too: its nearest double, then f32
  // (the conversion reads the value alone, no interpreter).
  if (mrb_bigint_p(value)) return static_cast<float>(mrb_bint_as_float(nullptr, value));
  if (mrb_float_p(value)) return static_cast<float>(mrb_float(value));
  return fallback;
}
