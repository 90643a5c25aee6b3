// Batched drawing on a GL renderer (run under Xvfb): a scene of turned,
// flipped, tinted and cropped sprites, labels, solids, borders, lines and a
// render target is drawn once through the quad batch and once record by
// record, and the two pictures must match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "render/fonts.h"
#include "render/render_commands.h"
#include "render/quad_batch.h"
#include "render/render_ops.h"
#include "render_test_support.h"

namespace {

// Channels may differ by this much anywhere (colour rounding)...
constexpr int CHANNEL_TOLERANCE = 2;
// ...and by more only on this many pixels in a thousand of the picture:
// where a pixel's centre falls exactly on a texel edge of a turned sprite
// (or on a triangle's edge), the driver turning a copy and the batch giving
// turned corners round it to either side. This scene has about 22 such
// pixels of 57,600 (0.4 in a thousand).
constexpr int EDGE_PIXELS_PER_THOUSAND = 2;

class BatchedDrawing : public RenderTest {
 protected:
  bool hidden_window() const override { return false; }

  void SetUp() override {
    RenderTest::SetUp();
    if (HasFatalFailure()) return;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(rc->renderer, &info), 0);
    ASSERT_FALSE(info.flags & SDL_RENDERER_SOFTWARE) << "expected a GL renderer, got " << info.name;
    ASSERT_NE(rc->batch, nullptr) << "a GL renderer draws through the batch";
    put_png("sprites/quads.png", quadrant_image(), 32, 32);
  }

  // Four quadrants of distinct colours, shaded across, the bottom-right
  // half transparent: flips, crops and tints all show.
  static std::vector<uint8_t> quadrant_image() {
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; y++) {
      for (int x = 0; x < 32; x++) {
        uint8_t *p = &pixels[(y * 32 + x) * 4];
        int quadrant = (y / 16) * 2 + x / 16;
        p[0] = static_cast<uint8_t>(quadrant == 0 || quadrant == 3 ? 255 : x * 6);
        p[1] = static_cast<uint8_t>(quadrant == 1 || quadrant == 3 ? 255 : y * 6);
        p[2] = static_cast<uint8_t>(quadrant == 2 ? 255 : 40);
        p[3] = static_cast<uint8_t>(quadrant == 3 ? 128 : 255);
      }
    }
    return pixels;
  }

  // The frame `scene` writes, drawn with and without the batch.
  void draw_both_ways(const std::function<void(message_buffer *)> &scene, std::vector<uint8_t> *batched,
                      std::vector<uint8_t> *single) {
    int w = 0, h = 0;
    message_buffer *first = frame();
    scene(first);
    run(first);
    *batched = output_pixels(&w, &h);
    quad_batch *batch = rc->batch;
    rc->batch = nullptr;
    message_buffer *second = frame();
    scene(second);
    run(second);
    *single = output_pixels(&w, &h);
    rc->batch = batch;
  }

  // Fails when more pixels than `per_thousand` in a thousand differ by more
  // than the channel tolerance.
  void expect_same_picture(const std::vector<uint8_t> &batched, const std::vector<uint8_t> &single,
                           int per_thousand) {
    ASSERT_EQ(batched.size(), single.size());
    size_t pixels = batched.size() / 4, off = 0, first_off = pixels;
    int worst = 0;
    for (size_t i = 0; i < pixels; i++) {
      int diff = 0;
      for (int c = 0; c < 4; c++) diff = std::max(diff, std::abs(batched[i * 4 + c] - single[i * 4 + c]));
      worst = std::max(worst, diff);
      if (diff > CHANNEL_TOLERANCE) {
        if (off++ == 0) first_off = i;
      }
    }
    EXPECT_LE(off * 1000, pixels * per_thousand)
        << off << " of " << pixels << " pixels differ by more than " << CHANNEL_TOLERANCE << " (the largest "
        << worst << "); the first at pixel " << first_off;
  }

  // Pixels unlike the background: the scene must draw something.
  static size_t drawn_pixels(const std::vector<uint8_t> &picture, rgba background) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < picture.size(); i += 4) {
      if (picture[i] != background.r || picture[i + 1] != background.g || picture[i + 2] != background.b) count++;
    }
    return count;
  }
};

const rgba BACKGROUND = {30, 40, 50, 255};

void write_scene(message_buffer *b) {
  put_default_grid(b, 180);
  put_passes(b, 2, 0);
  // A render target, drawn below as a sprite.
  put_pass_header(b, rgba{0, 0, 0, 0}, "target", 48, 48);
  put_solid(b, 4, 4, 40, 20, rgba{200, 30, 30, 255});
  sprite_args inner;
  inner.path = "sprites/quads.png";
  inner.x = 10, inner.y = 10, inner.w = 30, inner.h = 30, inner.angle = 20;
  put_sprite(b, inner);
  put_end_pass(b);

  put_pass_header(b, BACKGROUND);
  // Far larger than the screen: drawn as clipped triangles.
  sprite_args huge;
  huge.path = "sprites/quads.png";
  huge.x = -3000, huge.y = -3000, huge.w = 6400, huge.h = 6400, huge.angle = 10, huge.a = 50;
  put_sprite(b, huge);
  put_solid(b, 5, 5, 60, 40, rgba{250, 250, 0, 160});
  const struct {
    float x, y, w, h, angle;
    uint32_t r, g, b, a;
    uint32_t flip_h, flip_v;
    float source_x, source_y, source_w, source_h;
    float tile_x, tile_y, tile_w, tile_h;
    float anchor_x, anchor_y;
  } sprites[] = {
      {20, 20, 32, 32, 0, 255, 255, 255, 255, 0, 0, 0, 0, -1, -1, 0, 0, -1, -1, 0.5f, 0.5f},
      {60, 20, 40, 24, 30, 255, 128, 64, 255, 1, 0, 0, 0, -1, -1, 0, 0, -1, -1, 0.5f, 0.5f},
      {110, 20, 32, 32, 45, 255, 255, 255, 140, 0, 1, 0, 0, -1, -1, 0, 0, -1, -1, 0.5f, 0.5f},
      {150, 20, 28, 36, 90, 90, 255, 200, 255, 1, 1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0},
      {190, 20, 33, 17, 137.5f, 255, 255, 255, 255, 0, 0, 4, 6, 20, 14, 0, 0, -1, -1, 1, 1},
      {230, 20, 30, 30, -15, 255, 255, 255, 255, 1, 0, 0, 0, -1, -1, 8, 8, 16, 16, 0.25f, 0.75f},
      {270, 20, 24, 40, 200, 255, 255, 255, 255, 0, 0, 20, 0, 30, 40, 0, 0, -1, -1, 0.5f, 0.5f},
      {20, 70, 50, 50, 0, 255, 255, 255, 255, 0, 1, 3, 5, 11, 13, 0, 0, -1, -1, 0.5f, 0.5f},
      {80, 70, 31, 29, 271, 10, 200, 255, 200, 0, 0, 0, 0, -1, -1, 16, 0, 16, 16, 0.5f, 0.5f},
  };
  for (const auto &s : sprites) {
    sprite_args a;
    a.path = "sprites/quads.png";
    a.x = s.x, a.y = s.y, a.w = s.w, a.h = s.h, a.angle = s.angle;
    a.r = s.r, a.g = s.g, a.b = s.b, a.a = s.a;
    a.flip_h = s.flip_h, a.flip_v = s.flip_v;
    a.source_x = s.source_x, a.source_y = s.source_y, a.source_w = s.source_w, a.source_h = s.source_h;
    a.tile_x = s.tile_x, a.tile_y = s.tile_y, a.tile_w = s.tile_w, a.tile_h = s.tile_h;
    a.anchor_x = s.anchor_x, a.anchor_y = s.anchor_y;
    put_sprite(b, a);
  }
  // Solids, a border and a line between sprites of one texture: each must
  // land between them, not after.
  put_solid(b, 20, 35, 70, 10, rgba{0, 200, 0, 200});
  put_border(b, 25, 25, 60, 30, rgba{255, 255, 255, 255});
  write_rect_command(b, RENDER_OP_LINE, rect_command{10, 60, 120, 100, 255, 0, 255, 255});
  sprite_args over;
  over.path = "sprites/quads.png";
  over.x = 40, over.y = 28, over.w = 30, over.h = 30, over.angle = 60, over.a = 220;
  put_sprite(b, over);
  put_label(b, 130, 170, "Batched, left.", nullptr, 0, LABEL_ALIGN_LEFT, rgba{255, 255, 255, 255});
  put_label(b, 200, 140, "Centred WAVE", nullptr, 4, LABEL_ALIGN_CENTER, rgba{255, 200, 0, 180});
  put_label(b, 318, 110, "right AV", nullptr, -3, LABEL_ALIGN_RIGHT, rgba{0, 255, 255, 255});
  sprite_args target;
  target.path = "target";
  target.x = 140, target.y = 60, target.w = 48, target.h = 48, target.angle = 15;
  put_sprite(b, target);
  sprite_args missing;
  missing.path = "sprites/missing.png";
  missing.x = 200, missing.y = 60, missing.w = 40, missing.h = 30, missing.angle = 5;
  put_sprite(b, missing);
  put_solid(b, 250, 60, 40, 40, rgba{255, 0, 0, 100});
  put_label(b, 250, 95, "over", nullptr, 0, LABEL_ALIGN_LEFT, rgba{255, 255, 255, 255});
  put_end_pass(b);
}

TEST_F(BatchedDrawing, SceneMatchesTheRecordByRecordPicture) {
  std::vector<uint8_t> batched, single;
  draw_both_ways(write_scene, &batched, &single);
  EXPECT_GT(drawn_pixels(single, BACKGROUND), single.size() / 4 / 2) << "the scene drew little";
  expect_same_picture(batched, single, EDGE_PIXELS_PER_THOUSAND);
}

// Upright sprites at their own size, solids, borders, lines and labels
// crossing each other: no pixel sits on a texel edge, so the pictures agree
// everywhere, and a record drawn out of order would show.
TEST_F(BatchedDrawing, UprightRecordsKeepTheirOrderExactly) {
  auto scene = [](message_buffer *b) {
    put_default_grid(b, 180);
    put_passes(b, 1, 0);
    put_pass_header(b, BACKGROUND);
    for (int i = 0; i < 6; i++) {
      float x = 10.0f + 45 * i;
      sprite_args a;
      a.path = "sprites/quads.png";
      a.x = x, a.y = 40, a.w = 32, a.h = 32, a.flip_h = i & 1, a.a = 255 - 30 * i;
      put_sprite(b, a);
      put_solid(b, x - 5, 50, 42, 8, rgba{0, 200, 0, 200});
      write_rect_command(b, RENDER_OP_LINE, rect_command{x, 20, x + 30, 90, 255, 0, 255, 255});
      put_solid(b, x - 3, 66, 40, 6, rgba{0, 100, 250, 220});
      put_border(b, x + 2, 30, 20, 50, rgba{255, 255, 255, 255});
      a.x = x + 10, a.y = 60, a.r = 128;
      put_sprite(b, a);
      put_label(b, x, 80, "Ab", nullptr, 0, LABEL_ALIGN_LEFT, rgba{255, 255, 0, 255});
      put_solid(b, x + 8, 58, 6, 30, rgba{255, 60, 60, 255});
    }
    put_end_pass(b);
  };
  std::vector<uint8_t> batched, single;
  draw_both_ways(scene, &batched, &single);
  EXPECT_GT(drawn_pixels(single, BACKGROUND), 5000u);
  expect_same_picture(batched, single, 0);
}

// Labels of new sizes while the font may keep one page: each new size drops
// the page the glyphs gathered before it were drawn from.
TEST_F(BatchedDrawing, GlyphPagesDroppedWhileGatheringStillDraw) {
  font *f = rc->default_font;
  f->glyphs->page_budget = 1;
  auto scene = [](message_buffer *b) {
    put_default_grid(b, 180);
    put_passes(b, 1, 0);
    put_pass_header(b, BACKGROUND);
    for (int i = 0; i < 4; i++) {
      put_label(b, 10, 170 - 40.0f * i, "Page after page", nullptr, static_cast<float>(i * 3), LABEL_ALIGN_LEFT,
                rgba{255, 255, 255, 255});
    }
    put_end_pass(b);
  };
  std::vector<uint8_t> batched, single;
  draw_both_ways(scene, &batched, &single);
  EXPECT_GT(drawn_pixels(single, BACKGROUND), 1000u);
  expect_same_picture(batched, single, 0);
}

}  // namespace
