// Message buffers and the buffer pool: byte records, the only way data
// crosses between the main, simulation and HTTP worker threads (the queues
// that carry them are in message_queue.h). The pool: any thread.
#pragma once
#include <SDL.h>
#include <cstdint>

struct message_buffer {
  uint8_t *data;
  uint64_t read_pos;
  uint64_t size;
  uint64_t capacity;
  int32_t failed;
  message_buffer *next;
};

// The pool (one, global, shared by every thread).
bool buffer_pool_init(void);
void buffer_pool_destroy(void);
message_buffer *buffer_acquire(void);
// Returns the buffer to the pool, which keeps a few for reuse and frees the rest.
void buffer_release(message_buffer *buffer);
int buffer_pool_free_count(void);
bool buffer_reserve(message_buffer *buffer, uint64_t n);

// Writers: true on success, false when nothing was written.
bool buffer_write_u64(message_buffer *buffer, uint64_t value);
bool buffer_write_u32(message_buffer *buffer, uint32_t value);
bool buffer_write_bytes(message_buffer *buffer, const void *bytes, uint32_t length);

// Readers: bounded by `size` alone; a read past it sets `failed`.
// Inline: the render interpreter asks before every record.
inline bool buffer_at_end(const message_buffer *buffer) {
  return !buffer || buffer->read_pos >= buffer->size || buffer->failed;
}
uint64_t buffer_read_u64(message_buffer *buffer);
uint32_t buffer_read_u32(message_buffer *buffer);
float buffer_read_f32(message_buffer *buffer);
const char *buffer_read_string(message_buffer *buffer, uint32_t *length_out);
// A raw record of n bytes copied into `out`: true, or false with `failed` set and
// `out` untouched when fewer than n bytes are left.
bool buffer_read_record(message_buffer *buffer, void *out, uint64_t n);

// The length word of the null string.
constexpr uint32_t NULL_STRING_LENGTH = 0xFFFFFFFFu;
