// The texture cache: names to SDL textures of the render context, in 256
// hashed buckets. Main thread only (the textures belong to the renderer).
#include "render/textures.h"

#include <cstring>

#include "base/log.h"
#include "render/render_context.h"

// Starts at 5381 and, for each byte, multiplies by 33 and XORs the byte in; only the low 8 bits
// pick a bucket.
uint32_t name_cache_hash(const char *name) {
  uint32_t h = 5381;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; c++) {
    h = (h * 33) ^ *c;
  }
  return h;
}

texture_cache_entry *texture_cache_find(render_context *rc, const char *name) {
  if (!rc || !name) return NULL;
  // The 256 bucket heads are allocated on the first lookup, all NULL, so an empty cache costs
  // nothing until a name is asked for.
  if (!rc->texture_cache) {
    rc->texture_cache = static_cast<texture_cache_entry **>(
        SDL_calloc(NAME_CACHE_BUCKETS, sizeof(texture_cache_entry *)));
    if (!rc->texture_cache) return NULL;
  }
  texture_cache_entry **bucket = &rc->texture_cache[name_cache_hash(name) & 0xFF];
  for (texture_cache_entry *entry = *bucket; entry; entry = entry->next) {
    // Remembering the hit lets texture_cache_get answer a repeated name with one string compare
    // instead of a hash and a bucket walk.
    if (SDL_strcmp(entry->name, name) == 0) return rc->texture_cache_last = entry;
  }

  // Zeroed, so a new entry has no texture and a size of 0 x 0 until texture_cache_set gives it
  // one.
  texture_cache_entry *entry = static_cast<texture_cache_entry *>(SDL_calloc(1, sizeof *entry));
  if (!entry) return NULL;
  entry->name = SDL_strdup(name);
  if (!entry->name) {
    SDL_free(entry);
    return NULL;
  }
  // New entries go to the head of the bucket, so the newest name of a bucket is found first.
  entry->next = *bucket;
  *bucket = entry;
  return rc->texture_cache_last = entry;
}

void texture_cache_set(texture_cache_entry *entry, SDL_Texture *texture, int width, int height) {
  // Handing back the texture the entry already holds keeps it alive; only a different one replaces
  // and destroys it.
  if (entry->texture && entry->texture != texture) SDL_DestroyTexture(entry->texture);
  entry->texture = texture;
  entry->width = texture ? width : 0;
  entry->height = texture ? height : 0;
}

bool texture_size_allowed(render_context *rc, texture_cache_entry *entry, int64_t width, int64_t height) {
  SDL_RendererInfo info;
  int64_t max_width = TEXTURE_SIDE_CAP, max_height = TEXTURE_SIDE_CAP;
  // A failed query or a zero limit falls back to TEXTURE_SIDE_CAP.
  if (SDL_GetRendererInfo(rc->renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0) {
    max_width = info.max_texture_width;
    max_height = info.max_texture_height;
  }
  if (width <= max_width && height <= max_height) return true;
  // Packs both sides so that one field tells a repeat. For example, 10000 x 300 refused twice in a
  // row logs once, and 10000 x 301 logs again.
  uint64_t size = (static_cast<uint64_t>(width) << 32) | (static_cast<uint64_t>(height) & 0xFFFFFFFFu);
  if (entry->refused_size != size) {
    entry->refused_size = size;
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_RENDER,
             "'%s' is %lld x %lld pixels, larger than the renderer's %lld x %lld: not drawn", entry->name,
             static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(max_width),
             static_cast<long long>(max_height));
  }
  return false;
}

SDL_Texture *texture_cache_sized(render_context *rc, texture_cache_entry *entry, int64_t width, int64_t height,
                                 SDL_TextureAccess access) {
  if (entry->texture) {
    int had_access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(entry->texture, NULL, &had_access, &tw, &th) != 0) return NULL;
    // An upload may go into any texture of its size; a target must be one.
    bool wrong_access = access == SDL_TEXTUREACCESS_TARGET && had_access != SDL_TEXTUREACCESS_TARGET;
    // Dropping the texture here makes the block below create one with the new size or access.
    if (wrong_access || tw != width || th != height) texture_cache_set(entry, NULL, 0, 0);
  }
  if (!entry->texture) {
    if (!texture_size_allowed(rc, entry, width, height)) return NULL;
    SDL_Texture *texture = SDL_CreateTexture(rc->renderer, SDL_PIXELFORMAT_ABGR8888, access,
                                             static_cast<int>(width), static_cast<int>(height));
    if (!texture) return NULL;
    // Every created texture blends by its alpha.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    texture_cache_set(entry, texture, static_cast<int>(width), static_cast<int>(height));
  }
  return entry->texture;
}

void texture_cache_free(render_context *rc) {
  if (!rc || !rc->texture_cache) return;
  for (int i = 0; i < NAME_CACHE_BUCKETS; i++) {
    texture_cache_entry *entry = rc->texture_cache[i];
    while (entry) {
      texture_cache_entry *next = entry->next;
      if (entry->texture) SDL_DestroyTexture(entry->texture);
      SDL_free(entry->name);
      SDL_free(entry);
      entry = next;
    }
  }
  SDL_free(rc->texture_cache);
  rc->texture_cache = NULL;
  // Cleared too, or texture_cache_get would compare against a freed entry.
  rc->texture_cache_last = NULL;
}
