// The draw records of the render-command stream written from converted field
// values: one writer per layout, shared by FFI::Draw and the native draw
// walk so that both write the same bytes. Simulation thread.
#pragma once
#include <cstdint>

#include "host/message_buffer.h"

// A text field: bytes == NULL is the null string.
struct record_text {
  const char *bytes;
  uint64_t length;
};

// Solids, borders and lines: x, y, w, h (x2, y2 for lines), then colour.
struct rect_record {
  float x, y, w, h;
  uint32_t r, g, b, a;
};

struct sprite_record {
  record_text path;
  float x, y, w, h, angle;
  uint32_t r, g, b, a;
  float tile_x, tile_y, tile_w, tile_h;
  float source_x, source_y, source_w, source_h;
  uint32_t flip_horizontally, flip_vertically;
  float angle_anchor_x, angle_anchor_y;
};

struct label_record {
  float x, y;
  record_text text, font;
  float size_enum;
  uint32_t alignment, r, g, b, a;
};

void write_rect_record(message_buffer *frame, uint32_t opcode, const rect_record &record);
void write_sprite_record(message_buffer *frame, const sprite_record &record);
void write_label_record(message_buffer *frame, const label_record &record);
