// Script values to draw-record fields, with the conversions of FFI::Draw's
// `o` arguments: numbers narrowed to 32 bits, anything else the field's
// default. Simulation thread.
#pragma once
#include <mruby.h>
#include <mruby/string.h>

#include "base/script_values.h"
#include "render/render_commands.h"
#include "draw/sprite_fields.h"

inline float field_f32(mrb_value value, float fallback) { return script_value_to_f32(value, fallback); }

inline uint32_t field_u32(mrb_value value, uint32_t fallback) {
  return (uint32_t)script_value_to_i32(value, (int32_t)fallback);
}

// Anything but a String is the null string.
inline record_text field_text(mrb_value value) {
  if (!mrb_string_p(value)) return record_text{NULL, 0};
  return record_text{RSTRING_PTR(value), (uint64_t)RSTRING_LEN(value)};
}

// A record's fields as script values, in its list's order (missing: nil):
// what FFI::Draw's method takes, or what the native walk read.
#define RECORD_VALUE(type, name, ...) mrb_value name = mrb_nil_value();
struct rect_values { RECT_RECORD_FIELDS(RECORD_VALUE) };
struct sprite_values { SPRITE_RECORD_FIELDS(RECORD_VALUE) };
struct label_values { LABEL_RECORD_FIELDS(RECORD_VALUE) };
#undef RECORD_VALUE

// One field from its value, by the field's fallback: a number narrowed to
// 32 bits (anything else the fallback), a text (anything but a String is
// the null text), a flag (the value's truth).
inline void fill_field(float &out, mrb_value value, float fallback) { out = field_f32(value, fallback); }
inline void fill_field(uint32_t &out, mrb_value value, uint32_t fallback) { out = field_u32(value, fallback); }
inline void fill_field(record_text &out, mrb_value value, record_text_field) { out = field_text(value); }
inline void fill_field(uint32_t &out, mrb_value value, record_flag_field) { out = mrb_test(value) ? 1 : 0; }

#define FILL_RECORD_FIELD(type, name, fallback, ...) fill_field(out.name, values.name, fallback);
inline void fill_rect_command(rect_command &out, const rect_values &values) { RECT_RECORD_FIELDS(FILL_RECORD_FIELD) }
inline void fill_sprite_command(sprite_command &out, const sprite_values &values) {
  SPRITE_RECORD_FIELDS(FILL_RECORD_FIELD)
}
inline void fill_label_command(label_command &out, const label_values &values) {
  LABEL_RECORD_FIELDS(FILL_RECORD_FIELD)
}
#undef FILL_RECORD_FIELD

// The same from values in the SV_ slots of `v`.
inline void fill_sprite_command_from_slots(sprite_command &out, const mrb_value *v) {
#define FILL_SPRITE_FROM_SLOT(type, name, fallback, arg, id) fill_field(out.name, v[SV_##id], fallback);
  SPRITE_FIELDS(FILL_SPRITE_FROM_SLOT)
#undef FILL_SPRITE_FROM_SLOT
}
