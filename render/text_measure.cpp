// Text measuring for FFI::Misc#calcstringbox: width and line height from the
// font's metrics and cached glyphs. Simulation thread (any thread); never
// rasterises, so it makes no renderer calls.
#include "render/fonts.h"
#include "render/utf8.h"

namespace {

// Whole-pixel advance of one code point at the given pixel height.
float advance_of(font *f, uint32_t cp, uint32_t px, float scale) {
  if (cp > 0x10FFFF) return 0.0f;
  // Glyph keys hold the height in 8 bits: above 255 a cached glyph could be
  // another code point's, so only an exact key may use the cache.
  if (px <= 0xFF) {
    float cached = 0.0f;
    if (glyph_cached_advance(f->glyphs, glyph_key(cp, px), &cached)) return static_cast<float>(static_cast<int64_t>(cached));
  }
  int index = font_glyph_index(f, cp);
  if (index == 0) return 0.0f;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&f->info, index, &advance, &bearing);
  return static_cast<float>(static_cast<int64_t>(static_cast<float>(advance) * scale));
}

}  // namespace

void text_measure(font *f, const char *text, uint32_t px, float *width_out, float *height_out) {
  if (!f) {
    if (width_out) *width_out = 0.0f;
    if (height_out) *height_out = 0.0f;
    return;
  }
  float scale = font_pixel_scale(f, static_cast<float>(px));
  if (height_out) *height_out = (f->ascent - f->descent + f->line_gap) * scale;
  if (!width_out) return;

  float width = 0.0f;
  const char *cursor = text ? text : "";
  uint32_t c = utf8codepoint(&cursor);
  if (c != 0) {
    uint32_t d = utf8codepoint(&cursor);
    for (;;) {
      float advance = advance_of(f, c, px, scale);
      if (d == 0) {
        width += advance;
        break;
      }
      width += font_kern_px(f, c, d, scale) + advance;
      c = d;
      d = utf8codepoint(&cursor);
    }
  }
  *width_out = width;
}
