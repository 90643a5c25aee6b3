// The host's one record: the interpreter, the runtime object, the FFI class
// slots, window geometry, the folders, the render context, the window and the
// frame the tick draws into. Everything reaches it through ffi_host_state()
// (base/ffi_class.h). Written on the main thread during start-up, then by the
// simulation thread only (the render context and window pointers: set by
// lumen_boot and cleared by lumen_shutdown, on the main thread).
#pragma once
#include <mruby.h>
#include <cstdint>
#include "base/message_buffer.h"

struct render_context;
struct game_window;

struct host_state {
  mrb_state *mrb;
  mrb_value runtime_object;
  RClass *ffi_module;
  RClass *file_class;
  RClass *misc_class;
  RClass *mrb_class;
  RClass *draw_class;
  RClass *compiler_class;
  int32_t window_width;
  int32_t window_height;
  int32_t window_x;
  int32_t window_y;
  int32_t logical_width;
  int32_t logical_height;
  mrb_value argv_string;
  mrb_value argv0;
  char *game_dir;
  char *base_dir;
  // The window, renderer and fonts (render/render_context.h); NULL before
  // start-up made it and after shutdown.
  render_context *render;
  // The render context's window (window/window.h): its id, keyboard focus
  // and event queue; NULL when render is.
  game_window *window;
  // The frame the tick in progress draws into; NULL outside a tick.
  message_buffer *frame;
};
