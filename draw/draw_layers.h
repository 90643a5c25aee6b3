// The draw walk's layer order: which collection of a pass is drawn, in
// which order, by which kind's drawing method, as render/primitive_kinds.h
// orders them (the framework's walk is made from the same order).
// Engine-free; simulation thread.
#pragma once

#include "render/primitive_kinds.h"

struct draw_layer {
  const char *collection;  // the pass's reader (and instance variable)
  primitive_kind kind;
  bool debug;              // skipped in production builds
};

// A kind's collection and its static twin, drawn one after the other; the
// same for a mixed pair.
#define DRAW_KIND_LAYERS(ID)                                           \
  {PRIMITIVE_KIND_COLLECTIONS[PRIMITIVE_##ID], PRIMITIVE_##ID, false}, \
      {PRIMITIVE_KIND_STATIC_COLLECTIONS[PRIMITIVE_##ID], PRIMITIVE_##ID, false},
#define DRAW_MIXED_LAYERS(name, debug) \
  {#name, PRIMITIVE_BY_MARKER, debug}, {"static_" #name, PRIMITIVE_BY_MARKER, debug},

// Later layers are drawn over earlier ones; the framework's overlays last.
constexpr draw_layer DRAW_LAYERS[] = {PRIMITIVE_DRAW_LAYERS(DRAW_KIND_LAYERS, DRAW_MIXED_LAYERS)};
#undef DRAW_KIND_LAYERS
#undef DRAW_MIXED_LAYERS

constexpr int DRAW_LAYER_COUNT = static_cast<int>(sizeof(DRAW_LAYERS) / sizeof(DRAW_LAYERS[0]));

// Every kind is drawn in exactly two layers, its own collection and the
// static one.
constexpr bool every_kind_layered_twice() {
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    int layers = 0;
    for (const draw_layer &layer : DRAW_LAYERS) layers += layer.kind == kind ? 1 : 0;
    if (layers != 2) return false;
  }
  return true;
}
static_assert(every_kind_layered_twice(), "each kind in PRIMITIVE_DRAW_LAYERS once");
