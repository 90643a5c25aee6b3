// The draw walk's layer order: which collection of a pass is drawn, in
// which order, by which kind's drawing method. The kinds and their
// collections are render/primitive_kinds.h's. Engine-free; simulation
// thread.
#pragma once

#include "render/primitive_kinds.h"

struct draw_layer {
  const char *collection;  // the pass's reader (and instance variable)
  primitive_kind kind;
  bool debug;              // skipped in production builds
};

// A kind's collection and its static twin, drawn one after the other.
#define DRAW_KIND_LAYERS(ID)                                   \
  {PRIMITIVE_KIND_COLLECTIONS[PRIMITIVE_##ID], PRIMITIVE_##ID, false}, \
      {PRIMITIVE_KIND_STATIC_COLLECTIONS[PRIMITIVE_##ID], PRIMITIVE_##ID, false}

// Later layers are drawn over earlier ones; the framework's overlays last.
constexpr draw_layer DRAW_LAYERS[] = {
    DRAW_KIND_LAYERS(SOLID),
    DRAW_KIND_LAYERS(SPRITE),
    {"primitives", PRIMITIVE_BY_MARKER, false},
    {"static_primitives", PRIMITIVE_BY_MARKER, false},
    DRAW_KIND_LAYERS(LABEL),
    DRAW_KIND_LAYERS(LINE),
    DRAW_KIND_LAYERS(BORDER),
    {"debug", PRIMITIVE_BY_MARKER, true},
    {"static_debug", PRIMITIVE_BY_MARKER, true},
    {"reserved", PRIMITIVE_BY_MARKER, false},
    {"static_reserved", PRIMITIVE_BY_MARKER, false},
};
#undef DRAW_KIND_LAYERS

constexpr int DRAW_LAYER_COUNT = static_cast<int>(sizeof(DRAW_LAYERS) / sizeof(DRAW_LAYERS[0]));

// Every kind is drawn in exactly two layers, its own collection and the
// static one, besides the six mixed ones.
constexpr bool every_kind_layered_twice() {
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    int layers = 0;
    for (const draw_layer &layer : DRAW_LAYERS) layers += layer.kind == kind ? 1 : 0;
    if (layers != 2) return false;
  }
  return true;
}
static_assert(every_kind_layered_twice() && DRAW_LAYER_COUNT == 2 * PRIMITIVE_KIND_COUNT + 6,
              "each kind in DRAW_LAYERS once, with its static twin");
