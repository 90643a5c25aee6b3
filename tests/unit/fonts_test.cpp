// Font loading, the font cache, glyph rasterising and text measuring against
// the default font (DejaVu Sans) in a real render context.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <filesystem>
#include <fstream>
#include "base/host_state.h"
#include "render/fonts.h"
#include "render/render_draw.h"
#include "render/render_ops.h"
#include "render/utf8.h"
#include "host/ffi_module.h"
#include "render_test_support.h"

namespace {

int glyph_count(font *f) {
  int n = 0;
  for (glyph_hash_entry *bucket : f->glyphs->buckets) {
    for (glyph_hash_entry *e = bucket; e; e = e->next) n++;
  }
  return n;
}

std::vector<uint8_t> file_bytes(const std::string &path, size_t limit = SIZE_MAX) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

using FontsTest = RenderTest;

TEST_F(FontsTest, LoadFailuresSetTheirMessages) {
  EXPECT_EQ(font_load(rc->renderer, "missing.ttf"), nullptr);
  EXPECT_EQ(std::string(SDL_GetError()).rfind("Couldn't load 'missing.ttf': ", 0), 0u) << SDL_GetError();

  put_file("junk.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
  EXPECT_EQ(font_load(rc->renderer, "junk.ttf"), nullptr);
  EXPECT_STREQ(SDL_GetError(), "Font 'junk.ttf' is bogus or corrupt");

  // A real font cut short: its table directory points past the end.
  put_file("cut.ttf", file_bytes(DEFAULT_FONT_PATH, 400));
  EXPECT_EQ(font_load(rc->renderer, "cut.ttf"), nullptr);
  EXPECT_STREQ(SDL_GetError(), "Font 'cut.ttf' is bogus or corrupt");

  put_file("empty.ttf", {});
  EXPECT_EQ(font_load(rc->renderer, "empty.ttf"), nullptr);
}

TEST_F(FontsTest, CacheFallsBackToTheDefaultAndNeverRetries) {
  EXPECT_EQ(font_cache_get(rc, nullptr), rc->default_font);
  EXPECT_EQ(font_cache_get(rc, "fonts/late.ttf"), rc->default_font);
  // The file appearing later changes nothing: the failure is remembered.
  put_file("fonts/late.ttf", file_bytes(DEFAULT_FONT_PATH));
  EXPECT_EQ(font_cache_get(rc, "fonts/late.ttf"), rc->default_font);

  // "font.ttf" by path is a font of its own, cached.
  font *by_path = font_cache_get(rc, "font.ttf");
  ASSERT_NE(by_path, nullptr);
  EXPECT_NE(by_path, rc->default_font);
  EXPECT_EQ(font_cache_get(rc, "font.ttf"), by_path);
}

TEST_F(FontsTest, MeasuresEmptyTextAsOneLine) {
  float w = -1, h = -1;
  text_measure(rc->default_font, "", 22, &w, &h);
  EXPECT_EQ(w, 0.0f);
  EXPECT_NEAR(h, 22.0f, 1e-4);
  text_measure(rc->default_font, "", 44, nullptr, &h);
  EXPECT_NEAR(h, 44.0f, 1e-4);
}

TEST_F(FontsTest, MeasuredWidthIsWholeAdvancesPlusKerning) {
  font *f = rc->default_font;
  float a = 0, v = 0, av = 0;
  text_measure(f, "A", 22, &a, nullptr);
  text_measure(f, "V", 22, &v, nullptr);
  text_measure(f, "AV", 22, &av, nullptr);
  EXPECT_EQ(a, static_cast<float>(static_cast<int>(a)));
  float kern = font_kern_px(f, 'A', 'V', font_pixel_scale(f, 22));
  EXPECT_LT(kern, 0.0f) << "DejaVu Sans kerns A and V";
  EXPECT_FLOAT_EQ(av, a + v + kern);

  // A code point the font lacks, or a malformed byte, adds nothing.
  float with_missing = 0, with_bad = 0, b = 0;
  text_measure(f, "B", 22, &b, nullptr);
  text_measure(f, "A\xE4\xB8\x80" "B", 22, &with_missing, nullptr);
  text_measure(f, "A\xFF" "B", 22, &with_bad, nullptr);
  EXPECT_FLOAT_EQ(with_missing, a + b);
  EXPECT_FLOAT_EQ(with_bad, a + b);
}

TEST_F(FontsTest, MeasuringAboveHeight255IgnoresCachedGlyphsOfOtherKeys) {
  font *f = rc->default_font;
  float before = 0;
  text_measure(f, "@", 278, &before, nullptr);
  // The height's ninth bit lands in the code point: '@' at 278 pixels has
  // the key of 'A' at 22.
  ASSERT_EQ(glyph_key('@', 278), glyph_key('A', 22));
  ASSERT_NE(glyph_get(f, 'A', 22), nullptr);
  float after = 0;
  text_measure(f, "@", 278, &after, nullptr);
  EXPECT_EQ(after, before);
  EXPECT_GT(after, 150.0f);
}

TEST_F(FontsTest, SpaceIsAGlyphWithoutPixels) {
  glyph *space = glyph_get(rc->default_font, ' ', 22);
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(space->w == 0 || space->h == 0);
  EXPECT_GT(space->advance, 0.0f);
  EXPECT_EQ(glyph_get(rc->default_font, ' ', 22), space);
  // No glyph for code points the font lacks or malformed input.
  EXPECT_EQ(glyph_get(rc->default_font, 0x4E00, 22), nullptr);
  EXPECT_EQ(glyph_get(rc->default_font, UTF8_INVALID, 22), nullptr);
}

TEST_F(FontsTest, GlyphLargerThanAPageIsSkipped) {
  font *f = font_cache_get(rc, "font.ttf");
  ASSERT_NE(f, rc->default_font);
  // Small pages make an ordinary glyph too large for any page.
  f->glyphs->page_width = 16;
  f->glyphs->page_height = 16;
  // No page is made for a glyph that fits none, however often it is asked for.
  const uint32_t pages = f->glyphs->page_count;
  EXPECT_EQ(glyph_get(f, 'W', 100), nullptr);
  EXPECT_EQ(glyph_get(f, 'W', 100), nullptr);
  EXPECT_EQ(f->glyphs->page_count, pages);
  EXPECT_NE(glyph_get(f, '.', 10), nullptr);
  EXPECT_EQ(f->glyphs->page_count, pages + 1);
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 1, 0);
  put_pass_header(b, {0, 0, 0, 255});
  put_label(b, 10, 100, "W.W", "font.ttf", 30, LABEL_ALIGN_CENTER, {255, 255, 255, 255});
  put_end_pass(b);
  run(b);
  // One more page, for the dot of the label's height.
  EXPECT_EQ(f->glyphs->page_count, pages + 2);
}

TEST_F(FontsTest, BatchIsPackedTallestFirst) {
  font *f = font_cache_get(rc, "font.ttf");
  const uint32_t batch[] = {'.', '|', 'a'};
  glyphs_rasterise(f, 22, batch, 3);
  glyph *dot = glyph_lookup(f->glyphs, glyph_key('.', 22));
  glyph *bar = glyph_lookup(f->glyphs, glyph_key('|', 22));
  glyph *a = glyph_lookup(f->glyphs, glyph_key('a', 22));
  ASSERT_TRUE(dot && bar && a);
  ASSERT_GT(bar->h, a->h);
  ASSERT_GT(a->h, dot->h);
  // Each later one sits right of the earlier ones on the empty page.
  EXPECT_EQ(bar->x, 1u);
  EXPECT_EQ(a->x, bar->w + 3);
  EXPECT_EQ(dot->x, a->x + a->w + 2);
}

TEST_F(FontsTest, DrawingABCreatesTwoGlyphsPerHeightOnce) {
  font *f = rc->default_font;
  int before = glyph_count(f);
  for (int round = 0; round < 2; round++) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 0);
    put_pass_header(b, {0, 0, 0, 255});
    put_label(b, 10, 100, "AB", nullptr, 0, LABEL_ALIGN_LEFT, {255, 255, 255, 255});
    put_label(b, 10, 50, "AB", nullptr, 1, LABEL_ALIGN_LEFT, {255, 255, 255, 255});
    put_end_pass(b);
    run(b);
    EXPECT_EQ(glyph_count(f), before + 4) << "round " << round;
  }
  for (uint32_t px : {22u, 24u}) {
    EXPECT_NE(glyph_lookup(f->glyphs, glyph_key('A', px)), nullptr);
    EXPECT_NE(glyph_lookup(f->glyphs, glyph_key('B', px)), nullptr);
  }
}

// Measuring on another thread while labels are drawn (and glyphs inserted)
// on this one, both through the shared font cache.
TEST_F(FontsTest, MeasuringWhileDrawingAgreesWithMeasuringAlone) {
  float expected = 0;
  text_measure(rc->default_font, "Lumen forge", 40, &expected, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::thread measurer([&]() {
    while (!stop.load()) {
      for (const char *path : {"font.ttf", "missing.ttf", "font.ttf"}) {
        font *f = font_cache_get(rc, path);
        float w = 0;
        text_measure(f, "Lumen forge", 40, &w, nullptr);
        if (f == rc->default_font && w != expected) mismatches++;
      }
    }
  });
  for (int size = 0; size < 24; size++) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 0);
    put_pass_header(b, {0, 0, 0, 255});
    put_label(b, 0, 100, "Lumen forge", nullptr, static_cast<float>(size) - 4, LABEL_ALIGN_CENTER,
              {255, 255, 255, 255});
    put_label(b, 0, 50, "Lumen forge", "font.ttf", static_cast<float>(size) - 4, LABEL_ALIGN_LEFT,
              {255, 255, 255, 255});
    put_end_pass(b);
    run(b);
  }
  stop = true;
  measurer.join();
  EXPECT_EQ(mismatches.load(), 0);
}

mrb_value eval(mrb_state *mrb, const char *code) {
  mrb_value result = mrb_load_string(mrb, code);
  return result;
}

TEST_F(FontsTest, CalcstringboxAnswersWidthAndHeightAsFloats) {
  mrb_state *mrb = mrb_open();
  ASSERT_NE(mrb, nullptr);
  host_state state{};
  state.mrb = mrb;
  bind_ffi_module(&state);
  state.render = rc;

  mrb_value box = eval(mrb, "FFI::Misc.new.calcstringbox('', 0, 'font.ttf')");
  ASSERT_FALSE(mrb->exc);
  ASSERT_TRUE(mrb_array_p(box));
  ASSERT_EQ(RARRAY_LEN(box), 2);
  ASSERT_TRUE(mrb_float_p(mrb_ary_ref(mrb, box, 0)));
  EXPECT_EQ(mrb_float(mrb_ary_ref(mrb, box, 0)), 0.0);
  EXPECT_NEAR(mrb_float(mrb_ary_ref(mrb, box, 1)), 22.0, 1e-3);

  float expected = 0;
  text_measure(rc->default_font, "Hello", 102, &expected, nullptr);
  box = eval(mrb, "FFI::Misc.new.calcstringbox('Hello', 40, 'no/such/font.ttf')");
  ASSERT_FALSE(mrb->exc);
  EXPECT_NEAR(mrb_float(mrb_ary_ref(mrb, box, 0)), expected, 1e-3);
  EXPECT_NEAR(mrb_float(mrb_ary_ref(mrb, box, 1)), 102.0, 1e-3);

  // nil is refused by the argument conversion.
  eval(mrb, "FFI::Misc.new.calcstringbox('x', 0, nil)");
  ASSERT_TRUE(mrb->exc);
  EXPECT_STREQ(mrb_obj_classname(mrb, mrb_obj_value(mrb->exc)), "TypeError");
  mrb->exc = nullptr;

  mrb_close(mrb);
}

}  // namespace

// Kerning kept for ASCII pairs is the library's, whichever way round a pair
// comes, the first time and every time after; pairs outside ASCII still kern.
TEST_F(FontsTest, KeptKerningIsTheLibrarysInEitherOrder) {
  font *f = rc->default_font;
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->ascii_kerning, nullptr) << "DejaVu Sans has kerning";
  const uint32_t pairs[][2] = {{'A', 'V'}, {'V', 'A'}, {'T', 'o'}, {'o', 'T'}, {'L', 'T'},
                               {' ', 'A'}, {'~', '~'}, {'A', 0xC0}, {0xC0, 'V'}, {'Y', 0x2019}};
  float scale = font_pixel_scale(f, 22);
  int kerned = 0;
  for (const auto &pair : pairs) {
    int expected = stbtt_GetGlyphKernAdvance(&f->info, font_glyph_index(f, pair[0]), font_glyph_index(f, pair[1]));
    if (expected != 0) kerned++;
    for (int time = 0; time < 2; time++) {
      EXPECT_FLOAT_EQ(font_kern_px(f, pair[0], pair[1], scale), static_cast<float>(expected) * scale)
          << "U+" << std::hex << pair[0] << " U+" << pair[1] << ", time " << time;
    }
  }
  EXPECT_GE(kerned, 4) << "the table must hold pairs that kern";
}

// Label drawing advances by each glyph's unrounded advance, measuring by its
// whole pixels, and both add the same kerning: for text whose every glyph
// exists, the drawn width is the measured one plus the advances' fractions.
TEST_F(FontsTest, DrawnWidthIsTheMeasuredWidthPlusTheAdvancesFractions) {
  font *f = rc->default_font;
  const char *const texts[] = {"A", "AV", "Lumen forge", "Wolf, Ta!", "\xC3\xA9t\xC3\xA9"};
  for (uint32_t px : {22u, 40u, 102u}) {
    float scale = font_pixel_scale(f, static_cast<float>(px));
    for (const char *text : texts) {
      float measured = -1.0f;
      text_measure(f, text, px, &measured, nullptr);
      float drawn = label_width(f, text, px, scale);
      float fractions = 0.0f;
      int glyphs = 0;
      const char *cursor = text;
      for (uint32_t cp = utf8codepoint(&cursor); cp != 0; cp = utf8codepoint(&cursor)) {
        glyph *g = glyph_get(f, cp, px);
        ASSERT_NE(g, nullptr) << cp;
        fractions += g->advance - std::trunc(g->advance);
        glyphs++;
      }
      EXPECT_NEAR(drawn - measured, fractions, 1e-3) << text << " at " << px;
      EXPECT_GE(drawn - measured, 0.0f) << text << " at " << px;
      EXPECT_LT(drawn - measured, static_cast<float>(glyphs)) << text << " at " << px;
    }
  }
}
