// Label drawing: pixel heights, alignment, and rasterising at the output's
// resolution when the window is larger than the game's logical size.
#include <cmath>
#include "render/fonts.h"
#include "render/render_draw.h"
#include "render/render_ops.h"
#include "render/textures.h"
#include "render_test_support.h"

namespace {

const rgba BLACK = {0, 0, 0, 255};
const rgba WHITE = {255, 255, 255, 255};

TEST(LabelPixelHeightTest, SizeStepsToPixelHeights) {
  struct size_case {
    float size;
    uint32_t px;
  };
  const size_case cases[] = {{0, 22},   {1, 24},   {116, 254}, {117, 255}, {-11, 0},    {-12, 255},
                             {0.5f, 23}, {-11.4f, 0}, {1e30f, 255}, {-1e30f, 255}, {NAN, 255}};
  for (const size_case &c : cases) EXPECT_EQ(label_pixel_height(c.size), c.px) << c.size;
}

// Whole size steps draw at the height calcstringbox measures at; drawing
// stops at 255 where measuring goes on (and wraps below step -11).
TEST(LabelPixelHeightTest, WholeStepsDrawAtTheMeasuredHeight) {
  for (int step = -11; step <= 116; step++) {
    EXPECT_EQ(label_pixel_height(static_cast<float>(step)), text_pixel_height(static_cast<uint32_t>(step))) << step;
  }
  EXPECT_EQ(label_pixel_height(117), 255u);
  EXPECT_EQ(text_pixel_height(117), 256u);
  EXPECT_EQ(label_pixel_height(-12), 255u);
  EXPECT_EQ(text_pixel_height(static_cast<uint32_t>(-12)), 0xFFFFFFFEu);
}

// Coordinates truncate toward zero; beyond the 32-bit range they saturate,
// and NaN is 0.
TEST(TruncationTest, TowardZeroSaturatingAndNaNIsZero) {
  struct trunc_case {
    float value;
    int32_t truncated;
  };
  const trunc_case cases[] = {{0.0f, 0},
                              {-0.0f, 0},
                              {2.9f, 2},
                              {-2.9f, -2},
                              {2147483520.0f, 2147483520},
                              {-2147483520.0f, -2147483520},
                              {2147483648.0f, INT32_MAX},
                              {-2147483648.0f, INT32_MIN},
                              {1e30f, INT32_MAX},
                              {-1e30f, INT32_MIN},
                              {INFINITY, INT32_MAX},
                              {-INFINITY, INT32_MIN},
                              {NAN, 0}};
  for (const trunc_case &c : cases) EXPECT_EQ(trunc_i32(c.value), c.truncated) << c.value;
}

// Columns [first, last] that hold any lit pixel of the screen.
std::pair<int, int> lit_columns(const std::vector<uint8_t> &pixels, int w, int h) {
  int first = w, last = -1;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (pixels[(static_cast<size_t>(y) * w + x) * 4] > 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

class LabelTest : public RenderTest {
 protected:
  std::pair<int, int> draw_label_alone(float x, const char *text, uint32_t alignment, float size = 0) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 0);
    put_pass_header(b, BLACK, nullptr, 320, 180);
    put_label(b, x, 120, text, nullptr, size, alignment, WHITE);
    put_end_pass(b);
    run(b);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = output_pixels(&w, &h);
    return lit_columns(pixels, w, h);
  }
};

TEST_F(LabelTest, AlignmentPlacesTheTextAroundX) {
  auto left = draw_label_alone(100, "Hello", LABEL_ALIGN_LEFT);
  EXPECT_GE(left.first, 100);
  EXPECT_LE(left.first, 103);
  auto right = draw_label_alone(200, "Hello", LABEL_ALIGN_RIGHT);
  EXPECT_LE(right.second, 200);
  EXPECT_GE(right.second, 196);
  EXPECT_EQ(right.second - right.first, left.second - left.first);
  auto centre = draw_label_alone(160, "Hello", LABEL_ALIGN_CENTER);
  EXPECT_NEAR((centre.first + centre.second) / 2.0, 160.0, 2.0);
  // Unknown alignments act as left.
  EXPECT_EQ(draw_label_alone(100, "Hello", 7), left);
}

TEST_F(LabelTest, MissingGlyphsAreSkippedWithoutAdvancing) {
  auto plain = draw_label_alone(50, "AB", LABEL_ALIGN_LEFT);
  EXPECT_EQ(draw_label_alone(50, "A\xE4\xB8\x80\xFF" "B", LABEL_ALIGN_LEFT), plain);
}

TEST_F(LabelTest, LabelTopIsAtY) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 1, 0);
  put_pass_header(b, BLACK, nullptr, 320, 180);
  put_label(b, 10, 100, "H", nullptr, 0, LABEL_ALIGN_LEFT, WHITE);
  put_end_pass(b);
  run(b);
  // The pen starts at screen row 80 and moves down by the ascent to the
  // baseline; a capital sits on the baseline and reaches up near the top.
  font *f = rc->default_font;
  float baseline = 80 + font_ascent_px(f, font_pixel_scale(f, 22));
  glyph *h = glyph_lookup(f->glyphs, glyph_key('H', 22));
  ASSERT_NE(h, nullptr);
  int top = static_cast<int>(baseline + h->y0);
  EXPECT_EQ(screen_pixel(12, top + 2), WHITE);
  EXPECT_EQ(screen_pixel(12, top - 2), BLACK);
  EXPECT_GT(top, 80);
}

// The window is twice the logical size: labels on the screen are rasterised
// in output pixels.
class ScaledLabelTest : public LabelTest {
 protected:
  int window_width() const override { return 640; }
  int window_height() const override { return 360; }
};

TEST_F(ScaledLabelTest, RasterisesAtTheOutputScaleUpTo255) {
  ASSERT_EQ(rc->output_width, 640);
  draw_label_alone(10, "A", LABEL_ALIGN_LEFT, 0);
  draw_label_alone(10, "B", LABEL_ALIGN_LEFT, 60);
  font *f = rc->default_font;
  EXPECT_NE(glyph_lookup(f->glyphs, glyph_key('A', 44)), nullptr);
  EXPECT_NE(glyph_lookup(f->glyphs, glyph_key('B', 255)), nullptr);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(rc->renderer, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
}

// Kerning is added to advances of the glyphs as drawn, so it must be scaled
// for the drawn height, not the logical one.
TEST_F(ScaledLabelTest, KerningUsesTheDrawnScale) {
  auto v_alone = draw_label_alone(10, "V", LABEL_ALIGN_LEFT);
  auto av = draw_label_alone(10, "AV", LABEL_ALIGN_LEFT);
  font *f = rc->default_font;
  glyph *a = glyph_lookup(f->glyphs, glyph_key('A', 44));
  ASSERT_NE(a, nullptr);
  float kern_drawn = font_kern_px(f, 'A', 'V', font_pixel_scale(f, 44));
  float kern_logical = font_kern_px(f, 'A', 'V', font_pixel_scale(f, 22));
  int expected = static_cast<int>(a->advance + kern_drawn);
  ASSERT_NE(expected, static_cast<int>(a->advance + kern_logical)) << "the case must tell the two apart";
  // Both labels start on a whole output pixel, so V moves by exactly this.
  EXPECT_EQ(av.second - v_alone.second, expected);
}

// A label inside a render-target pass must leave the target's own scale
// alone, so what follows it in the pass lands where it belongs.
TEST_F(ScaledLabelTest, LabelInARenderTargetKeepsTheTargetsScale) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 2, 0);
  put_pass_header(b, {0, 0, 255, 255}, "panel", 100, 100);
  put_label(b, 5, 95, "A", nullptr, 0, LABEL_ALIGN_LEFT, WHITE);
  put_solid(b, 0, 0, 50, 50, {0, 255, 0, 255});
  put_end_pass(b);
  put_pass_header(b, BLACK, nullptr, 320, 180);
  put_end_pass(b);
  run(b);
  SDL_Texture *panel = texture_cache_get(rc, "panel")->texture;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(texture_pixel(panel, 25, 75), (rgba{0, 255, 0, 255}));
  EXPECT_EQ(texture_pixel(panel, 49, 50), (rgba{0, 255, 0, 255}));
  EXPECT_EQ(texture_pixel(panel, 75, 75), (rgba{0, 0, 255, 255}));
  // Drawn 1:1 into the target: the logical-size glyph was used.
  EXPECT_NE(glyph_lookup(rc->default_font->glyphs, glyph_key('A', 22)), nullptr);
  EXPECT_EQ(glyph_lookup(rc->default_font->glyphs, glyph_key('A', 44)), nullptr);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(rc->renderer, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
}

}  // namespace
