// Executes one frame buffer of render commands on the main thread.
#pragma once
#include "base/message_buffer.h"

struct render_context;

// How a frame is executed.
enum render_mode {
  // The newest frame: everything.
  RENDER_MODE_FULL,
  // A frame overtaken by a newer one: only what outlasts it (uploads,
  // unloads, grid, cursor, fullscreen, URLs, screenshots, the contents of
  // persistent render targets).
  RENDER_MODE_SKIP,
  // The kept frame again: drawing only, no side effects.
  RENDER_MODE_REPLAY,
};

// Runs the buffer from its read position.
void execute_render_buffer(render_context *rc, message_buffer *buffer, render_mode mode);
