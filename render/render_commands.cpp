// The render-command codec, made from each record's field list: the
// opcode, the texts, then the words appended as one block. Simulation
// thread writes, main thread reads.
#include "render/render_commands.h"

#include <SDL.h>

#include <cstring>
#include <type_traits>

namespace {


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

namespace {

inline void put_word(uint32_t *&out, float value) { std::memcpy(out++, &value, 4); }
inline void put_word(uint32_t *&out, uint32_t value) { *out++ = value; }
inline void put_word(uint32_t *&out, int32_t value) { *out++ = (uint32_t)value; }
inline void put_word(uint32_t *&, const record_text &) {}
inline void put_text(message_buffer *frame, const record_text &text) { append_text(frame, text); }
template <typename T>
inline void put_text(message_buffer *, const T &) {}

inline void get_word(const uint32_t *&in, float &value) { value = float_of(*in++); }
inline void get_word(const uint32_t *&in, uint32_t &value) { value = *in++; }
inline void get_word(const uint32_t *&in, int32_t &value) { value = (int32_t)*in++; }
inline void get_word(const uint32_t *&, record_text &) {}
inline void get_text(message_buffer *buffer, record_text &text) { text = read_text(buffer); }
template <typename T>
inline void get_text(message_buffer *, T &) {}

// Per record, from its list: each field visited in the list's order, and
// the count of its words and texts.
#define RECORD_VISIT(type, name, ...) visit(record.name);
#define RECORD_WORD(type, name, ...) +(std::is_same<type, record_text>::value ? 0 : 1)
#define RECORD_TEXT(type, name, ...) +(std::is_same<type, record_text>::value ? 1 : 0)
#define RECORD_LAYOUT(record_type, FIELDS)                                          \
  template <typename Record, typename Visit>                                        \
  inline void visit_fields(Record &record, Visit &&visit, const record_type *) {    \
    FIELDS(RECORD_VISIT)                                                            \
  }                                                                                 \
  constexpr int word_count(const record_type *) { return 0 FIELDS(RECORD_WORD); }   \
  constexpr int text_count(const record_type *) { return 0 FIELDS(RECORD_TEXT); }
RECORD_LAYOUT(rect_command, RECT_RECORD_FIELDS)
RECORD_LAYOUT(sprite_command, SPRITE_RECORD_FIELDS)
RECORD_LAYOUT(label_command, LABEL_RECORD_FIELDS)
RECORD_LAYOUT(screenshot_command, SCREENSHOT_RECORD_FIELDS)
RECORD_LAYOUT(grid_command, GRID_RECORD_FIELDS)
RECORD_LAYOUT(passes_command, PASSES_RECORD_FIELDS)
RECORD_LAYOUT(pass_header, PASS_HEADER_FIELDS)
RECORD_LAYOUT(upload_command, UPLOAD_RECORD_FIELDS)
RECORD_LAYOUT(text_command, TEXT_RECORD_FIELDS)
RECORD_LAYOUT(flag_command, FLAG_RECORD_FIELDS)
#undef RECORD_LAYOUT
#undef RECORD_VISIT
#undef RECORD_WORD
#undef RECORD_TEXT

constexpr const uint32_t *NO_OPCODE = NULL;

// The opcode (NULL: none), the texts, then the words as one block; without
// texts the opcode goes in the same block.
template <typename Record>
inline void write_record(message_buffer *frame, const uint32_t *opcode, const Record &record) {
  constexpr const Record *layout = nullptr;
  constexpr int words = word_count(layout);
  uint32_t block[1 + words];
  uint32_t *out = block;
  if (opcode) *out++ = *opcode;
  if (text_count(layout) > 0) {
    if (opcode) append_words(frame, block, 1);
    out = block;
    visit_fields(record, [frame](const auto &field) { put_text(frame, field); }, layout);
  }
  visit_fields(record, [&out](const auto &field) { put_word(out, field); }, layout);
  append_words(frame, block, (int)(out - block));
}

template <typename Record>
inline Record read_record(message_buffer *buffer) {
  constexpr const Record *layout = nullptr;
  constexpr int words = word_count(layout);
  Record record;
  if (text_count(layout) > 0) visit_fields(record, [buffer](auto &field) { get_text(buffer, field); }, layout);
  uint32_t block[words > 0 ? words : 1];
  read_words(buffer, block, words);
  const uint32_t *in = block;
  visit_fields(record, [&in](auto &field) { get_word(in, field); }, layout);
  return record;
}

}  // namespace

void write_rect_command(message_buffer *frame, uint32_t opcode, const rect_command &record) {
  write_record(frame, &opcode, record);
}
rect_command read_rect_command(message_buffer *buffer) { return read_record<rect_command>(buffer); }

void write_sprite_command(message_buffer *frame, const sprite_command &record) {
  const uint32_t opcode = RENDER_OP_SPRITE;
  write_record(frame, &opcode, record);
}
sprite_command read_sprite_command(message_buffer *buffer) { return read_record<sprite_command>(buffer); }

void write_label_command(message_buffer *frame, const label_command &record) {
  const uint32_t opcode = RENDER_OP_LABEL;
  write_record(frame, &opcode, record);
}
label_command read_label_command(message_buffer *buffer) { return read_record<label_command>(buffer); }

void write_screenshot_command(message_buffer *frame, const screenshot_command &record) {
  const uint32_t opcode = RENDER_OP_SCREENSHOT;
  write_record(frame, &opcode, record);
}
screenshot_command read_screenshot_command(message_buffer *buffer) {
  return read_record<screenshot_command>(buffer);
}

void write_grid_command(message_buffer *frame, const grid_command &record) {
  const uint32_t opcode = RENDER_OP_SET_GRID;
  write_record(frame, &opcode, record);
}
grid_command read_grid_command(message_buffer *buffer) { return read_record<grid_command>(buffer); }

void write_passes_command(message_buffer *frame, const passes_command &record) {
  const uint32_t opcode = RENDER_OP_PASSES;
  write_record(frame, &opcode, record);
}
passes_command read_passes_command(message_buffer *buffer) { return read_record<passes_command>(buffer); }

void write_pass_header(message_buffer *frame, const pass_header &record) { write_record(frame, NO_OPCODE, record); }
pass_header read_pass_header(message_buffer *buffer) { return read_record<pass_header>(buffer); }

void write_end_pass(message_buffer *frame) {
  const uint32_t opcode = RENDER_OP_END_PASS;
  append_words(frame, &opcode, 1);
}

void write_upload_command(message_buffer *frame, const upload_command &record) {
  const uint32_t opcode = RENDER_OP_UPLOAD_PIXELS;
  write_record(frame, &opcode, record);
}
upload_command read_upload_command(message_buffer *buffer) { return read_record<upload_command>(buffer); }

void write_text_command(message_buffer *frame, uint32_t opcode, const text_command &record) {
  write_record(frame, &opcode, record);
}
text_command read_text_command(message_buffer *buffer) { return read_record<text_command>(buffer); }

void write_flag_command(message_buffer *frame, uint32_t opcode, const flag_command &record) {
  write_record(frame, &opcode, record);
}
flag_command read_flag_command(message_buffer *buffer) { return read_record<flag_command>(buffer); }
