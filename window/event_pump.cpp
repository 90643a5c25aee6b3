// The SDL event pump: each main-thread frame's events go to the simulation
// thread as one batch. Main thread only.
#include "base/message_buffer.h"
#include "window/event_batch.h"
#include "window/window.h"

bool pump_window_events(game_window *window) {
  bool size_changed = false;
  message_buffer *batch = buffer_acquire();
  if (!batch) return false;  // SDL keeps the events until the next frame
  if (!begin_event_batch(batch)) {
    buffer_release(batch);
    return false;
  }
  for (SDL_Event *event = next_event_slot(batch); SDL_PollEvent(event); event = next_event_slot(batch)) {
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == window->id &&
        event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      size_changed = true;
    }
    if (!keep_event_slot(batch)) break;
  }
  uint64_t count = end_event_batch(batch);
  if (batch->failed || count == 0) {
    buffer_release(batch);
    return size_changed;
  }
  queue_push(window->event_queue, batch);
  return size_changed;
}
