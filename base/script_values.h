// Script numbers narrowed to the 32-bit values the host passes on (frame
// records, audio requests). Simulation thread (the only one with an
// interpreter).
#pragma once
#include <mruby.h>

#include <cstdint>

// An Integer's low 32 bits (INT32_MIN past 64 bits); a Float truncated
// toward zero, INT32_MIN when NaN or out of range; anything else the
// fallback.
int32_t script_value_to_i32(mrb_value value, int32_t fallback);
// The nearest f32 of an Integer (past 64 bits too) or Float; anything else
// the fallback.
float script_value_to_f32(mrb_value value, float fallback);
