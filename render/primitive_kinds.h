// The primitive kinds, each described once. Everything that goes by kind is
// made from this list: the kind enum, the kinds' opcodes (render_ops.h),
// the names the native draw paths capture, the per-kind readings of the
// native walk and marked arrays (draw/), the render interpreter's record
// per kind (render/), and the framework's kind lists and chain constants
// (lumen/CMakeLists.txt reads the rows and the layer order below into a
// generated Ruby file, so keep each on one line in this form, and checks
// there that every module a row names is defined by the framework).
// Engine-free; both threads.
#pragma once
#include <cstddef>

// F(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain)
//   ID            PRIMITIVE_<ID>, its opcode RENDER_OP_<ID>; the framework's chain constant <ID>_CHAIN
//   name          the marker :<name>, the mark method mark_as_<name>! and the render
//                 interpreter's draw_<name>_record
//   marker_owner  the module under Velk::Primitive that answers the marker
//   collection    the pass's collection of the kind, and static_<collection>
//   runtime_draw  Velk::Runtime::Draw's method for one primitive of the kind
//   ffi_draw      the FFI::Draw method that writes the record
//   record        the record's codec: <record>_command, read_<record>_command
//   reading       how the native walk reads the kind: <reading>_reading (draw/)
//   chain         the modules a fresh array of the kind is extended with
// clang-format off
#define PRIMITIVE_KINDS(F) \
  F(SOLID, solid, Solid, solids, draw_solid, draw_solid, rect, rect, (Rect, Point, Color, Solid, Common)) \
  F(SPRITE, sprite, Sprite, sprites, draw_sprite, draw_sprite_3, sprite, sprite, (Rect, Point, Sprite, Common)) \
  F(LABEL, label, Label, labels, draw_label, draw_label, label, label, (Point, Label, Common)) \
  F(LINE, line, Line, lines, draw_line, draw_line, rect, line, (Color, Line, Point, Common)) \
  F(BORDER, border, Border, borders, draw_border, draw_border, rect, rect, (Rect, Point, Color, Border, Common))

// The draw walk's layers, first drawn first: each KIND's collection and its
// static twin, or a MIXED pair (name, static_name) whose primitives go by
// their own markers; debug layers are skipped in production.
//   LAYER(KIND, ID) / LAYER(MIXED, name, debug)
#define PRIMITIVE_DRAW_LAYERS(KIND, MIXED) \
  KIND(SOLID) KIND(SPRITE) MIXED(primitives, false) KIND(LABEL) KIND(LINE) KIND(BORDER) MIXED(debug, true) MIXED(reserved, false)
// clang-format on

enum primitive_kind {
#define PRIMITIVE_KIND_ID(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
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

#define PRIMITIVE_KIND_NAME(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) #name,
#define PRIMITIVE_KIND_COLLECTION(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, \
                                  chain)                                                                        \
  #collection,
#define PRIMITIVE_KIND_STATIC_COLLECTION(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, \
                                         reading, chain)                                                      \
  "static_" #collection,

// The framework's name of each kind (its marker and mark method stem).
constexpr const char *PRIMITIVE_KIND_NAMES[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_NAME);
// The pass's collections of each kind.
constexpr const char *PRIMITIVE_KIND_COLLECTIONS[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_COLLECTION);
constexpr const char *PRIMITIVE_KIND_STATIC_COLLECTIONS[] = PRIMITIVE_KIND_COLUMN(PRIMITIVE_KIND_STATIC_COLLECTION);

#undef PRIMITIVE_KIND_NAME
#undef PRIMITIVE_KIND_COLLECTION
#undef PRIMITIVE_KIND_STATIC_COLLECTION

// A list indexed by kind holds one entry for each.
template <typename T, size_t N>
constexpr bool one_per_kind(const T (&)[N]) {
  return N == static_cast<size_t>(PRIMITIVE_KIND_COUNT);
}
static_assert(one_per_kind(PRIMITIVE_KIND_NAMES) && one_per_kind(PRIMITIVE_KIND_COLLECTIONS) &&
                  one_per_kind(PRIMITIVE_KIND_STATIC_COLLECTIONS),
              "one entry per kind");
