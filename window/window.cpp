// Opens, places and closes the game's window. Main thread only.
#include "window/window.h"

#include "base/metadata.h"

// The display's width is fitted first, keeping the aspect; the result is then fitted to the
// display's height. For 1280x720 on 800x600: width 800, height 800 / 1.777 = 450, and 600 is not
// <= 450, so the answer is 800x450.
void fit_window_to_display(int32_t logical_width, int32_t logical_height, int32_t display_width,
                           int32_t display_height, int32_t *width_out, int32_t *height_out) {
  int32_t width = logical_width;
  int32_t height = logical_height;
  if (display_width <= logical_width) {
    width = display_width;
    height = (int32_t)((float)display_width / ((float)logical_width / (float)logical_height));
  }
  if (display_height <= height) {
    width = (int32_t)((float)display_height / ((float)height / (float)width));
    height = display_height;
  }
  *width_out = width;
  *height_out = height;
}

game_window *window_create(bool fullscreen, bool hidden, int32_t logical_width, int32_t logical_height) {
  // calloc leaves every field zero, so window_destroy can tear down a window that is only partly
  // built.
  game_window *window = (game_window *)SDL_calloc(1, sizeof(game_window));
  if (!window) {
    SDL_OutOfMemory();
    return NULL;
  }
  window->event_queue = queue_create();
  if (!window->event_queue) {
    window_destroy(window);
    return NULL;
  }

  int32_t width = logical_width;
  int32_t height = logical_height;
  SDL_Rect display;
  // When the first display's bounds cannot be read, the logical size is asked for unchanged.
  if (SDL_GetDisplayBounds(0, &display) == 0) {
    fit_window_to_display(logical_width, logical_height, display.w, display.h, &width, &height);
  }

  // The fitted size is passed in fullscreen too, where SDL uses the desktop's size instead.
  Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  window->sdl_window = SDL_CreateWindow(get_game_metadata()->gametitle, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window->sdl_window) {
    window_destroy(window);
    return NULL;
  }
  window->id = SDL_GetWindowID(window->sdl_window);
  // Reads back what SDL made, which can differ from the size asked for.
  SDL_GetWindowSize(window->sdl_window, &window->created_width, &window->created_height);
  // Starts with the keyboard assumed until the simulation thread's event decoding says otherwise.
  SDL_AtomicSet(&window->keyboard_focus, 1);
  return window;
}

void window_place(game_window *window, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Both coordinates must be given to move the window, and both dimensions to resize it.
  if (x != -1 && y != -1) SDL_SetWindowPosition(window->sdl_window, x, y);
  if (width != -1 && height != -1) SDL_SetWindowSize(window->sdl_window, width, height);
}

void window_destroy(game_window *window) {
  if (!window) return;
  if (window->sdl_window) SDL_DestroyWindow(window->sdl_window);
  queue_destroy(window->event_queue);
  SDL_free(window);
}
