// The sprite's fields as the draw side reads them: render/render_commands.h's
// sprite list (the record, draw_sprite_3's arguments and the framework's
// Velk::Primitive::Sprite::FIELDS all come from it), numbered, named and
// placed: the places of a sprite Array (checked against the framework by
// sprite_fields_test) and the first keys the native readers know.
// Engine-free; simulation thread.
#pragma once

#include "render/render_commands.h"

// F(type, name, fallback, arg, ID), in the framework's order.
#define SPRITE_FIELDS(F) SPRITE_RECORD_FIELDS(F)

enum sprite_value {
#define SPRITE_VALUE_ID(type, name, fallback, arg, id) SV_##id,
  SPRITE_FIELDS(SPRITE_VALUE_ID)
#undef SPRITE_VALUE_ID
      SPRITE_VALUE_COUNT
};

// Each field's reader name (the Hash key, the attr_sprite accessor).
constexpr const char *SPRITE_FIELD_NAMES[SPRITE_VALUE_COUNT] = {
#define SPRITE_FIELD_NAME(type, name, fallback, arg, id) #name,
    SPRITE_FIELDS(SPRITE_FIELD_NAME)
#undef SPRITE_FIELD_NAME
};

// A sprite Array holds each field at its place in the list.
constexpr int sprite_array_position(int field) { return field; }
