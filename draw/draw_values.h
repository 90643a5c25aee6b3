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

inline void fill_rect_command(rect_command &out, mrb_value x, mrb_value y, mrb_value w, mrb_value h, mrb_value r,
                             mrb_value g, mrb_value b, mrb_value a) {
  out.x = field_f32(x, 0.0f);
  out.y = field_f32(y, 0.0f);
  out.w = field_f32(w, 0.0f);
  out.h = field_f32(h, 0.0f);
  out.r = field_u32(r, 0);
  out.g = field_u32(g, 0);
  out.b = field_u32(b, 0);
  out.a = field_u32(a, 255);
}

// Every record field from the sprite field of its name; the record keeps
// its own (wire) order, so the counts must agree for each to be filled once.
static_assert(SPRITE_VALUE_COUNT == SPRITE_RECORD_FIELD_COUNT, "a sprite field for every record field");

inline void fill_field(float &out, const mrb_value *v, int slot, float fallback) {
  out = field_f32(v[slot], fallback);
}
inline void fill_field(uint32_t &out, const mrb_value *v, int slot, uint32_t fallback) {
  out = field_u32(v[slot], fallback);
}
inline void fill_field(record_text &out, const mrb_value *v, int slot, sprite_text_field) {
  out = field_text(v[slot]);
}
// The flips come as truths of their own; their slots are not read.
inline void fill_field(uint32_t &out, const mrb_value *, int, sprite_flag_field) {}

// `v` holds the sprite fields in SV_ slots.
inline void fill_sprite_command(sprite_command &out, const mrb_value *v, bool flip_h, bool flip_v) {
#define FILL_SPRITE_FIELD(id, name, fallback) fill_field(out.name, v, SV_##id, fallback);
  SPRITE_FIELDS(FILL_SPRITE_FIELD)
#undef FILL_SPRITE_FIELD
  out.flip_horizontally = flip_h ? 1 : 0;
  out.flip_vertically = flip_v ? 1 : 0;
}

// A font that is not a String is the default font, like nil.
inline void fill_label_command(label_command &out, mrb_value x, mrb_value y, mrb_value text, mrb_value size,
                              mrb_value alignment, mrb_value r, mrb_value g, mrb_value b, mrb_value a,
                              mrb_value font) {
  out.x = field_f32(x, 0.0f);
  out.y = field_f32(y, 0.0f);
  out.text = field_text(text);
  out.font = field_text(font);
  out.size_enum = field_f32(size, 0.0f);
  out.alignment = field_u32(alignment, 0);
  out.r = field_u32(r, 0);
  out.g = field_u32(g, 0);
  out.b = field_u32(b, 0);
  out.a = field_u32(a, 255);
}
