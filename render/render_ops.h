// Opcodes of the render-command stream the simulation thread writes and the
// main thread executes.
#pragma once
#include <cstdint>

enum render_op : uint32_t {
  RENDER_OP_NOP = 0,
  RENDER_OP_SOLID = 1,
  RENDER_OP_SPRITE = 2,
  RENDER_OP_LABEL = 3,
  RENDER_OP_LINE = 4,
  RENDER_OP_BORDER = 5,
  RENDER_OP_SCREENSHOT = 6,
  RENDER_OP_SET_GRID = 7,
  RENDER_OP_PASSES = 8,
  RENDER_OP_END_PASS = 9,
  RENDER_OP_UNLOAD_SPRITE = 10,
  RENDER_OP_TOGGLE_CURSOR = 11,
  RENDER_OP_TOGGLE_FULLSCREEN = 12,
  RENDER_OP_UPLOAD_PIXELS = 13,
  RENDER_OP_OPEN_URL = 14,
  RENDER_OP_SET_WINDOW_TITLE = 15,
};

enum label_alignment : uint32_t {
  LABEL_ALIGN_LEFT = 0,
  LABEL_ALIGN_CENTER = 1,
  LABEL_ALIGN_RIGHT = 2,
};
