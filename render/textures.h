// The texture cache: names (image paths, render targets, uploaded pixel
// arrays) to SDL textures of the render context. Main thread only.
#pragma once
#include <SDL.h>
#include <cstdint>

struct render_context;

constexpr int NAME_CACHE_BUCKETS = 256;

struct texture_cache_entry {
  char *name;
  SDL_Texture *texture;  // NULL until loaded, created or uploaded; again after an unload
  texture_cache_entry *next;
};

// Hash shared by the texture and font caches (bucket = low 8 bits).
uint32_t name_cache_hash(const char *name);

// The entry of `name`, created when missing; NULL for a NULL name or when
// memory runs out. Entries are never removed.
texture_cache_entry *texture_cache_get(render_context *rc, const char *name);

// Frees every entry and its texture; for render_context_destroy.
void texture_cache_free(render_context *rc);
