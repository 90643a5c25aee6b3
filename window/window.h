// The game's one window and the events it gathers. Made and closed on the
// main thread with the renderer (render/render_context.cpp), which pumps its
// events each frame (pump_window_events) onto the event queue; the
// simulation thread's event decoding (input/event_decoding.cpp) empties the
// queue and keeps keyboard_focus, which the main thread reads.
#pragma once
#include <SDL.h>
#include <cstdint>
#include "base/message_queue.h"

struct game_window {
  SDL_Window *sdl_window;
  uint32_t id;
  // The size it had when it was created, whatever happened since.
  int32_t created_width;
  int32_t created_height;
  // Main → simulation: one batch of raw events a frame (window/event_batch.h).
  message_queue *event_queue;
  // 1 while the window has the keyboard: written by the simulation thread,
  // read by the main thread, which idles without it.
  SDL_atomic_t keyboard_focus;
};

// Opens the window centred, fitted into the first display and titled from the
// game's metadata, with its event queue; NULL, with SDL's error text, when it
// cannot.
game_window *window_create(bool fullscreen, bool hidden, int32_t logical_width, int32_t logical_height);
void window_destroy(game_window *window);

// Moves and resizes the window to what the command line asked; -1 leaves the
// position, or the size, as it is.
void window_place(game_window *window, int32_t x, int32_t y, int32_t width, int32_t height);

// Window size for a logical size fitted into the display's bounds.
void fit_window_to_display(int32_t logical_width, int32_t logical_height, int32_t display_width,
                           int32_t display_height, int32_t *width_out, int32_t *height_out);

// The SDL event pump, main thread, once a frame: polls every pending event
// into one batch on the event queue. True when the window's size changed
// among them (the renderer's output size is then read again).
bool pump_window_events(game_window *window);
