// Script values into message buffers: numbers narrowed to 32 bits, Strings as
// byte strings. Simulation thread (the only one with an interpreter).
#include "host/message_buffer.h"

#include <mruby/string.h>

int32_t script_value_to_i32(mrb_value value, int32_t fallback) {
  if (mrb_integer_p(value)) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(mrb_integer(value))));
  }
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
  if (mrb_float_p(value)) return static_cast<float>(mrb_float(value));
  return fallback;
}

int buffer_write_value_i32(message_buffer *buffer, mrb_value value) {
  return buffer_write_u32(buffer, static_cast<uint32_t>(script_value_to_i32(value, 0)));
}

int buffer_write_value_i32_or(message_buffer *buffer, mrb_value value, uint32_t fallback) {
  return buffer_write_u32(buffer,
                          static_cast<uint32_t>(script_value_to_i32(value, static_cast<int32_t>(fallback))));
}

int buffer_write_value_f32(message_buffer *buffer, mrb_value value) {
  return buffer_write_f32(buffer, script_value_to_f32(value, 0.0f));
}

int buffer_write_value_f32_or(message_buffer *buffer, mrb_value value, float fallback) {
  return buffer_write_f32(buffer, script_value_to_f32(value, fallback));
}

// Anything but a String (callers pass only Strings or nil) is the null string.
int buffer_write_value_string(message_buffer *buffer, mrb_value value) {
  if (!mrb_string_p(value)) return buffer_write_bytes(buffer, NULL, 0);
  mrb_int length = RSTRING_LEN(value);
  if (static_cast<uint64_t>(length) >= NULL_STRING_LENGTH) {
    if (buffer) buffer->failed = 1;
    return 0;
  }
  return buffer_write_bytes(buffer, RSTRING_PTR(value), static_cast<uint32_t>(length));
}
