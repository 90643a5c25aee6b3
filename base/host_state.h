// The host's one global record and the globals start-up sets. Written on the
// main thread during start-up, then by the simulation thread only.
#pragma once
#include <mruby.h>
#include <cstdint>
#include "base/message_buffer.h"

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
};

extern host_state g_host;
// The directory screenshots are written into (the game directory).
extern const char *screenshot_dir;
// The frame the tick in progress draws into; NULL outside a tick.
extern message_buffer *current_frame_buffer;
