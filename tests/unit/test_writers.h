// Writers only the tests need, made of the code's own pieces: a float
// field, a whole event batch from events in hand, a PNG file in one call.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "window/event_batch.h"
#include "base/message_buffer.h"
#include "render/png_writer.h"

inline bool buffer_write_f32(message_buffer *buffer, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return buffer_write_u32(buffer, bits);
}

// True when every event was written.
inline bool write_event_batch(message_buffer *batch, const SDL_Event *events, uint64_t count) {
  if (!begin_event_batch(batch)) return false;
  bool written = true;
  for (uint64_t i = 0; i < count && written; i++) {
    std::memcpy(next_event_slot(batch), &events[i], EVENT_RECORD_SIZE);
    written = keep_event_slot(batch);
  }
  end_event_batch(batch);
  return written;
}

// A complete PNG file of the width x height RGBA pixels (free with free), or
// NULL; refuses an empty image.
inline uint8_t *encode_png(const uint8_t *pixels, int width, int height, size_t *length_out) {
  if (length_out) *length_out = 0;
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  png_writer *writer = png_writer_open(width, height);
  if (!writer) return nullptr;
  size_t row_bytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; y++) png_writer_add_row(writer, pixels + row_bytes * static_cast<size_t>(y));
  return png_writer_finish(writer, length_out);
}
