// Script values to draw-record fields, with the conversions of FFI::Draw's
// `o` arguments: numbers narrowed to 32 bits, anything else the field's
// default. Simulation thread.
#pragma once
#include <mruby.h>
#include <mruby/string.h>

#include "base/script_values.h"
#include "render/render_commands.h"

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

// The sprite fields in the order of draw_sprite_3's arguments, flips apart.
enum sprite_value {
  SV_X, SV_Y, SV_W, SV_H, SV_PATH, SV_ANGLE, SV_A, SV_R, SV_G, SV_B,
  SV_TILE_X, SV_TILE_Y, SV_TILE_W, SV_TILE_H,
  SV_ANCHOR_X, SV_ANCHOR_Y, SV_SOURCE_X, SV_SOURCE_Y, SV_SOURCE_W, SV_SOURCE_H,
  SPRITE_VALUE_COUNT
};

inline void fill_sprite_command(sprite_command &out, const mrb_value *v, bool flip_h, bool flip_v) {
  out.path = field_text(v[SV_PATH]);
  out.x = field_f32(v[SV_X], 0.0f);
  out.y = field_f32(v[SV_Y], 0.0f);
  out.w = field_f32(v[SV_W], 0.0f);
  out.h = field_f32(v[SV_H], 0.0f);
  out.angle = field_f32(v[SV_ANGLE], 0.0f);
  out.r = field_u32(v[SV_R], 255);
  out.g = field_u32(v[SV_G], 255);
  out.b = field_u32(v[SV_B], 255);
  out.a = field_u32(v[SV_A], 255);
  out.tile_x = field_f32(v[SV_TILE_X], 0.0f);
  out.tile_y = field_f32(v[SV_TILE_Y], 0.0f);
  out.tile_w = field_f32(v[SV_TILE_W], -1.0f);
  out.tile_h = field_f32(v[SV_TILE_H], -1.0f);
  out.source_x = field_f32(v[SV_SOURCE_X], 0.0f);
  out.source_y = field_f32(v[SV_SOURCE_Y], 0.0f);
  out.source_w = field_f32(v[SV_SOURCE_W], -1.0f);
  out.source_h = field_f32(v[SV_SOURCE_H], -1.0f);
  out.flip_horizontally = flip_h ? 1 : 0;
  out.flip_vertically = flip_v ? 1 : 0;
  out.angle_anchor_x = field_f32(v[SV_ANCHOR_X], 0.5f);
  out.angle_anchor_y = field_f32(v[SV_ANCHOR_Y], 0.5f);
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
