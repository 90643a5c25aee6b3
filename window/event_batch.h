// The event batch's codec: one main-thread frame's window events, the only
// place the batch's layout is written down. The main thread writes, polling
// straight into the buffer; the simulation thread's event decoding reads.
// The codec itself holds no state.
//
// Layout: a u64 count, then that many SDL_Event records as SDL_PollEvent
// stores them (EVENT_RECORD_SIZE bytes each), in the order polled.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "base/message_buffer.h"

constexpr uint64_t EVENT_RECORD_SIZE = sizeof(SDL_Event);

// Writing, with the events polled in place:
//   if (begin_event_batch(batch))
//     while (SDL_PollEvent(next_event_slot(batch)) && keep_event_slot(batch)) {}
//   end_event_batch(batch);
// After begin and after each keep there is room for one event at the slot
// (take it again after each keep: the buffer may have moved). Both give false
// when the buffer cannot grow, and the buffer is then failed.
bool begin_event_batch(message_buffer *batch);
SDL_Event *next_event_slot(message_buffer *batch);
bool keep_event_slot(message_buffer *batch);
// Stores the count in its place; answers the number of events kept.
uint64_t end_event_batch(message_buffer *batch);

// Reading. The count; a batch too short for it gives 0 and fails the buffer.
uint64_t read_event_batch_count(message_buffer *batch);
// Copies the next event out; false, with the buffer failed, when no whole
// event is left.
bool read_batch_event(message_buffer *batch, SDL_Event *event);
