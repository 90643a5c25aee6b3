// The texture cache: names (image paths, render targets, uploaded pixel
// arrays) to SDL textures of the render context. Main thread only.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <cstring>

#include "render/render_context.h"

constexpr int NAME_CACHE_BUCKETS = 256;

struct texture_cache_entry {
  char *name;
  SDL_Texture *texture;  // NULL until loaded, created or uploaded; again after an unload
  int width, height;     // the texture's size, kept beside it: a sprite needs it every draw
  uint64_t refused_size;  // width << 32 | height last refused as too large, logged once
  texture_cache_entry *next;
};

// Hash shared by the texture and font caches (bucket = low 8 bits).
uint32_t name_cache_hash(const char *name);

// The entry of `name` from its bucket, created when missing; NULL for a NULL
// name or when memory runs out. Entries are never removed.
texture_cache_entry *texture_cache_find(render_context *rc, const char *name);

// The same, answered from the last entry found when the name repeats (most
// sprites of a frame share their image). Inline: every sprite asks.
inline texture_cache_entry *texture_cache_get(render_context *rc, const char *name) {
  texture_cache_entry *last = rc && name ? rc->texture_cache_last : NULL;
  if (last && std::strcmp(last->name, name) == 0) return last;
  return texture_cache_find(rc, name);
}

// Gives the entry its texture (NULL: none), destroying the one it had
// unless that is the same.
void texture_cache_set(texture_cache_entry *entry, SDL_Texture *texture, int width, int height);

// The largest texture side where the renderer reports no limit of its own
// (the software renderer): 8192 x 8192 pixels are 256 MB.
constexpr int64_t TEXTURE_SIDE_CAP = 8192;

// True when a width x height texture is within the renderer's limit (or the
// cap); otherwise false, with one log line per entry and size.
bool texture_size_allowed(render_context *rc, texture_cache_entry *entry, int64_t width, int64_t height);

// The entry's texture with exactly this size, made again when it has
// another size (or, for a render target, another access): what render
// targets and uploads draw into. NULL when it cannot be had.
SDL_Texture *texture_cache_sized(render_context *rc, texture_cache_entry *entry, int64_t width, int64_t height,
                                 SDL_TextureAccess access);

// Frees every entry and its texture; for render_context_destroy.
void texture_cache_free(render_context *rc);
