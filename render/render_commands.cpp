// The render-command codec: each record's fields in stream order, fixed-size
// runs of fields appended as one block. Simulation thread writes, main thread
// reads.
#include "render/render_commands.h"

#include <SDL.h>

#include <cstring>

namespace {

uint32_t word_of(float value) {
  uint32_t word;
  std::memcpy(&word, &value, 4);
  return word;
}

uint32_t word_of(uint32_t value) { return value; }

// Inlined with the count known at each call: a frame holds tens of
// thousands of records, and a copy through a library call per field was a
// third of the draw walk.
inline void append_words(message_buffer *frame, const uint32_t *words, int count) {
  uint64_t bytes = (uint64_t)count * 4;
  if (!buffer_reserve(frame, bytes)) return;
  std::memcpy(frame->data + frame->size, words, (size_t)bytes);
  frame->size += bytes;
}

// A text too long for its length word fails the frame, like any other
// write that cannot be made.
void append_text(message_buffer *frame, const record_text &text) {
  if (!text.bytes) {
    buffer_write_bytes(frame, NULL, 0);
    return;
  }
  if (text.length >= NULL_STRING_LENGTH) {
    if (frame) frame->failed = 1;
    return;
  }
  buffer_write_bytes(frame, text.bytes, (uint32_t)text.length);
}

float float_of(uint32_t word) {
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

// A fixed-size run of fields read as one block, for the same reason. Where
// the buffer ends inside the run, the words are read one by one: those
// still there keep their values, the rest are zeros (and `failed` is set).
inline void read_words(message_buffer *buffer, uint32_t *words, int count) {
  uint64_t bytes = (uint64_t)count * 4;
  if (buffer && buffer->read_pos <= buffer->size && buffer->size - buffer->read_pos >= bytes) {
    std::memcpy(words, buffer->data + buffer->read_pos, (size_t)bytes);
    buffer->read_pos += bytes;
    return;
  }
  for (int i = 0; i < count; i++) words[i] = buffer_read_u32(buffer);
}

record_text read_text(message_buffer *buffer) {
  uint32_t length = 0;
  const char *bytes = buffer_read_string(buffer, &length);
  return record_text{bytes, length};
}

}  // namespace

record_text record_text_of(const char *text) { return record_text{text, text ? SDL_strlen(text) : 0}; }

void write_rect_command(message_buffer *frame, uint32_t opcode, const rect_command &record) {
  const uint32_t words[9] = {opcode,   word_of(record.x), word_of(record.y), word_of(record.w), word_of(record.h),
                             record.r, record.g,          record.b,          record.a};
  append_words(frame, words, 9);
}

rect_command read_rect_command(message_buffer *buffer) {
  uint32_t w[8];
  read_words(buffer, w, 8);
  return rect_command{float_of(w[0]), float_of(w[1]), float_of(w[2]), float_of(w[3]), w[4], w[5], w[6], w[7]};
}

void write_sprite_command(message_buffer *frame, const sprite_command &record) {
  const uint32_t opcode = RENDER_OP_SPRITE;
  append_words(frame, &opcode, 1);
  append_text(frame, record.path);
#define SPRITE_WORD(type, name) word_of(record.name),
  const uint32_t words[SPRITE_RECORD_WORD_COUNT] = {SPRITE_RECORD_WORDS(SPRITE_WORD)};
#undef SPRITE_WORD
  append_words(frame, words, SPRITE_RECORD_WORD_COUNT);
}

sprite_command read_sprite_command(message_buffer *buffer) {
  sprite_command s;
  s.path = read_text(buffer);
  // One block of words, copied whole into their places in the struct.
  uint32_t w[SPRITE_RECORD_WORD_COUNT];
  read_words(buffer, w, SPRITE_RECORD_WORD_COUNT);
  std::memcpy(reinterpret_cast<char *>(&s) + SPRITE_RECORD_OFFSETS[0], w, sizeof w);
  return s;
}

void write_label_command(message_buffer *frame, const label_command &record) {
  const uint32_t head[3] = {RENDER_OP_LABEL, word_of(record.x), word_of(record.y)};
  append_words(frame, head, 3);
  append_text(frame, record.text);
  append_text(frame, record.font);
  const uint32_t tail[6] = {word_of(record.size_enum), record.alignment, record.r, record.g, record.b, record.a};
  append_words(frame, tail, 6);
}

label_command read_label_command(message_buffer *buffer) {
  label_command l;
  l.x = buffer_read_f32(buffer);
  l.y = buffer_read_f32(buffer);
  l.text = read_text(buffer);
  l.font = read_text(buffer);
  l.size_enum = buffer_read_f32(buffer);
  l.alignment = buffer_read_u32(buffer);
  l.r = buffer_read_u32(buffer);
  l.g = buffer_read_u32(buffer);
  l.b = buffer_read_u32(buffer);
  l.a = buffer_read_u32(buffer);
  return l;
}

void write_screenshot_command(message_buffer *frame, const screenshot_command &record) {
  const uint32_t opcode = RENDER_OP_SCREENSHOT;
  append_words(frame, &opcode, 1);
  append_text(frame, record.path);
  const uint32_t words[9] = {word_of(record.x), word_of(record.y), word_of(record.w),
                             word_of(record.h), record.tolerance,  record.r,
                             record.g,          record.b,          record.a};
  append_words(frame, words, 9);
}

screenshot_command read_screenshot_command(message_buffer *buffer) {
  screenshot_command shot;
  shot.path = read_text(buffer);
  shot.x = buffer_read_f32(buffer);
  shot.y = buffer_read_f32(buffer);
  shot.w = buffer_read_f32(buffer);
  shot.h = buffer_read_f32(buffer);
  shot.tolerance = buffer_read_u32(buffer);
  shot.r = buffer_read_u32(buffer);
  shot.g = buffer_read_u32(buffer);
  shot.b = buffer_read_u32(buffer);
  shot.a = buffer_read_u32(buffer);
  return shot;
}

void write_grid_command(message_buffer *frame, const grid_command &record) {
  const uint32_t words[4] = {RENDER_OP_SET_GRID, word_of(record.origin_x), word_of(record.origin_y),
                             (uint32_t)record.y_direction};
  append_words(frame, words, 4);
}

grid_command read_grid_command(message_buffer *buffer) {
  grid_command grid;
  grid.origin_x = buffer_read_f32(buffer);
  grid.origin_y = buffer_read_f32(buffer);
  grid.y_direction = (int32_t)buffer_read_u32(buffer);
  return grid;
}

void write_passes_command(message_buffer *frame, const passes_command &record) {
  const uint32_t words[3] = {RENDER_OP_PASSES, record.count, record.screenshot};
  append_words(frame, words, 3);
}

passes_command read_passes_command(message_buffer *buffer) {
  passes_command passes;
  passes.count = buffer_read_u32(buffer);
  passes.screenshot = buffer_read_u32(buffer);
  return passes;
}

void write_pass_header(message_buffer *frame, const pass_header &record) {
  const uint32_t colour[4] = {record.r, record.g, record.b, record.a};
  append_words(frame, colour, 4);
  append_text(frame, record.target);
  const uint32_t tail[3] = {record.width, record.height, record.transient};
  append_words(frame, tail, 3);
}

pass_header read_pass_header(message_buffer *buffer) {
  pass_header header;
  header.r = buffer_read_u32(buffer);
  header.g = buffer_read_u32(buffer);
  header.b = buffer_read_u32(buffer);
  header.a = buffer_read_u32(buffer);
  header.target = read_text(buffer);
  header.width = buffer_read_u32(buffer);
  header.height = buffer_read_u32(buffer);
  header.transient = buffer_read_u32(buffer);
  return header;
}

void write_end_pass(message_buffer *frame) {
  const uint32_t opcode = RENDER_OP_END_PASS;
  append_words(frame, &opcode, 1);
}

void write_upload_command(message_buffer *frame, const upload_command &record) {
  const uint32_t opcode = RENDER_OP_UPLOAD_PIXELS;
  append_words(frame, &opcode, 1);
  append_text(frame, record.name);
  const uint32_t size[2] = {record.width, record.height};
  append_words(frame, size, 2);
  append_text(frame, record.pixels);
}

upload_command read_upload_command(message_buffer *buffer) {
  upload_command upload;
  upload.name = read_text(buffer);
  upload.width = buffer_read_u32(buffer);
  upload.height = buffer_read_u32(buffer);
  upload.pixels = read_text(buffer);
  return upload;
}

void write_text_command(message_buffer *frame, uint32_t opcode, const text_command &record) {
  append_words(frame, &opcode, 1);
  append_text(frame, record.text);
}

text_command read_text_command(message_buffer *buffer) { return text_command{read_text(buffer)}; }

void write_flag_command(message_buffer *frame, uint32_t opcode, const flag_command &record) {
  const uint32_t words[2] = {opcode, record.on};
  append_words(frame, words, 2);
}

flag_command read_flag_command(message_buffer *buffer) { return flag_command{buffer_read_u32(buffer)}; }
