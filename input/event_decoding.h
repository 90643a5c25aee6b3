// Decodes the main thread's SDL event batches into the runtime's input
// callbacks; reports controller key states and sticks. Simulation thread.
#pragma once
#include <cstdint>
#include "base/message_buffer.h"

// Decodes one event batch into the runtime's callbacks.
void decode_event_batch(message_buffer *batch);

// Decodes every batch the main thread has queued since the last tick.
void decode_window_events(void);

// Reports a player's controller keys (down, held, up) and moves each key on
// to its next state.
void report_controller_keys(int player, uint32_t *keys);

// Reports both players' analog sticks.
void report_sticks(void);
