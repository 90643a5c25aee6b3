// TrueType fonts, the font cache and per-font glyph atlases. Any thread for
// lookups and measuring (under locks); rasterising on the main thread only.
#pragma once
#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <stb_truetype.h>

struct render_context;

constexpr uint32_t GLYPH_PAGE_SIZE = 512;
constexpr int GLYPH_BUCKETS = 32;
// Pages kept per font (64 pages of 512 x 512 are 64 MB); past it the pixel
// heights used least recently are dropped with their glyphs.
constexpr uint32_t GLYPH_PAGE_BUDGET = 64;

struct skyline_node {
  uint32_t x;
  uint32_t y;  // lowest free row above this segment, from the top of the page
  uint32_t width;
  skyline_node *next;
};

// A page holds glyphs of one pixel height, so a height can be dropped whole.
struct glyph_page {
  SDL_Texture *texture;
  skyline_node *skyline;
  glyph_page *next;
  uint32_t height;
};

struct glyph {
  SDL_Texture *texture;
  uint32_t x, y, w, h;
  float advance;
  float left_bearing;
  float x0, y0, x1, y1;
};

struct glyph_hash_entry {
  uint32_t key;
  glyph *entry_glyph;
  glyph_hash_entry *next;
};

// The font cache is guarded by render_context::font_lock; each font's glyph
// buckets by the cache's own lock, since fonts are loaded without a context.
struct glyph_cache {
  SDL_Renderer *renderer;
  uint32_t page_width;
  uint32_t page_height;
  glyph_page *pages;  // newest first
  glyph_hash_entry *buckets[GLYPH_BUCKETS];
  SDL_mutex *lock;  // guards buckets: measuring reads them from another thread
  uint32_t page_count;
  uint32_t page_budget;  // GLYPH_PAGE_BUDGET
  // Main thread: a counter of glyph requests, and its value at the last
  // request of each pixel height.
  uint64_t use_clock;
  uint64_t height_used[256];
  // Main thread: called before pages are dropped and their textures
  // destroyed, so that quads gathered from them are drawn first; NULL for
  // none.
  void (*before_drop)(void *context);
  void *before_drop_context;
};

struct glyph_bitmap {
  uint32_t w, h;
  uint32_t key;
  uint32_t *pixels;
  float advance;
  float left_bearing;
  float x0, y0, x1, y1;
};

// Printable ASCII pairs keep their kerning once looked up: the library's
// lookup cost more than the rest of drawing a glyph.
constexpr uint32_t KERN_FIRST = 32, KERN_LAST = 126;
constexpr uint32_t KERN_SPAN = KERN_LAST - KERN_FIRST + 1;
constexpr int32_t KERN_UNKNOWN = INT32_MIN;

struct font {
  stbtt_fontinfo info;
  uint8_t *bytes;
  glyph_cache *glyphs;
  float ascent, descent, line_gap;
  // KERN_SPAN x KERN_SPAN kerning values in font units, KERN_UNKNOWN until
  // first asked for; NULL for a font without kerning (or out of memory).
  // Any thread: a slot is written whole, and always with the same value.
  std::atomic<int32_t> *ascii_kerning;
};

struct font_cache_entry {
  char *path;
  font *loaded;  // NULL when loading failed; never retried
  font_cache_entry *next;
};

font *font_load(SDL_Renderer *renderer, const char *path);
void font_free(font *f);

// The font of `path`, loaded on first use; the default font for NULL and for
// a path that failed to load. Any thread.
font *font_cache_get(render_context *rc, const char *path);
// Frees every cached font; for render_context_destroy (before the renderer).
void font_cache_free(render_context *rc);

float font_pixel_scale(const font *f, float pixel_height);
float font_ascent_px(const font *f, float scale);
// The font's glyph for the code point, 0 when it has none. Any thread.
int font_glyph_index(const font *f, uint32_t cp);
// True when every point of the glyph's outline lies inside the box its header
// gives: the library sizes the bitmap by that box and its rasteriser asserts
// on a point outside it. Any thread.
bool font_glyph_drawable(const font *f, int index);
float font_kern_px(const font *f, uint32_t cp1, uint32_t cp2, float scale);

// Glyph key: code point above, pixel height (0-255) in the low 8 bits.
inline uint32_t glyph_key(uint32_t cp, uint32_t px) {
  return (cp << 8) | px;
}
// Bucket hash of a glyph key; internal to each file that includes this.
static inline uint32_t wang_hash(uint32_t key) {
  uint32_t h = (key ^ 61u) ^ (key >> 16);
  h = h * 9u;
  h = h ^ (h >> 4);
  h = h * 0x27D4EB2Du;
  h = h ^ (h >> 15);
  return h;
}

// The cached glyph of the key, or NULL. Main thread: glyphs may be dropped
// when a page is added.
glyph *glyph_lookup(glyph_cache *cache, uint32_t key);
// The cached glyph's advance, copied under the lock; false when not cached.
// Any thread.
bool glyph_cached_advance(glyph_cache *cache, uint32_t key, float *advance);
// The glyph, rasterised on a miss (main thread); NULL when the font has none.
glyph *glyph_get(font *f, uint32_t cp, uint32_t px);
void glyphs_rasterise(font *f, uint32_t px, const uint32_t *codepoints, int count);
// Packs the bitmap into a page of its height and enters its glyph; false when
// it cannot be placed (larger than a page, or out of memory). A new page
// past the budget first drops the least recently used heights. Main thread.
bool atlas_insert(glyph_cache *cache, const glyph_bitmap *bitmap);
int glyph_bitmap_compare(const void *a, const void *b);

// Skyline packing inside one page.
skyline_node *skyline_new(uint32_t page_width);
void skyline_free(skyline_node *head);
// Best position for a need_w x need_h box: true with *x, *y and *link (the
// link that points at the start node), or false when nothing fits.
bool skyline_find(skyline_node **head, uint32_t page_width, uint32_t page_height, uint32_t need_w,
                  uint32_t need_h, uint32_t *x, uint32_t *y, skyline_node ***link);
// Raises the skyline over the placed box; false when out of memory (unchanged).
bool skyline_place(skyline_node **head, skyline_node **link, uint32_t x, uint32_t y, uint32_t need_w,
                   uint32_t need_h);

// Text sizes: a size step's pixel height is 22 at step 0 and two pixels
// more per step, written down here once. Measuring (calcstringbox) takes a
// whole step and lets the height wrap as an unsigned 32-bit number; label
// drawing takes trunc(2 x step) and limits the height to 255
// (label_pixel_height); the framework's calcstringbox scales by the same
// rule, read from FFI::Misc (lumen/runtime/draw.rb). Tests hold them together.
constexpr uint32_t TEXT_PIXEL_HEIGHT_AT_STEP_0 = 22;
constexpr uint32_t TEXT_PIXELS_PER_STEP = 2;
constexpr uint32_t text_pixel_height(uint32_t size_step) {
  return size_step * TEXT_PIXELS_PER_STEP + TEXT_PIXEL_HEIGHT_AT_STEP_0;
}

// Width and line height of the text in pixels: whole-pixel advances plus
// kerning; never rasterises. Any thread.
void text_measure(font *f, const char *text, uint32_t px, float *width_out, float *height_out);
