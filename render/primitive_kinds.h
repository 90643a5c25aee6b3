// The primitive kinds, each described once. Everything that goes by kind is
// made from this list: the kind enum, the names the native draw paths
// capture (draw/), the opcode the walk writes and the render interpreter's
// test for a primitive record (render/), and the framework's chain constants
// (lumen/CMakeLists.txt reads the rows below into a generated Ruby file, so
// keep each row on one line in this form). Engine-free; both threads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/render_ops.h"

// F(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, chain)
//   ID            PRIMITIVE_<ID>; the framework's chain constant <ID>_CHAIN
//   name          the marker :<name> and the mark method mark_as_<name>!
//   marker_owner  the module under Velk::Primitive that answers the marker
//   collection    the pass's collection of the kind, and static_<collection>
//   opcode        the kind's render record
//   runtime_draw  Velk::Runtime::Draw's method for one primitive of the kind
//   ffi_draw      the FFI::Draw method that writes the record
//   record        the record's codec: <record>_command, read_<record>_command
//   chain         the modules a fresh array of the kind is extended with
// clang-format off
#define PRIMITIVE_KINDS(F) \
  F(SOLID, solid, Solid, solids, RENDER_OP_SOLID, draw_solid, draw_solid, rect, (Rect, Point, Color, Solid, Common)) \
  F(SPRITE, sprite, Sprite, sprites, RENDER_OP_SPRITE, draw_sprite, draw_sprite_3, sprite, (Rect, Point, Sprite, Common)) \
  F(LABEL, label, Label, labels, RENDER_OP_LABEL, draw_label, draw_label, label, (Point, Label, Common)) \
  F(LINE, line, Line, lines, RENDER_OP_LINE, draw_line, draw_line, rect, (Color, Line, Point, Common)) \
  F(BORDER, border, Border, borders, RENDER_OP_BORDER, draw_border, draw_border, rect, (Rect, Point, Color, Border, Common))
// clang-format on

enum primitive_kind {
#define PRIMITIVE_KIND_ID(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, chain) \
  PRIMITIVE_##ID,
  PRIMITIVE_KINDS(PRIMITIVE_KIND_ID)
#undef PRIMITIVE_KIND_ID
  PRIMITIVE_KIND_COUNT,
  // The mixed collections: each primitive's own marker decides.
  PRIMITIVE_BY_MARKER = PRIMITIVE_KIND_COUNT,
};

// One column of the list as an array indexed by kind; its count is checked
// against the kinds where it is made.
#define PRIMITIVE_KIND_COLUMN(column)                                                                          \
  {                                                                                                            \
    PRIMITIVE_KINDS(column)                                                                                    \
  }

#define PRIMITIVE_KIND_NAME(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, chain) #name,
#define PRIMITIVE_KIND_OPCODE(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, chain) opcode,
#define PRIMITIVE_KIND_COLLECTION(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, chain) \
  #collection,
#define PRIMITIVE_KIND_STATIC_COLLECTION(ID, name, marker_owner, collection, opcode, runtime_draw, ffi_draw, record, \
                                         chain)                                                                    \
  "static_" #collection,

// The framework's name of each kind (its marker and mark method stem).
constexpr const char *PRIMITIVE_KIND_NAMES[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_NAME);
// The record each kind's primitives are drawn by.
constexpr render_op PRIMITIVE_KIND_OPCODES[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_OPCODE);
// The pass's collections of each kind.
constexpr const char *PRIMITIVE_KIND_COLLECTIONS[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_COLLECTION);
constexpr const char *PRIMITIVE_KIND_STATIC_COLLECTIONS[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_STATIC_COLLECTION);

#undef PRIMITIVE_KIND_NAME
#undef PRIMITIVE_KIND_OPCODE
#undef PRIMITIVE_KIND_COLLECTION
#undef PRIMITIVE_KIND_STATIC_COLLECTION

// A list indexed by kind holds one entry for each.
template <typename T, size_t N>
constexpr bool one_per_kind(const T (&)[N]) {
  return N == static_cast<size_t>(PRIMITIVE_KIND_COUNT);
}
static_assert(one_per_kind(PRIMITIVE_KIND_NAMES) && one_per_kind(PRIMITIVE_KIND_OPCODES) &&
                  one_per_kind(PRIMITIVE_KIND_COLLECTIONS) && one_per_kind(PRIMITIVE_KIND_STATIC_COLLECTIONS),
              "one entry per kind");

// The kind whose record an opcode opens; -1 for any other opcode.
constexpr int primitive_kind_of_op(uint32_t op) {
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    if (PRIMITIVE_KIND_OPCODES[kind] == op) return kind;
  }
  return -1;
}

constexpr bool render_op_is_primitive(uint32_t op) { return primitive_kind_of_op(op) >= 0; }

// Two kinds never share a record's opcode.
constexpr bool kind_opcodes_distinct() {
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    if (primitive_kind_of_op(PRIMITIVE_KIND_OPCODES[kind]) != kind) return false;
  }
  return true;
}
static_assert(kind_opcodes_distinct(), "each kind has an opcode of its own");
