// Screenshots read back from the canvas and written as PNG files into the
// game directory, and frames queued faster than the main thread draws them.
#include <filesystem>
#include "render/render_draw.h"
#include "render/render_frame.h"
#include "render/render_ops.h"
#include "render/textures.h"
#include "render_test_support.h"

namespace fs = std::filesystem;

namespace {

const rgba BLACK = {0, 0, 0, 255};
const rgba BLUE = {0, 0, 255, 255};
const rgba TRANSPARENT = {0, 0, 0, 0};

class ScreenshotTest : public RenderTest {
 protected:
  // A frame whose one screen pass goes to the canvas too: the scene is a
  // black background, a (10, 10, 10) square at logical (0, 0) and a
  // (250, 0, 0) square at logical (20, 0), each 10 x 10.
  message_buffer *scene_frame(rgba background = BLACK) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 1);
    put_pass_header(b, background, nullptr, 320, 180);
    put_solid(b, 0, 0, 10, 10, {10, 10, 10, 255});
    put_solid(b, 20, 0, 10, 10, {250, 0, 0, 255});
    put_end_pass(b);
    return b;
  }
  bool shot(const std::string &path, std::vector<uint8_t> *pixels, unsigned *w, unsigned *h) {
    return load_png(game_path(path), pixels, w, h);
  }
};

TEST_F(ScreenshotTest, ColourKeyWithTolerance) {
  struct key_case {
    int32_t tolerance;
    rgba key;
    uint8_t black_alpha, grey_alpha, red_alpha;
  };
  const key_case cases[] = {
      {0, {0, 0, 0, 0}, 0, 255, 255},
      {10, {0, 0, 0, 0}, 0, 0, 255},
      {9, {0, 0, 0, 0}, 0, 255, 255},
      {-1, {0, 0, 0, 0}, 255, 255, 255},
      {5, {255, 0, 0, 128}, 255, 255, 128},
  };
  int n = 0;
  for (const key_case &c : cases) {
    message_buffer *b = scene_frame();
    std::string path = "shot" + std::to_string(n++) + ".png";
    put_screenshot(b, path.c_str(), 0, 0, 320, 180, c.tolerance, c.key);
    run(b);
    std::vector<uint8_t> pixels;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(shot(path, &pixels, &w, &h)) << path;
    ASSERT_EQ(w, 320u);
    ASSERT_EQ(h, 180u);
    EXPECT_EQ(pixel_at(pixels, w, 100, 50).a, c.black_alpha) << "tolerance " << c.tolerance;
    EXPECT_EQ(pixel_at(pixels, w, 5, 175), (rgba{10, 10, 10, c.grey_alpha})) << "tolerance " << c.tolerance;
    EXPECT_EQ(pixel_at(pixels, w, 25, 175), (rgba{250, 0, 0, c.red_alpha})) << "tolerance " << c.tolerance;
  }
}

TEST_F(ScreenshotTest, RectangleIsLogicalFromTheBottomLeftAndTruncated) {
  message_buffer *b = scene_frame();
  put_screenshot(b, "shots/corner.png", 0.0f, 0.0f, 30.9f, 10.5f, -1, BLACK);
  run(b);
  std::vector<uint8_t> pixels;
  unsigned w = 0, h = 0;
  ASSERT_TRUE(shot("shots/corner.png", &pixels, &w, &h));
  EXPECT_EQ(w, 30u);
  EXPECT_EQ(h, 10u);
  // The flipped rectangle's top is 180 - 10.5 = 169.5, truncated to 169:
  // one row above the squares.
  EXPECT_EQ(pixel_at(pixels, w, 0, 0), BLACK);
  EXPECT_EQ(pixel_at(pixels, w, 0, 1), (rgba{10, 10, 10, 255}));
  EXPECT_EQ(pixel_at(pixels, w, 15, 5), BLACK);
  EXPECT_EQ(pixel_at(pixels, w, 29, 9), (rgba{250, 0, 0, 255}));
}

TEST_F(ScreenshotTest, PartOutsideTheCanvasIsTransparent) {
  message_buffer *b = scene_frame(BLUE);
  // 10 columns left of the canvas and 10 rows below it.
  put_screenshot(b, "edge.png", -10, -10, 30, 30, 0, {255, 255, 255, 0});
  run(b);
  std::vector<uint8_t> pixels;
  unsigned w = 0, h = 0;
  ASSERT_TRUE(shot("edge.png", &pixels, &w, &h));
  ASSERT_EQ(w, 30u);
  ASSERT_EQ(h, 30u);
  EXPECT_EQ(pixel_at(pixels, w, 15, 5), BLUE);
  EXPECT_EQ(pixel_at(pixels, w, 12, 15), (rgba{10, 10, 10, 255}));
  for (unsigned y = 0; y < 30; y++) {
    for (unsigned x = 0; x < 30; x++) {
      if (x < 10 || y >= 20) ASSERT_EQ(pixel_at(pixels, w, x, y), TRANSPARENT) << x << ", " << y;
    }
  }
}

TEST_F(ScreenshotTest, EmptyRectanglesAndReplaysWriteNothing) {
  message_buffer *b = scene_frame();
  put_screenshot(b, "zero.png", 0, 0, 0, 10, 0, BLACK);
  put_screenshot(b, "thin.png", 0, 0, 0.9f, 10, 0, BLACK);
  put_screenshot(b, "", 0, 0, 10, 10, 0, BLACK);
  put_screenshot(b, "flipped.png", 20, 0, -10, 10, 0, BLACK);  // x 10 to 20
  run(b);
  EXPECT_FALSE(fs::exists(game_path("zero.png")));
  EXPECT_FALSE(fs::exists(game_path("thin.png")));
  std::vector<uint8_t> pixels;
  unsigned w = 0, h = 0;
  ASSERT_TRUE(shot("flipped.png", &pixels, &w, &h));
  EXPECT_EQ(w, 10u);

  message_buffer *replayed = scene_frame();
  put_screenshot(replayed, "replayed.png", 0, 0, 10, 10, 0, BLACK);
  run(replayed, false, true);
  EXPECT_FALSE(fs::exists(game_path("replayed.png")));
}

TEST_F(ScreenshotTest, NoCanvasNoScreenshot) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 1, 0);
  put_pass_header(b, BLUE, nullptr, 320, 180);
  put_end_pass(b);
  put_screenshot(b, "early.png", 0, 0, 10, 10, 0, BLACK);
  run(b);
  EXPECT_EQ(rc->canvas_texture, nullptr);
  EXPECT_FALSE(fs::exists(game_path("early.png")));
}

// Three frames queued between two main-thread frames: the older two run in
// skip mode, yet every upload and screenshot takes effect, in order.
TEST_F(ScreenshotTest, QueuedFramesAllTakeEffectInOrder) {
  const rgba colours[3] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}};
  for (int i = 0; i < 3; i++) {
    message_buffer *b = buffer_acquire();
    std::vector<uint8_t> pixel = {colours[i].r, colours[i].g, colours[i].b, colours[i].a};
    put_upload(b, "tile", 1, 1, pixel);
    put_default_grid(b, logical_height());
    put_passes(b, 1, 1);
    put_pass_header(b, BLACK, nullptr, 320, 180);
    sprite_args s;
    s.path = "tile";
    s.x = 0, s.y = 0, s.w = 320, s.h = 180;
    put_sprite(b, s);
    put_end_pass(b);
    std::string path = "frame" + std::to_string(i) + ".png";
    put_screenshot(b, path.c_str(), 0, 0, 4, 4, -1, BLACK);
    queue_push(rc->frame_queue, b);
  }
  run_render_frame(rc);
  EXPECT_EQ(queue_count(rc->frame_queue), 0);
  for (int i = 0; i < 3; i++) {
    std::vector<uint8_t> pixels;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(shot("frame" + std::to_string(i) + ".png", &pixels, &w, &h)) << i;
    EXPECT_EQ(pixel_at(pixels, w, 1, 1), colours[i]) << i;
  }
  EXPECT_EQ(screen_pixel(160, 90), colours[2]);

  // The kept frame is drawn again without repeating its screenshot.
  fs::remove(game_path("frame2.png"));
  run_render_frame(rc);
  EXPECT_FALSE(fs::exists(game_path("frame2.png")));
  EXPECT_EQ(screen_pixel(160, 90), colours[2]);
}

// A rectangle far larger than the canvas: the canvas's pixels where the
// canvas lies, every other pixel transparent black before the colour key
// (which may make it opaque), and a side past the limit writes no file.
TEST_F(ScreenshotTest, RectangleFarLargerThanTheCanvas) {
  struct key_case {
    rgba key;
    rgba off_canvas;
  };
  const key_case cases[] = {{{255, 255, 255, 0}, TRANSPARENT}, {{0, 0, 0, 255}, {0, 0, 0, 255}}};
  int n = 0;
  for (const key_case &c : cases) {
    message_buffer *b = scene_frame(BLUE);
    std::string path = "large" + std::to_string(n++) + ".png";
    // Logical (-1000, -500) to (1320, 680): the canvas lies at columns
    // 1000 to 1319 and rows 500 to 679 of the picture.
    put_screenshot(b, path.c_str(), -1000, -500, 2320, 1180, 0, c.key);
    run(b);
    std::vector<uint8_t> pixels;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(shot(path, &pixels, &w, &h)) << path;
    ASSERT_EQ(w, 2320u);
    ASSERT_EQ(h, 1180u);
    EXPECT_EQ(pixel_at(pixels, w, 1100, 550), BLUE);
    EXPECT_EQ(pixel_at(pixels, w, 1005, 675), (rgba{10, 10, 10, 255}));
    EXPECT_EQ(pixel_at(pixels, w, 1025, 675), (rgba{250, 0, 0, 255}));
    EXPECT_EQ(pixel_at(pixels, w, 1319, 500), BLUE);
    for (unsigned y = 0; y < h; y++) {
      for (unsigned x = 0; x < w; x++) {
        bool canvas = x >= 1000 && x < 1320 && y >= 500 && y < 680;
        if (!canvas) ASSERT_EQ(pixel_at(pixels, w, x, y), c.off_canvas) << path << " " << x << ", " << y;
      }
    }
  }

  message_buffer *b = scene_frame();
  put_screenshot(b, "too_wide.png", 0, 0, SCREENSHOT_MAX_SIDE + 1.0f, 10, 0, BLACK);
  put_screenshot(b, "too_high.png", 0, 0, 10, SCREENSHOT_MAX_SIDE + 1.0f, 0, BLACK);
  run(b);
  EXPECT_FALSE(fs::exists(game_path("too_wide.png")));
  EXPECT_FALSE(fs::exists(game_path("too_high.png")));
}

}  // namespace
