// Draw records from converted field values, each fixed-size run of fields
// appended as one block. Simulation thread.
#include "render/draw_records.h"

#include <SDL.h>

#include "render/render_ops.h"

namespace {

// Copies the float's bit pattern into a word unchanged, so 1.0f is written as 0x3F800000; memcpy
// rather than a pointer cast keeps the read well defined.
uint32_t word_of(float value) {
  uint32_t word;
  SDL_memcpy(&word, &value, 4);
  return word;
}

void append_words(message_buffer *frame, const uint32_t *words, int count) {
  // Computed in 64 bits so a large count cannot overflow before the reserve; when the reserve
  // fails nothing is written and size is left as it was.
  uint64_t bytes = (uint64_t)count * 4;
  if (!buffer_reserve(frame, bytes)) return;
  SDL_memcpy(frame->data + frame->size, words, (size_t)bytes);
  frame->size += bytes;
}

// A text too long for its length word fails the frame, like any other
// write that cannot be made.
void append_text(message_buffer *frame, const record_text &text) {
  // The null string is passed on as NULL with zero length; its length field is not read.
  if (!text.bytes) {
    buffer_write_bytes(frame, NULL, 0);
    return;
  }
  if (text.length >= NULL_STRING_LENGTH) {
    // frame may be NULL, and then nothing is marked.
    if (frame) frame->failed = 1;
    return;
  }
  buffer_write_bytes(frame, text.bytes, (uint32_t)text.length);
}

}  // namespace

void write_rect_command(message_buffer *frame, uint32_t opcode, const rect_command &record) {
  // Nine words, 36 bytes: the opcode, the four geometry floats as bits, then r, g, b, a as they
  // are.
  const uint32_t words[9] = {opcode,   word_of(record.x), word_of(record.y), word_of(record.w), word_of(record.h),
                             record.r, record.g,          record.b,          record.a};
  append_words(frame, words, 9);
}

void write_sprite_command(message_buffer *frame, const sprite_command &record) {
  const uint32_t opcode = RENDER_OP_SPRITE;
  // The opcode goes out on its own because the path's length varies; the 21 fixed words follow the
  // text.
  append_words(frame, &opcode, 1);
  append_text(frame, record.path);
  const uint32_t words[21] = {
      word_of(record.x),        word_of(record.y),        word_of(record.w),        word_of(record.h),
      word_of(record.angle),    record.r,                 record.g,                 record.b,
      record.a,                 word_of(record.tile_x),   word_of(record.tile_y),   word_of(record.tile_w),
      word_of(record.tile_h),   word_of(record.source_x), word_of(record.source_y), word_of(record.source_w),
      word_of(record.source_h), record.flip_horizontally, record.flip_vertically,   word_of(record.angle_anchor_x),
      word_of(record.angle_anchor_y)};
  append_words(frame, words, 21);
}

void write_label_command(message_buffer *frame, const label_command &record) {
  // The texts vary in length, so they sit between a three-word head and a six-word tail, and the
  // record is written in four parts in field order.
  const uint32_t head[3] = {RENDER_OP_LABEL, word_of(record.x), word_of(record.y)};
  append_words(frame, head, 3);
  append_text(frame, record.text);
  append_text(frame, record.font);
  const uint32_t tail[6] = {word_of(record.size_enum), record.alignment, record.r, record.g, record.b, record.a};
  append_words(frame, tail, 6);
}
