// The render-command stream's codec: one struct and one write/read pair per
// record, the only place a record's layout is written down. The simulation
// thread writes (FFI::Draw, the native draw walk, the tick driver, pixel
// uploads); the main thread's interpreter reads. Writers and readers run on
// those two threads; the codec itself holds no state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/message_buffer.h"
#include "render/render_ops.h"

// A text field: bytes == NULL is the null string. Read back, bytes point
// into the buffer and are NUL-terminated.
struct record_text {
  const char *bytes;
  uint64_t length;
};

// Solids, borders and lines: x, y, w, h (x2, y2 for lines), then colour.
struct rect_command {
  float x, y, w, h;
  uint32_t r, g, b, a;
};

// A sprite: its path, then these words in this (wire) order, each written
// once here for the struct, the writer and the reader. The draw side fills
// every field by name (draw/sprite_fields.h).
#define SPRITE_RECORD_WORDS(F)                                                          \
  F(float, x) F(float, y) F(float, w) F(float, h) F(float, angle)                      \
  F(uint32_t, r) F(uint32_t, g) F(uint32_t, b) F(uint32_t, a)                          \
  F(float, tile_x) F(float, tile_y) F(float, tile_w) F(float, tile_h)                  \
  F(float, source_x) F(float, source_y) F(float, source_w) F(float, source_h)          \
  F(uint32_t, flip_horizontally) F(uint32_t, flip_vertically)                          \
  F(float, angle_anchor_x) F(float, angle_anchor_y)

struct sprite_command {
  record_text path;
#define SPRITE_RECORD_MEMBER(type, name) type name;
  SPRITE_RECORD_WORDS(SPRITE_RECORD_MEMBER)
#undef SPRITE_RECORD_MEMBER
};

#define SPRITE_RECORD_ONE(type, name) +1
constexpr int SPRITE_RECORD_WORD_COUNT = 0 SPRITE_RECORD_WORDS(SPRITE_RECORD_ONE);
#undef SPRITE_RECORD_ONE

// Where each word lies in the struct. They lie in wire order without gaps,
// so a reader copies them as one block from the first one's place.
#define SPRITE_RECORD_OFFSET(type, name) offsetof(sprite_command, name),
constexpr size_t SPRITE_RECORD_OFFSETS[] = {SPRITE_RECORD_WORDS(SPRITE_RECORD_OFFSET)};
#undef SPRITE_RECORD_OFFSET
constexpr bool sprite_record_words_in_a_row() {
  for (int i = 0; i < SPRITE_RECORD_WORD_COUNT; i++) {
    if (SPRITE_RECORD_OFFSETS[i] != SPRITE_RECORD_OFFSETS[0] + 4 * static_cast<size_t>(i)) return false;
  }
  return true;
}
static_assert(sprite_record_words_in_a_row(), "a sprite's words must lie in the struct in wire order, without gaps");
constexpr int SPRITE_RECORD_FIELD_COUNT = 1 + SPRITE_RECORD_WORD_COUNT;  // the path and the words

struct label_command {
  float x, y;
  record_text text, font;  // a null font is the default font
  float size_enum;
  uint32_t alignment, r, g, b, a;
};

struct screenshot_command {
  record_text path;
  float x, y, w, h;
  uint32_t tolerance;
  uint32_t r, g, b, a;
};

struct grid_command {
  float origin_x, origin_y;
  int32_t y_direction;
};

// Opens the frame's render passes; `screenshot` asks for the canvas run.
struct passes_command {
  uint32_t count, screenshot;
};

// Follows RENDER_OP_PASSES once per pass, without an opcode of its own.
struct pass_header {
  uint32_t r, g, b, a;
  record_text target;  // null: the screen
  uint32_t width, height;
  uint32_t transient;
};

struct upload_command {
  record_text name;
  uint32_t width, height;
  record_text pixels;  // width x height RGBA words, or fewer (then ignored)
};

// Records of one opcode and one text: unload sprite, open URL, window title.
struct text_command {
  record_text text;
};

// Records of one opcode and one flag: cursor, fullscreen.
struct flag_command {
  uint32_t on;
};

// A C string as a text field (NULL stays the null string).
record_text record_text_of(const char *text);

// Writers append the opcode and the fields. A write that cannot be made
// (memory, a text too long for its length word) fails the frame.
void write_rect_command(message_buffer *frame, uint32_t opcode, const rect_command &record);
void write_sprite_command(message_buffer *frame, const sprite_command &record);
void write_label_command(message_buffer *frame, const label_command &record);
void write_screenshot_command(message_buffer *frame, const screenshot_command &record);
void write_grid_command(message_buffer *frame, const grid_command &record);
void write_passes_command(message_buffer *frame, const passes_command &record);
void write_pass_header(message_buffer *frame, const pass_header &record);
void write_end_pass(message_buffer *frame);
void write_upload_command(message_buffer *frame, const upload_command &record);
void write_text_command(message_buffer *frame, uint32_t opcode, const text_command &record);
void write_flag_command(message_buffer *frame, uint32_t opcode, const flag_command &record);

// Readers take the fields after the opcode; a read past the end sets the
// buffer's `failed` and gives zeros.
rect_command read_rect_command(message_buffer *buffer);
sprite_command read_sprite_command(message_buffer *buffer);
label_command read_label_command(message_buffer *buffer);
screenshot_command read_screenshot_command(message_buffer *buffer);
grid_command read_grid_command(message_buffer *buffer);
passes_command read_passes_command(message_buffer *buffer);
pass_header read_pass_header(message_buffer *buffer);
upload_command read_upload_command(message_buffer *buffer);
text_command read_text_command(message_buffer *buffer);
flag_command read_flag_command(message_buffer *buffer);
