// Opcodes of the render-command stream the simulation thread writes and the
// main thread executes. The primitive kinds' opcodes come first, one per
// kind of render/primitive_kinds.h, in its order.
#pragma once
#include <cstdint>

#include "render/primitive_kinds.h"

enum render_op : uint32_t {
  RENDER_OP_NOP = 0,
#define RENDER_OP_OF_KIND(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  RENDER_OP_##ID,
  PRIMITIVE_KINDS(RENDER_OP_OF_KIND)
#undef RENDER_OP_OF_KIND
  RENDER_OP_SCREENSHOT,
  RENDER_OP_SET_GRID,
  RENDER_OP_PASSES,
  RENDER_OP_END_PASS,
  RENDER_OP_UNLOAD_SPRITE,
  RENDER_OP_TOGGLE_CURSOR,
  RENDER_OP_TOGGLE_FULLSCREEN,
  RENDER_OP_UPLOAD_PIXELS,
  RENDER_OP_OPEN_URL,
  RENDER_OP_SET_WINDOW_TITLE,
};

// The record a primitive of the kind is drawn by.
constexpr render_op primitive_kind_opcode(int kind) { return static_cast<render_op>(RENDER_OP_NOP + 1 + kind); }

// The kind whose record an opcode opens; -1 for any other opcode.
constexpr int primitive_kind_of_op(uint32_t op) {
  return op > RENDER_OP_NOP && op <= RENDER_OP_NOP + PRIMITIVE_KIND_COUNT ? static_cast<int>(op) - 1 : -1;
}

constexpr bool render_op_is_primitive(uint32_t op) { return primitive_kind_of_op(op) >= 0; }

enum label_alignment : uint32_t {
  LABEL_ALIGN_LEFT = 0,
  LABEL_ALIGN_CENTER = 1,
  LABEL_ALIGN_RIGHT = 2,
};
