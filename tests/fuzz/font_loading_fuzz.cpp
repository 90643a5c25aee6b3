// Fuzz target: font bytes through the load-time check, then through every
// stb_truetype call the renderer and the text measurer make on a font that
// passed it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "render/font_check.h"
#include "render/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The font keeps pointing into its bytes: an exact copy, so reads past the
  // end are caught.
  std::vector<uint8_t> bytes(data, data + size);
  if (!font_bytes_sound(bytes.data(), bytes.size())) return 0;
  font f;
  std::memset(&f, 0, sizeof f);
  if (!stbtt_InitFont(&f.info, bytes.data(), 0)) return 0;
  float scale = stbtt_ScaleForPixelHeight(&f.info, 40.0f);
  const uint32_t codepoints[] = {'A', 'V', 'g', ' ', 0xE9, 0x4E00, 0x1F600, 1, 0xFFFF};
  for (uint32_t cp : codepoints) {
    int index = font_glyph_index(&f, cp);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, index, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // The glyph cache draws nothing larger than a page.
    if (w > 0 && h > 0 && w <= 510 && h <= 510 && font_glyph_drawable(&f, index)) {
      std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmap(&f.info, coverage.data(), w, h, w, scale, scale, index);
    }
    for (uint32_t other : codepoints) font_kern_px(&f, cp, other, scale);
  }
  return 0;
}
