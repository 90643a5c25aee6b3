// The event-batch codec: a u64 count, then the raw SDL events. Main thread
// writes, simulation thread reads.
#include "window/event_batch.h"

// Batches hold raw SDL_Event copies, so the record size is fixed at compile time.
static_assert(sizeof(SDL_Event) == 56, "an event record is SDL 2's 56-byte SDL_Event");

namespace {

constexpr uint64_t COUNT_SIZE = sizeof(uint64_t);

}  // namespace

// Writes a zero count for end_event_batch to overwrite, and reserves room so the first slot can be
// polled into at once.
bool begin_event_batch(message_buffer *batch) {
  return buffer_write_u64(batch, 0) && buffer_reserve(batch, EVENT_RECORD_SIZE);
}

SDL_Event *next_event_slot(message_buffer *batch) {
  return reinterpret_cast<SDL_Event *>(batch->data + batch->size);
}

// The polled event already sits in reserved space. Reserving the next slot may move data, so
// callers take the slot again.
bool keep_event_slot(message_buffer *batch) {
  batch->size += EVENT_RECORD_SIZE;
  return buffer_reserve(batch, EVENT_RECORD_SIZE);
}

uint64_t end_event_batch(message_buffer *batch) {
  if (!batch || batch->size < COUNT_SIZE) return 0;
  // The reserved but unkept slot is not in size: after three kept events, size is 8 + 168 = 176
  // and (176 - 8) / 56 = 3.
  uint64_t count = (batch->size - COUNT_SIZE) / EVENT_RECORD_SIZE;
  SDL_memcpy(batch->data, &count, sizeof(count));
  return count;
}

uint64_t read_event_batch_count(message_buffer *batch) { return buffer_read_u64(batch); }

bool read_batch_event(message_buffer *batch, SDL_Event *event) {
  return buffer_read_record(batch, event, EVENT_RECORD_SIZE);
}
