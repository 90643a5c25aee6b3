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
struct rect_command {
  float x, y, w, h;
  uint32_t r, g, b, a;
};

struct sprite_command {
  record_text path;
  float x, y, w, h, angle;
  uint32_t r, g, b, a;
  float tile_x, tile_y, tile_w, tile_h;
  float source_x, source_y, source_w, source_h;
  uint32_t flip_horizontally, flip_vertically;
  float angle_anchor_x, angle_anchor_y;
};

struct label_command {
  float x, y;
  record_text text, font;
  float size_enum;
  uint32_t alignment, r, g, b, a;
};

void write_rect_command(message_buffer *frame, uint32_t opcode, const rect_command &record);
void write_sprite_command(message_buffer *frame, const sprite_command &record);
void write_label_command(message_buffer *frame, const label_command &record);
