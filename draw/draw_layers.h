// The draw walk's layer order: which collection of a pass is drawn, in
// which order, by which kind's drawing method. Engine-free; simulation
// thread.
#pragma once

enum primitive_kind {
  PRIMITIVE_SOLID,
  PRIMITIVE_SPRITE,
  PRIMITIVE_LABEL,
  PRIMITIVE_LINE,
  PRIMITIVE_BORDER,
  PRIMITIVE_KIND_COUNT,
  // The mixed collections: each primitive's own marker decides.
  PRIMITIVE_BY_MARKER = PRIMITIVE_KIND_COUNT,
};

struct draw_layer {
  const char *collection;  // the pass's reader (and instance variable)
  primitive_kind kind;
  bool debug;              // skipped in production builds
};

constexpr int DRAW_LAYER_COUNT = 16;

// Later layers are drawn over earlier ones; the framework's overlays last.
constexpr draw_layer DRAW_LAYERS[DRAW_LAYER_COUNT] = {
    {"solids", PRIMITIVE_SOLID, false},          {"static_solids", PRIMITIVE_SOLID, false},
    {"sprites", PRIMITIVE_SPRITE, false},        {"static_sprites", PRIMITIVE_SPRITE, false},
    {"primitives", PRIMITIVE_BY_MARKER, false},  {"static_primitives", PRIMITIVE_BY_MARKER, false},
    {"labels", PRIMITIVE_LABEL, false},          {"static_labels", PRIMITIVE_LABEL, false},
    {"lines", PRIMITIVE_LINE, false},            {"static_lines", PRIMITIVE_LINE, false},
    {"borders", PRIMITIVE_BORDER, false},        {"static_borders", PRIMITIVE_BORDER, false},
    {"debug", PRIMITIVE_BY_MARKER, true},        {"static_debug", PRIMITIVE_BY_MARKER, true},
    {"reserved", PRIMITIVE_BY_MARKER, false},    {"static_reserved", PRIMITIVE_BY_MARKER, false},
};

// The framework's name of each kind (its marker and mark method stem).
constexpr const char *PRIMITIVE_KIND_NAMES[PRIMITIVE_KIND_COUNT] = {"solid", "sprite", "label", "line", "border"};
