// The renderer's one record: the window (window/window.h, with the event
// queue), renderer, the frame queue, texture and font caches and what
// survives from frame to frame. Main thread, except the queues, the window's
// keyboard_focus and render_fps.
#pragma once
#include <SDL.h>
#include <cstdint>
#include "base/fps_meter.h"
#include "base/message_queue.h"
#include "window/window.h"

struct font;
struct texture_cache_entry;
struct font_cache_entry;
struct quad_batch;

struct render_context {
  message_queue *frame_queue;
  message_buffer *kept_frame;
  game_window *window;
  SDL_Renderer *renderer;
  SDL_Texture *placeholder_texture;
  SDL_Texture *canvas_texture;
  // Quads gathered for one geometry call; NULL where every record is drawn
  // by itself (the software renderer).
  quad_batch *batch;
  texture_cache_entry **texture_cache;
  // The entry last asked for: a frame's sprites mostly share their image.
  texture_cache_entry *texture_cache_last;
  font *default_font;
  font_cache_entry **font_cache;
  int32_t output_width;
  int32_t output_height;
  int32_t logical_width;
  int32_t logical_height;
  int32_t screen_not_cleared;
  uint8_t clear_r;
  uint8_t clear_g;
  uint8_t clear_b;
  int32_t grid_origin_x;
  int32_t grid_origin_y;
  // The y origin the last grid command gave the screen; render-target
  // passes change grid_origin_y, and the screen gets this one back.
  int32_t grid_screen_origin_y;
  int32_t grid_y_direction;
  int32_t grid_set;
  fps_meter render_fps_meter;
  SDL_atomic_t render_fps;
  // Guards font_cache and every font's glyph buckets: labels are drawn on
  // the main thread while the simulation thread measures text.
  SDL_mutex *font_lock;
  // The folder screenshots are written into (the game folder); set after
  // creation.
  const char *screenshot_dir;
};


render_context *render_context_create(bool fullscreen, bool hidden, int32_t logical_width,
                                      int32_t logical_height, int32_t window_width,
                                      int32_t window_height, int32_t window_x, int32_t window_y);
void render_context_destroy(render_context *rc);

// Pixels of the 256 x 256 placeholder image (bytes R, G, B, A).
void fill_placeholder_pixels(uint8_t *pixels);
