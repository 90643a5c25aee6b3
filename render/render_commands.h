// The render-command stream's codec: one field list per record, the only
// place a record's layout is written down, and its write/read pair. The
// simulation thread writes (FFI::Draw, the native draw walk, the tick
// driver, pixel uploads); the main thread's interpreter reads. Writers and readers run on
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

// Each record is one list of its fields, F(type, name, fallback, arg, ...),
// in the order FFI::Draw's method takes them where one writes the record
// (for sprites, the framework's field order: Velk::Primitive::Sprite::FIELDS
// is generated from the list). The record's struct, its writer and its
// reader are made from the list; on the wire a record is its opcode, then
// its texts, then its words, each in the list's order.
//   type      float, uint32_t, int32_t: one word; record_text: a text
//   fallback  what a missing or non-numeric value writes (draw/)
//   arg       how FFI::Draw's method takes the field: o any value, S a
//             String, b a truth (draw/draw_bindings.cpp)
//   ...       the sprite's: the field's ID in draw/sprite_fields.h
// Fields without a method of their own to take them carry `-` for both.
// clang-format off

// Solids, borders and lines (x2, y2 as w, h).
#define RECT_RECORD_FIELDS(F) \
  F(float, x, 0.0f, o) F(float, y, 0.0f, o) F(float, w, 0.0f, o) F(float, h, 0.0f, o) \
  F(uint32_t, r, 0u, o) F(uint32_t, g, 0u, o) F(uint32_t, b, 0u, o) F(uint32_t, a, 255u, o)

#define SPRITE_RECORD_FIELDS(F) \
  F(float, x, 0.0f, o, X) \
  F(float, y, 0.0f, o, Y) \
  F(float, w, 0.0f, o, W) \
  F(float, h, 0.0f, o, H) \
  F(record_text, path, record_text_field{}, S, PATH) \
  F(float, angle, 0.0f, o, ANGLE) \
  F(uint32_t, a, 255u, o, A) \
  F(uint32_t, r, 255u, o, R) \
  F(uint32_t, g, 255u, o, G) \
  F(uint32_t, b, 255u, o, B) \
  F(float, tile_x, 0.0f, o, TILE_X) \
  F(float, tile_y, 0.0f, o, TILE_Y) \
  F(float, tile_w, -1.0f, o, TILE_W) \
  F(float, tile_h, -1.0f, o, TILE_H) \
  F(uint32_t, flip_horizontally, record_flag_field{}, b, FLIP_H) \
  F(uint32_t, flip_vertically, record_flag_field{}, b, FLIP_V) \
  F(float, angle_anchor_x, 0.5f, o, ANCHOR_X) \
  F(float, angle_anchor_y, 0.5f, o, ANCHOR_Y) \
  F(float, source_x, 0.0f, o, SOURCE_X) \
  F(float, source_y, 0.0f, o, SOURCE_Y) \
  F(float, source_w, -1.0f, o, SOURCE_W) \
  F(float, source_h, -1.0f, o, SOURCE_H)

// A null font is the default font.
#define LABEL_RECORD_FIELDS(F) \
  F(float, x, 0.0f, o) F(float, y, 0.0f, o) F(record_text, text, record_text_field{}, S) \
  F(float, size_enum, 0.0f, o) F(uint32_t, alignment, 0u, o) \
  F(uint32_t, r, 0u, o) F(uint32_t, g, 0u, o) F(uint32_t, b, 0u, o) F(uint32_t, a, 255u, o) \
  F(record_text, font, record_text_field{}, o)

#define SCREENSHOT_RECORD_FIELDS(F) \
  F(record_text, path, -, -) F(float, x, -, -) F(float, y, -, -) F(float, w, -, -) F(float, h, -, -) \
  F(uint32_t, tolerance, -, -) F(uint32_t, r, -, -) F(uint32_t, g, -, -) F(uint32_t, b, -, -) F(uint32_t, a, -, -)

#define GRID_RECORD_FIELDS(F) F(float, origin_x, -, -) F(float, origin_y, -, -) F(int32_t, y_direction, -, -)

// Opens the frame's render passes; `screenshot` asks for the canvas run.
#define PASSES_RECORD_FIELDS(F) F(uint32_t, count, -, -) F(uint32_t, screenshot, -, -)

// Follows RENDER_OP_PASSES once per pass, without an opcode of its own; a
// null target is the screen.
#define PASS_HEADER_FIELDS(F) \
  F(uint32_t, r, -, -) F(uint32_t, g, -, -) F(uint32_t, b, -, -) F(uint32_t, a, -, -) \
  F(record_text, target, -, -) F(uint32_t, width, -, -) F(uint32_t, height, -, -) F(uint32_t, transient, -, -)

// Pixels: width x height RGBA words, or fewer (then ignored).
#define UPLOAD_RECORD_FIELDS(F) \
  F(record_text, name, -, -) F(uint32_t, width, -, -) F(uint32_t, height, -, -) F(record_text, pixels, -, -)

// Records of one opcode and one text: unload sprite, open URL, window title.
#define TEXT_RECORD_FIELDS(F) F(record_text, text, -, -)

// Records of one opcode and one flag: cursor, fullscreen.
#define FLAG_RECORD_FIELDS(F) F(uint32_t, on, -, -)
// clang-format on

// The fallbacks of the fields that are no number: a text is the null text
// unless a String, a flag is the truth of its value.
struct record_text_field {};
struct record_flag_field {};

#define RECORD_MEMBER(type, name, ...) type name;
struct rect_command { RECT_RECORD_FIELDS(RECORD_MEMBER) };
struct sprite_command { SPRITE_RECORD_FIELDS(RECORD_MEMBER) };
struct label_command { LABEL_RECORD_FIELDS(RECORD_MEMBER) };
struct screenshot_command { SCREENSHOT_RECORD_FIELDS(RECORD_MEMBER) };
struct grid_command { GRID_RECORD_FIELDS(RECORD_MEMBER) };
struct passes_command { PASSES_RECORD_FIELDS(RECORD_MEMBER) };
struct pass_header { PASS_HEADER_FIELDS(RECORD_MEMBER) };
struct upload_command { UPLOAD_RECORD_FIELDS(RECORD_MEMBER) };
struct text_command { TEXT_RECORD_FIELDS(RECORD_MEMBER) };
struct flag_command { FLAG_RECORD_FIELDS(RECORD_MEMBER) };
#undef RECORD_MEMBER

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
