// The buffer pool and the typed writers and readers of message buffers.
// Any thread: the pool is locked; a buffer itself belongs to one party at a time.
#include "base/message_buffer.h"

#include <cstring>

namespace {

constexpr uint64_t INITIAL_CAPACITY = 1024;

// Free buffers the pool keeps for reuse. A main thread that stalls lets frames pile up in the queue, each
// a buffer grown to a whole frame; kept for ever, every stall would raise the memory held for good.
constexpr int POOL_KEEPS_FREE = 16;

struct buffer_pool {
  message_buffer *free_list;
  int free_count;
  SDL_mutex *mutex;
};

buffer_pool pool;

message_buffer *pool_head(void) {
  return static_cast<message_buffer *>(SDL_AtomicGetPtr(reinterpret_cast<void **>(&pool.free_list)));
}

void pool_set_head(message_buffer *buffer) {
  SDL_AtomicSetPtr(reinterpret_cast<void **>(&pool.free_list), buffer);
}

uint64_t align4(uint64_t offset) {
  return (offset + 3) & ~static_cast<uint64_t>(3);
}

// Grows `data` so that n more bytes fit after `size`. A failure marks the
// buffer failed and leaves storage untouched.
bool ensure_room(message_buffer *buffer, uint64_t n) {
  if (!buffer || buffer->failed) return false;
  if (n > UINT64_MAX - buffer->size) {
    buffer->failed = 1;
    return false;
  }
  uint64_t need = buffer->size + n;
  uint64_t capacity = buffer->capacity ? buffer->capacity : INITIAL_CAPACITY;
  while (capacity < need) {
    if (capacity > UINT64_MAX / 2) {
      buffer->failed = 1;
      return false;
    }
    capacity *= 2;
  }
  if (capacity != buffer->capacity || !buffer->data) {
    if (capacity > SIZE_MAX) {
      buffer->failed = 1;
      return false;
    }
    void *grown = SDL_realloc(buffer->data, static_cast<size_t>(capacity));
    if (!grown) {
      buffer->failed = 1;
      return false;
    }
    buffer->data = static_cast<uint8_t *>(grown);
    buffer->capacity = capacity;
  }
  return true;
}

bool write_raw(message_buffer *buffer, const void *bytes, uint64_t n) {
  if (!ensure_room(buffer, n)) return false;
  std::memcpy(buffer->data + buffer->size, bytes, static_cast<size_t>(n));
  buffer->size += n;
  return true;
}

// Bytes left to read, 0 when the position already lies past the end.
uint64_t remaining(const message_buffer *buffer) {
  return buffer->read_pos < buffer->size ? buffer->size - buffer->read_pos : 0;
}

// Inline: with the size known at the call, the copy of a length or word is
// a plain load, not a library call (a frame reads tens of thousands).
inline bool read_raw(message_buffer *buffer, void *out, uint64_t n) {
  if (!buffer) return false;
  if (remaining(buffer) < n) {
    buffer->failed = 1;
    return false;
  }
  std::memcpy(out, buffer->data + buffer->read_pos, static_cast<size_t>(n));
  buffer->read_pos += n;
  return true;
}

}  // namespace

bool buffer_pool_init(void) {
  pool_set_head(NULL);
  pool.free_count = 0;
  pool.mutex = SDL_CreateMutex();
  return pool.mutex != NULL;
}

void buffer_pool_destroy(void) {
  message_buffer *buffer = pool_head();
  while (buffer) {
    message_buffer *next = buffer->next;
    SDL_free(buffer->data);
    SDL_free(buffer);
    buffer = next;
  }
  pool_set_head(NULL);
  pool.free_count = 0;
  if (pool.mutex) SDL_DestroyMutex(pool.mutex);
  pool.mutex = NULL;
}

message_buffer *buffer_acquire(void) {
  SDL_LockMutex(pool.mutex);
  message_buffer *buffer = pool_head();
  if (buffer) {
    pool_set_head(buffer->next);
    pool.free_count--;
  }
  SDL_UnlockMutex(pool.mutex);
  if (buffer) {
    buffer->next = NULL;
    return buffer;
  }

  buffer = static_cast<message_buffer *>(SDL_calloc(1, sizeof(message_buffer)));
  if (!buffer) return NULL;
  buffer->data = static_cast<uint8_t *>(SDL_malloc(INITIAL_CAPACITY));
  if (!buffer->data) {
    SDL_free(buffer);
    return NULL;
  }
  buffer->capacity = INITIAL_CAPACITY;
  return buffer;
}

void buffer_release(message_buffer *buffer) {
  if (!buffer) return;
  buffer->failed = 0;
  buffer->read_pos = 0;
  buffer->size = 0;
  SDL_LockMutex(pool.mutex);
  bool kept = pool.free_count < POOL_KEEPS_FREE;
  if (kept) {
    buffer->next = pool_head();
    pool_set_head(buffer);
    pool.free_count++;
  }
  SDL_UnlockMutex(pool.mutex);
  if (!kept) {
    SDL_free(buffer->data);
    SDL_free(buffer);
  }
}

int buffer_pool_free_count(void) {
  SDL_LockMutex(pool.mutex);
  int count = pool.free_count;
  SDL_UnlockMutex(pool.mutex);
  return count;
}

bool buffer_reserve(message_buffer *buffer, uint64_t n) {
  return ensure_room(buffer, n);
}

bool buffer_write_u64(message_buffer *buffer, uint64_t value) {
  return write_raw(buffer, &value, sizeof value);
}

bool buffer_write_u32(message_buffer *buffer, uint32_t value) {
  return write_raw(buffer, &value, sizeof value);
}

bool buffer_write_bytes(message_buffer *buffer, const void *bytes, uint32_t length) {
  if (!bytes) return buffer_write_u32(buffer, NULL_STRING_LENGTH);
  if (!buffer || buffer->failed) return false;
  // The null string's length word cannot also be a length.
  if (length == NULL_STRING_LENGTH) {
    buffer->failed = 1;
    return false;
  }
  uint64_t end = align4(buffer->size + 4 + static_cast<uint64_t>(length) + 1);
  if (!ensure_room(buffer, end - buffer->size)) return false;
  uint8_t *out = buffer->data + buffer->size;
  std::memcpy(out, &length, 4);
  std::memcpy(out + 4, bytes, length);
  // The NUL and the padding are zeroed so equal messages give equal bytes.
  std::memset(out + 4 + length, 0, static_cast<size_t>(end - buffer->size - 4 - length));
  buffer->size = end;
  return true;
}

uint64_t buffer_read_u64(message_buffer *buffer) {
  uint64_t value = 0;
  return read_raw(buffer, &value, sizeof value) ? value : 0;
}

uint32_t buffer_read_u32(message_buffer *buffer) {
  uint32_t value = 0;
  return read_raw(buffer, &value, sizeof value) ? value : 0;
}

float buffer_read_f32(message_buffer *buffer) {
  float value = 0.0f;
  return read_raw(buffer, &value, sizeof value) ? value : 0.0f;
}

const char *buffer_read_string(message_buffer *buffer, uint32_t *length_out) {
  if (length_out) *length_out = 0;
  if (!buffer) return "";
  uint32_t length = 0;
  if (!read_raw(buffer, &length, sizeof length)) return "";
  if (length == NULL_STRING_LENGTH) return NULL;
  if (remaining(buffer) < static_cast<uint64_t>(length) + 1) {
    buffer->failed = 1;
    return "";
  }
  const char *text = reinterpret_cast<const char *>(buffer->data + buffer->read_pos);
  // Readers use the text as a C string: its terminator must be where the
  // length says, or the buffer is damaged.
  if (text[length] != '\0') {
    buffer->failed = 1;
    return "";
  }
  buffer->read_pos = align4(buffer->read_pos + length + 1);
  if (length_out) *length_out = length;
  return text;
}

bool buffer_read_record(message_buffer *buffer, void *out, uint64_t n) {
  return read_raw(buffer, out, n);
}
