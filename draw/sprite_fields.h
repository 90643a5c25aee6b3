// The sprite's fields, written down once, in the framework's order: the
// places of a sprite Array (Velk::Primitive::Sprite::FIELDS, checked against
// this list by sprite_fields_test), draw_sprite_3's arguments and the first
// keys the native readers know. Each field carries the value a missing one
// draws as. The render record keeps its own wire order (render_commands.h)
// and is filled by name from this list. Engine-free; simulation thread.
#pragma once

// The fields that are no number: the path is text, the flips are truths.
struct sprite_text_field {};
struct sprite_flag_field {};

// F(ID, name, fallback)
#define SPRITE_FIELDS(F)                                \
  F(X, x, 0.0f)                                         \
  F(Y, y, 0.0f)                                         \
  F(W, w, 0.0f)                                         \
  F(H, h, 0.0f)                                         \
  F(PATH, path, sprite_text_field{})                    \
  F(ANGLE, angle, 0.0f)                                 \
  F(A, a, 255)                                          \
  F(R, r, 255)                                          \
  F(G, g, 255)                                          \
  F(B, b, 255)                                          \
  F(TILE_X, tile_x, 0.0f)                               \
  F(TILE_Y, tile_y, 0.0f)                               \
  F(TILE_W, tile_w, -1.0f)                              \
  F(TILE_H, tile_h, -1.0f)                              \
  F(FLIP_H, flip_horizontally, sprite_flag_field{})     \
  F(FLIP_V, flip_vertically, sprite_flag_field{})       \
  F(ANCHOR_X, angle_anchor_x, 0.5f)                     \
  F(ANCHOR_Y, angle_anchor_y, 0.5f)                     \
  F(SOURCE_X, source_x, 0.0f)                           \
  F(SOURCE_Y, source_y, 0.0f)                           \
  F(SOURCE_W, source_w, -1.0f)                          \
  F(SOURCE_H, source_h, -1.0f)

enum sprite_value {
#define SPRITE_VALUE_ID(id, name, fallback) SV_##id,
  SPRITE_FIELDS(SPRITE_VALUE_ID)
#undef SPRITE_VALUE_ID
      SPRITE_VALUE_COUNT
};

// Each field's reader name (the Hash key, the attr_sprite accessor).
constexpr const char *SPRITE_FIELD_NAMES[SPRITE_VALUE_COUNT] = {
#define SPRITE_FIELD_NAME(id, name, fallback) #name,
    SPRITE_FIELDS(SPRITE_FIELD_NAME)
#undef SPRITE_FIELD_NAME
};

// A sprite Array holds each field at its place in the list.
constexpr int sprite_array_position(int field) { return field; }
