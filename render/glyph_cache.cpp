// Per-font glyph cache: rasterises each (code point, pixel height) once with
// stb_truetype and keeps it in the font's atlas. Lookups from any thread under
// the cache's lock; rasterising and insertion on the main thread only.
#include <cstdlib>
#include <cmath>
#include "render/fonts.h"

glyph *glyph_lookup(glyph_cache *cache, uint32_t key) {
  if (!cache) return NULL;
  glyph *found = NULL;
  SDL_LockMutex(cache->lock);
  for (glyph_hash_entry *entry = cache->buckets[wang_hash(key) & (GLYPH_BUCKETS - 1)]; entry; entry = entry->next) {
    if (entry->key == key && entry->entry_glyph) {
      found = entry->entry_glyph;
      break;
    }
  }
  SDL_UnlockMutex(cache->lock);
  return found;
}

bool glyph_cached_advance(glyph_cache *cache, uint32_t key, float *advance) {
  if (!cache) return false;
  bool found = false;
  SDL_LockMutex(cache->lock);
  for (glyph_hash_entry *entry = cache->buckets[wang_hash(key) & (GLYPH_BUCKETS - 1)]; entry; entry = entry->next) {
    if (entry->key == key && entry->entry_glyph) {
      *advance = entry->entry_glyph->advance;
      found = true;
      break;
    }
  }
  SDL_UnlockMutex(cache->lock);
  return found;
}

glyph *glyph_get(font *f, uint32_t cp, uint32_t px) {
  if (!f) return NULL;
  uint32_t key = glyph_key(cp, px);
  f->glyphs->height_used[key & 0xFF] = ++f->glyphs->use_clock;
  glyph *found = glyph_lookup(f->glyphs, key);
  if (found) return found;
  glyphs_rasterise(f, px, &cp, 1);
  return glyph_lookup(f->glyphs, key);
}

int glyph_bitmap_compare(const void *a, const void *b) {
  const glyph_bitmap *left = static_cast<const glyph_bitmap *>(a);
  const glyph_bitmap *right = static_cast<const glyph_bitmap *>(b);
  if (left->h != right->h) return left->h > right->h ? -1 : 1;
  if (left->w != right->w) return left->w > right->w ? -1 : 1;
  return 0;
}

namespace {

// Rasterises one glyph into `out`; false when the font has no glyph for it or
// memory runs out.
bool rasterise_one(font *f, uint32_t cp, uint32_t px, float scale, glyph_bitmap *out) {
  int index = font_glyph_index(f, cp);
  if (index == 0) return false;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&f->info, index, &advance, &bearing);
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetGlyphBitmapBox(&f->info, index, scale, scale, &ix0, &iy0, &ix1, &iy1);
  int w = ix1 - ix0;
  int h = iy1 - iy0;
  if (w < 0 || h < 0) return false;
  // Too large for any page even with its border: not worth rasterising.
  if (static_cast<uint64_t>(w) + 2 > f->glyphs->page_width || static_cast<uint64_t>(h) + 2 > f->glyphs->page_height) {
    return false;
  }

  uint32_t *pixels = NULL;
  if (w > 0 && h > 0 && !font_glyph_drawable(f, index)) return false;
  if (w > 0 && h > 0) {
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint8_t *coverage = static_cast<uint8_t *>(SDL_calloc(count, 1));
    pixels = static_cast<uint32_t *>(SDL_malloc(count * 4));
    if (!coverage || !pixels) {
      SDL_free(coverage);
      SDL_free(pixels);
      return false;
    }
    stbtt_MakeGlyphBitmap(&f->info, coverage, w, h, w, scale, scale, index);
    for (size_t i = 0; i < count; i++) pixels[i] = 0x00FFFFFFu | (static_cast<uint32_t>(coverage[i]) << 24);
    SDL_free(coverage);
  }
  out->w = static_cast<uint32_t>(w);
  out->h = static_cast<uint32_t>(h);
  out->key = glyph_key(cp, px);
  out->pixels = pixels;
  out->advance = static_cast<float>(advance) * scale;
  out->left_bearing = static_cast<float>(bearing) * scale;
  out->x0 = static_cast<float>(ix0);
  out->y0 = static_cast<float>(iy0);
  out->x1 = static_cast<float>(ix1);
  out->y1 = static_cast<float>(iy1);
  return true;
}

}  // namespace

void glyphs_rasterise(font *f, uint32_t px, const uint32_t *codepoints, int count) {
  if (!f || !f->glyphs || count <= 0) return;
  glyph_bitmap *bitmaps = static_cast<glyph_bitmap *>(SDL_calloc(static_cast<size_t>(count), sizeof(glyph_bitmap)));
  if (!bitmaps) return;
  float scale = font_pixel_scale(f, static_cast<float>(px));

  int made = 0;
  for (int i = 0; i < count; i++) {
    uint32_t cp = codepoints[i];
    if (cp == 0 || glyph_lookup(f->glyphs, glyph_key(cp, px))) continue;
    if (rasterise_one(f, cp, px, scale, &bitmaps[made])) made++;
  }
  // Tallest first keeps the skyline low.
  if (made > 1) qsort(bitmaps, static_cast<size_t>(made), sizeof(glyph_bitmap), glyph_bitmap_compare);
  for (int i = 0; i < made; i++) {
    // A glyph that cannot be placed (larger than a page) is left out: it
    // is then drawn as a missing glyph.
    atlas_insert(f->glyphs, &bitmaps[i]);
  }
  for (int i = 0; i < made; i++) SDL_free(bitmaps[i].pixels);
  SDL_free(bitmaps);
}
