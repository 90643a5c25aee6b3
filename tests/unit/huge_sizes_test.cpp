// Render targets and sprites far larger than any screen: refused or clipped
// so that memory stays bounded, with one log line per refused size.
#include <sys/resource.h>
#include <string>
#include <vector>
#include "render/render_ops.h"
#include "render/sprite_clip.h"
#include "render/textures.h"
#include "render_test_support.h"

namespace {

const rgba RED = {255, 0, 0, 255};
const rgba BLUE = {0, 0, 255, 255};
const rgba BLACK = {0, 0, 0, 255};

std::vector<std::string> *captured_log = nullptr;

void capture_log(void *, int, SDL_LogPriority, const char *message) {
  if (captured_log) captured_log->push_back(message);
}

long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// What a texture of w x h pixels takes, in MB: a refused or clipped size may
// raise the peak by no more than a tenth of it, where making it would raise
// the peak by all of it.
long texture_mb(long w, long h) { return w * h * 4 / (1024 * 1024); }

class HugeSizesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SDL_LogGetOutputFunction(&saved_output, &saved_data);
    captured_log = &log;
    SDL_LogSetOutputFunction(capture_log, nullptr);
  }
  void TearDown() override {
    SDL_LogSetOutputFunction(saved_output, saved_data);
    captured_log = nullptr;
    RenderTest::TearDown();
  }
  std::vector<std::string> log;
  SDL_LogOutputFunction saved_output = nullptr;
  void *saved_data = nullptr;
};

TEST_F(HugeSizesTest, TargetAboveTheTextureLimitIsRefusedWithOneLogLine) {
  long before = peak_rss_mb();
  for (int round = 0; round < 3; round++) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 2, 0);
    put_pass_header(b, BLUE, "huge", 30000, 30000);
    put_solid(b, 0, 0, 10, 10, RED);
    put_end_pass(b);
    put_pass_header(b, BLACK);
    sprite_args s;
    s.path = "huge";
    s.w = 30000;
    s.h = 30000;
    put_sprite(b, s);
    put_end_pass(b);
    run(b);
  }
  EXPECT_EQ(texture_cache_get(rc, "huge")->texture, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("RENDER: 'huge' is 30000 x 30000 pixels, larger than the renderer's ", 0), 0u) << log[0];
  EXPECT_LT(peak_rss_mb() - before, texture_mb(30000, 30000) / 10);
}

TEST_F(HugeSizesTest, HugeTurnedSpriteIsClippedToTheScreen) {
  std::vector<uint8_t> red(4 * 4 * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  put_png("dot.png", red, 4, 4);
  long before = peak_rss_mb();
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 1, 0);
  put_pass_header(b, BLACK);
  sprite_args s;
  s.path = "dot.png";
  s.x = -10000;
  s.y = -10000;
  s.w = 20000;
  s.h = 20000;
  s.angle = 45;
  put_sprite(b, s);
  put_end_pass(b);
  run(b);
  // The sprite's centre is the screen's origin: its turned square covers
  // the whole screen.
  EXPECT_EQ(screen_pixel(160, 90), RED);
  EXPECT_EQ(screen_pixel(1, 1), RED);
  EXPECT_LT(peak_rss_mb() - before, texture_mb(20000, 20000) / 10);
  EXPECT_TRUE(log.empty());
}

TEST(SpriteClip, KeepsOnlyWhatTheTargetShows) {
  // An unturned 100 x 100 quad half off the left edge of a 50 x 50 target.
  sprite_quad quad = {-50, 0, 100, 100, 50, 50, 0, 0.0f, 0.0f, 1.0f, 1.0f};
  SDL_Vertex v[8];
  int indices[18];
  int n = sprite_clip_to_target(&quad, 50, 50, SDL_Color{255, 255, 255, 255}, v, indices);
  ASSERT_EQ(n, 4);
  float min_u = 1, max_u = 0;
  for (int i = 0; i < n; i++) {
    EXPECT_GE(v[i].position.x, 0.0f);
    EXPECT_LE(v[i].position.x, 50.0f);
    EXPECT_LE(v[i].position.y, 50.0f);
    min_u = std::min(min_u, v[i].tex_coord.x);
    max_u = std::max(max_u, v[i].tex_coord.x);
  }
  EXPECT_FLOAT_EQ(min_u, 0.5f);
  EXPECT_FLOAT_EQ(max_u, 1.0f);
  // Entirely outside: nothing.
  quad.x = 1000;
  EXPECT_EQ(sprite_clip_to_target(&quad, 50, 50, SDL_Color{}, v, indices), 0);
  EXPECT_FALSE(sprite_needs_clipping(1280, 720, 1280, 720));
  EXPECT_TRUE(sprite_needs_clipping(20000, 4, 1280, 720));
}

}  // namespace
