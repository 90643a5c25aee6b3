// Loading TrueType fonts from the virtual file system, the render context's
// font cache and font-wide metrics. Any thread: the cache is used under
// render_context::font_lock; loading makes no renderer calls.
#include "render/fonts.h"
#include <physfs.h>
#include <new>
#include "base/file_utils.h"
#include "render/font_check.h"
#include "render/quad_batch.h"
#include "render/render_context.h"
#include "render/textures.h"

namespace {

const char *file_system_error(void) {
  // PhysFS reports its last error by code; the fallback keeps the message printable when the code
  // has no text.
  const char *text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
  return text ? text : "no error";
}

bool codepoint_valid(uint32_t cp) {
  // Zero and anything past 0x10FFFF, the last Unicode code point, are refused; 0x110000, for one,
  // gives glyph 0 and no kerning.
  return cp != 0 && cp <= 0x10FFFF;
}

}  // namespace

font *font_load(SDL_Renderer *renderer, const char *path) {
  if (!path) {
    SDL_SetError("Couldn't load '(null)': no path");
    return NULL;
  }
  uint64_t length = 0;
  // The whole file is read into memory and kept as f->bytes, because stb_truetype's fontinfo
  // points into it for the font's lifetime.
  uint8_t *bytes = reinterpret_cast<uint8_t *>(lumen_read_file(path, &length));
  if (!bytes) {
    SDL_SetError("Couldn't load '%s': %s", path, file_system_error());
    return NULL;
  }
  font *f = static_cast<font *>(SDL_calloc(1, sizeof(font)));
  if (!f) {
    SDL_free(bytes);
    SDL_OutOfMemory();
    return NULL;
  }
  f->bytes = bytes;
  // font_bytes_sound runs first, so stbtt_InitFont only sees bytes the checker passed; on either
  // failure both allocations are freed here by hand.
  if (!font_bytes_sound(bytes, length) || !stbtt_InitFont(&f->info, bytes, 0)) {
    SDL_free(bytes);
    SDL_free(f);
    SDL_SetError("Font '%s' is bogus or corrupt", path);
    return NULL;
  }
  int ascent = 0, descent = 0, line_gap = 0;
  // Metrics stay in font units; font_ascent_px scales them per size.
  stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &line_gap);
  f->ascent = static_cast<float>(ascent);
  f->descent = static_cast<float>(descent);
  f->line_gap = static_cast<float>(line_gap);

  glyph_cache *cache = static_cast<glyph_cache *>(SDL_calloc(1, sizeof(glyph_cache)));
  // The mutex is only made when the cache exists, so one test catches either allocation failing.
  SDL_mutex *lock = cache ? SDL_CreateMutex() : NULL;
  if (!lock) {
    SDL_free(cache);
    SDL_free(bytes);
    SDL_free(f);
    SDL_OutOfMemory();
    return NULL;
  }
  cache->renderer = renderer;
  cache->page_width = GLYPH_PAGE_SIZE;
  cache->page_height = GLYPH_PAGE_SIZE;
  cache->page_budget = GLYPH_PAGE_BUDGET;
  cache->lock = lock;
  f->glyphs = cache;
  // The pair table is only made for fonts with kern or GPOS data: 95 x 95 = 9025 slots, all set to
  // KERN_UNKNOWN. If it cannot be allocated it stays NULL and font_kern_px asks the library on
  // every call.
  if (f->info.kern || f->info.gpos) {
    f->ascii_kerning = new (std::nothrow) std::atomic<int32_t>[KERN_SPAN * KERN_SPAN];
    if (f->ascii_kerning) {
      for (uint32_t i = 0; i < KERN_SPAN * KERN_SPAN; i++) f->ascii_kerning[i].store(KERN_UNKNOWN, std::memory_order_relaxed);
    }
  }
  return f;
}

void font_free(font *f) {
  if (!f) return;
  delete[] f->ascii_kerning;
  glyph_cache *cache = f->glyphs;
  if (cache) {
    // Page textures are destroyed here, so fonts must be freed while their renderer still exists.
    glyph_page *page = cache->pages;
    while (page) {
      glyph_page *next = page->next;
      if (page->texture) SDL_DestroyTexture(page->texture);
      skyline_free(page->skyline);
      SDL_free(page);
      page = next;
    }
    for (int i = 0; i < GLYPH_BUCKETS; i++) {
      glyph_hash_entry *entry = cache->buckets[i];
      while (entry) {
        glyph_hash_entry *next = entry->next;
        SDL_free(entry->entry_glyph);
        SDL_free(entry);
        entry = next;
      }
    }
    if (cache->lock) SDL_DestroyMutex(cache->lock);
    SDL_free(cache);
  }
  SDL_free(f->bytes);
  SDL_free(f);
}

font *font_cache_get(render_context *rc, const char *path) {
  if (!rc) return NULL;
  // A NULL path returns the default font without taking the lock.
  if (!path) return rc->default_font;
  font *result = rc->default_font;
  SDL_LockMutex(rc->font_lock);
  // The bucket array is made on first use under the lock; if that fails the default font is
  // returned and the allocation is tried again on the next call.
  if (!rc->font_cache) {
    rc->font_cache = static_cast<font_cache_entry **>(SDL_calloc(NAME_CACHE_BUCKETS, sizeof(font_cache_entry *)));
  }
  if (rc->font_cache) {
    // The hash's low eight bits pick the bucket; entries within it are matched by full path.
    font_cache_entry **bucket = &rc->font_cache[name_cache_hash(path) & 0xFF];
    font_cache_entry *entry = *bucket;
    while (entry && SDL_strcmp(entry->path, path) != 0) entry = entry->next;
    if (!entry) {
      entry = static_cast<font_cache_entry *>(SDL_calloc(1, sizeof(font_cache_entry)));
      if (entry) entry->path = SDL_strdup(path);
      // A new path is loaded while font_lock is held, so threads asking for it at once load it
      // only once, and other lookups wait for the load.
      if (entry && entry->path) {
        // A failed load is stored too, so the path is never tried again.
        entry->loaded = font_load(rc->renderer, path);
        quad_batch_guard_font(rc, entry->loaded);
        entry->next = *bucket;
        *bucket = entry;
      } else {
        // When the entry or its path copy cannot be allocated nothing is cached, so the path will
        // be tried again.
        SDL_free(entry);
        entry = NULL;
      }
    }
    // A cached failed load leaves result as the default font.
    if (entry && entry->loaded) result = entry->loaded;
  }
  SDL_UnlockMutex(rc->font_lock);
  return result;
}

void font_cache_free(render_context *rc) {
  if (!rc || !rc->font_cache) return;
  for (int i = 0; i < NAME_CACHE_BUCKETS; i++) {
    font_cache_entry *entry = rc->font_cache[i];
    while (entry) {
      font_cache_entry *next = entry->next;
      font_free(entry->loaded);
      SDL_free(entry->path);
      SDL_free(entry);
      entry = next;
    }
  }
  SDL_free(rc->font_cache);
  // Reset so a later font_cache_get builds a fresh cache rather than reading freed buckets.
  rc->font_cache = NULL;
}

float font_pixel_scale(const font *f, float pixel_height) {
  // stbtt_ScaleForPixelHeight divides the pixel height by ascent minus descent: ascent 1600 and
  // descent -400 at 22 pixels give a scale of 0.011.
  return stbtt_ScaleForPixelHeight(&f->info, pixel_height);
}

float font_ascent_px(const font *f, float scale) {
  return f->ascent * scale;
}

float font_kern_px(const font *f, uint32_t cp1, uint32_t cp2, float scale) {
  if (!codepoint_valid(cp1) || !codepoint_valid(cp2)) return 0.0f;
  if (!f->info.kern && !f->info.gpos) return 0.0f;
  std::atomic<int32_t> *slot = NULL;
  if (f->ascii_kerning && cp1 >= KERN_FIRST && cp1 <= KERN_LAST && cp2 >= KERN_FIRST && cp2 <= KERN_LAST) {
    // Row is the first code point, column the second: 'A' (65) then 'V' (86) is slot 33 x 95 + 54
    // = 3189. Values are kept in font units, so one slot serves every scale.
    slot = &f->ascii_kerning[(cp1 - KERN_FIRST) * KERN_SPAN + (cp2 - KERN_FIRST)];
    int32_t known = slot->load(std::memory_order_relaxed);
    if (known != KERN_UNKNOWN) return static_cast<float>(known) * scale;
  }
  // Both indices go through font_glyph_index, so a code point whose cmap entry is out of range
  // kerns as glyph 0.
  int g1 = font_glyph_index(f, cp1);
  int g2 = font_glyph_index(f, cp2);
  int32_t kerning = stbtt_GetGlyphKernAdvance(&f->info, g1, g2);
  // Threads racing on an unknown slot both compute and store the same value, so relaxed ordering
  // is enough.
  if (slot) slot->store(kerning, std::memory_order_relaxed);
  return static_cast<float>(kerning) * scale;
}

bool font_glyph_drawable(const font *f, int index) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // No box: the bitmap box is empty and nothing is drawn.
  if (!stbtt_GetGlyphBox(&f->info, index, &x0, &y0, &x1, &y1)) return true;
  stbtt_vertex *vertices = NULL;
  int count = stbtt_GetGlyphShape(&f->info, index, &vertices);
  // Each point is checked, plus the control point of a quadratic and both of a cubic; the loop
  // stops at the first point outside the box.
  auto inside = [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
  bool drawable = true;
  for (int i = 0; i < count && drawable; i++) {
    const stbtt_vertex &v = vertices[i];
    drawable = inside(v.x, v.y) && (v.type != STBTT_vcurve || inside(v.cx, v.cy)) &&
               (v.type != STBTT_vcubic || (inside(v.cx, v.cy) && inside(v.cx1, v.cy1)));
  }
  // An empty shape (count 0) counts as drawable; the shape is freed on every path past the box
  // check.
  stbtt_FreeShape(&f->info, vertices);
  return drawable;
}

int font_glyph_index(const font *f, uint32_t cp) {
  if (!codepoint_valid(cp)) return 0;
  // stbtt_FindGlyphIndex takes an int; the range check above keeps the cast from going negative.
  int index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
  // The cmap may name glyphs the font does not have; the metrics tables were
  // only checked for the ones it has.
  return index > 0 && index < f->info.numGlyphs ? index : 0;
}
