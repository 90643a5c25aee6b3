// Hostile fonts: DejaVu Sans with one offset or count bent out of the file,
// refused at load before stb_truetype can follow it.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include "render/font_check.h"
#include "render/fonts.h"
#include "render/render_ops.h"
#include "render_test_support.h"

namespace {

using font_bytes = std::vector<uint8_t>;

font_bytes default_font_bytes() {
  std::ifstream in(DEFAULT_FONT_PATH, std::ios::binary);
  return font_bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t be16(const font_bytes &b, size_t at) {
  return (b[at] << 8) | b[at + 1];
}
uint32_t be32(const font_bytes &b, size_t at) {
  return (be16(b, at) << 16) | be16(b, at + 2);
}
void put16(font_bytes &b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void put32(font_bytes &b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}

size_t table(const font_bytes &b, const char *tag) {
  for (uint32_t i = 0; i < be16(b, 4); i++) {
    size_t entry = 12 + 16 * i;
    if (std::memcmp(&b[entry], tag, 4) == 0) return be32(b, entry + 8);
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// Where glyph `index` starts, from loca.
size_t glyph_at(const font_bytes &b, uint32_t index) {
  bool long_offsets = be16(b, table(b, "head") + 50) == 1;
  size_t loca = table(b, "loca");
  size_t offset = long_offsets ? be32(b, loca + 4 * index) : 2 * be16(b, loca + 2 * index);
  return table(b, "glyf") + offset;
}

struct bent_font {
  const char *what;
  std::function<void(font_bytes &)> bend;
};

const bent_font BENT_FONTS[] = {
    {"cmap encoding records pointing far outside the file",
     [](font_bytes &b) {
       size_t cmap = table(b, "cmap");
       for (uint32_t i = 0; i < be16(b, cmap + 2); i++) put32(b, cmap + 4 + 8 * i + 4, 0x7FFFFFF0);
     }},
    {"a loca entry past the end of glyf",
     [](font_bytes &b) {
       size_t loca = table(b, "loca");
       if (be16(b, table(b, "head") + 50) == 1) {
         put32(b, loca + 4 * 37, 0x00FFFFF0);
       } else {
         put16(b, loca + 2 * 37, 0xFFF0);
       }
     }},
    {"no long horizontal metrics", [](font_bytes &b) { put16(b, table(b, "hhea") + 34, 0); }},
    {"more horizontal metrics than hmtx holds", [](font_bytes &b) { put16(b, table(b, "hhea") + 34, 0xFFFF); }},
    {"more kerning pairs than the file holds", [](font_bytes &b) { put16(b, table(b, "kern") + 10, 0xFFFF); }},
    {"a composite glyph made of itself",
     [](font_bytes &b) {
       uint32_t glyphs = be16(b, table(b, "maxp") + 4);
       for (uint32_t i = 0; i < glyphs; i++) {
         size_t g = glyph_at(b, i);
         if (glyph_at(b, i + 1) != g && static_cast<int16_t>(be16(b, g)) < 0) {
           put16(b, g + 12, i);
           return;
         }
       }
       ADD_FAILURE() << "no composite glyph";
     }},
    {"a glyph whose points run past the file",
     [](font_bytes &b) {
       // The last glyph with an outline claims 65,535 points.
       uint32_t glyphs = be16(b, table(b, "maxp") + 4);
       for (uint32_t i = glyphs; i-- > 0;) {
         size_t g = glyph_at(b, i);
         int16_t contours = static_cast<int16_t>(be16(b, g));
         if (glyph_at(b, i + 1) != g && contours > 0) {
           put16(b, g + 10 + 2 * (contours - 1), 0xFFFE);
           return;
         }
       }
     }},
};

TEST(FontCheck, TheDefaultFontIsSound) {
  font_bytes b = default_font_bytes();
  ASSERT_GT(b.size(), 1000u);
  EXPECT_TRUE(font_bytes_sound(b.data(), b.size()));
}

TEST(FontCheck, EachBentOffsetIsRefused) {
  for (const bent_font &c : BENT_FONTS) {
    font_bytes b = default_font_bytes();
    c.bend(b);
    EXPECT_FALSE(font_bytes_sound(b.data(), b.size())) << c.what;
  }
}

using HostileFontTest = RenderTest;

// The bent font is refused by name and text falls back to the default font,
// both for drawing (main thread) and for measuring.
TEST_F(HostileFontTest, RefusedFontFallsBackToTheDefault) {
  font_bytes b = default_font_bytes();
  BENT_FONTS[0].bend(b);
  put_file("bad.ttf", b);
  EXPECT_EQ(font_load(rc->renderer, "bad.ttf"), nullptr);
  EXPECT_STREQ(SDL_GetError(), "Font 'bad.ttf' is bogus or corrupt");
  EXPECT_EQ(font_cache_get(rc, "bad.ttf"), rc->default_font);

  message_buffer *frame_buffer = frame();
  put_default_grid(frame_buffer, logical_height());
  put_passes(frame_buffer, 1, 0);
  put_pass_header(frame_buffer, {0, 0, 0, 255});
  put_label(frame_buffer, 10, 100, "Hi", "bad.ttf", 0, LABEL_ALIGN_LEFT, {255, 255, 255, 255});
  put_end_pass(frame_buffer);
  run(frame_buffer);
  EXPECT_NE(glyph_lookup(rc->default_font->glyphs, glyph_key('H', 22)), nullptr);
}

// A glyph whose points reach outside the box in its header passes the load
// check (every offset is sound) but is never handed to the rasteriser, which
// sizes the bitmap by that box and asserts on the points beyond it.
TEST_F(HostileFontTest, AGlyphReachingOutsideItsBoxIsNotDrawn) {
  font_bytes b = default_font_bytes();
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, b.data(), 0));
  int index_a = stbtt_FindGlyphIndex(&info, 'A');
  size_t header = glyph_at(b, static_cast<uint32_t>(index_a));
  // yMax down to just above yMin: the apex of the A lies far above it.
  put16(b, header + 8, (be16(b, header + 4) + 1) & 0xFFFF);
  ASSERT_TRUE(font_bytes_sound(b.data(), b.size()));
  put_file("tall.ttf", b);
  font *f = font_load(rc->renderer, "tall.ttf");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(font_glyph_drawable(f, font_glyph_index(f, 'A')));
  EXPECT_TRUE(font_glyph_drawable(f, font_glyph_index(f, 'B')));
  EXPECT_EQ(glyph_get(f, 'A', 40), nullptr);
  EXPECT_NE(glyph_get(f, 'B', 40), nullptr);
  font_free(f);
}

}  // namespace
