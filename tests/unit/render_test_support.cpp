// Shared set-up for rendering tests and short forms of the codec's writers for
// hand-made frame buffers.
#include "render_test_support.h"
#include <lodepng.h>
#include <physfs.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "base/host_state.h"
#include "render/fonts.h"
#include "render/render_interpreter.h"
#include "render/render_commands.h"
#include "render/textures.h"

namespace fs = std::filesystem;

// Implements the rendering test fixture and thin wrappers that encode render commands into message
// buffers. SetUp creates a temporary game directory holding a copy of the default font, starts SDL
// video, mounts the directory in PhysicsFS, initialises the buffer pool and creates a render
// context. Tests take buffers from frame(), fill them with the put_ writers, run them through
// execute_render_buffer, then read pixels back from the renderer or from decoded PNG files.
// TearDown undoes SetUp in reverse, releasing tracked frames before the pool is destroyed.
std::ostream &operator<<(std::ostream &out, const rgba &c) {
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

void RenderTest::SetUp() {
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the created
  // directory's path.
  char pattern[] = "/tmp/lumenforge_render_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  game_dir = pattern;
  fs::copy_file(DEFAULT_FONT_PATH, game_dir + "/font.ttf");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_NE(PHYSFS_init(nullptr), 0);
  // The game directory joins the PhysicsFS search path, so files written later by put_file can be
  // found through it.
  ASSERT_NE(PHYSFS_mount(game_dir.c_str(), nullptr, 1), 0);
  ASSERT_EQ(buffer_pool_init(), 1);
  rc = render_context_create(false, hidden_window(), logical_width(), logical_height(), window_width(),
                             window_height(), -1, -1);
  ASSERT_NE(rc, nullptr) << SDL_GetError();
  // This points into game_dir's storage, so game_dir must stay unchanged while rc is alive.
  rc->screenshot_dir = game_dir.c_str();
  if (window_width() != -1) {
    // The size-change event is read by the main-thread frame; tests read the
    // output size themselves.
    SDL_GetRendererOutputSize(rc->renderer, &rc->output_width, &rc->output_height);
  }
}

void RenderTest::TearDown() {
  // Only buffers handed out by frame() are released here; buffers a test takes straight from
  // buffer_acquire are not in this list.
  for (message_buffer *b : frames) buffer_release(b);
  frames.clear();
  if (rc) {
    // The caches are freed with rc, before the context itself is destroyed.
    font_cache_free(rc);
    texture_cache_free(rc);
    render_context_destroy(rc);
    rc = nullptr;
  }
  buffer_pool_destroy();
  PHYSFS_deinit();
  SDL_Quit();
  // The error_code overload keeps a failed removal from throwing during tear-down.
  std::error_code ignored;
  fs::remove_all(game_dir, ignored);
}

void RenderTest::put_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  fs::path full = game_path(path);
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void RenderTest::put_png(const std::string &path, const std::vector<uint8_t> &pixels, unsigned w, unsigned h) {
  unsigned char *png = nullptr;
  size_t length = 0;
  ASSERT_EQ(lodepng_encode32(&png, &length, pixels.data(), w, h), 0u);
  put_file(path, std::vector<uint8_t>(png, png + length));
  free(png);
}

message_buffer *RenderTest::frame() {
  message_buffer *b = buffer_acquire();
  frames.push_back(b);
  return b;
}

void RenderTest::run(message_buffer *buf, bool skip, bool replay) {
  // Skip wins over replay: run(b, true, true) runs in skip mode.
  execute_render_buffer(rc, buf, skip ? RENDER_MODE_SKIP : replay ? RENDER_MODE_REPLAY : RENDER_MODE_FULL);
}

rgba RenderTest::screen_pixel(int x, int y) {
  uint8_t p[4] = {0, 0, 0, 0};
  SDL_Rect rect = {x, y, 1, 1};
  // The rectangle and the 4-byte pitch cover one pixel. On little-endian hosts ABGR8888 lays the
  // bytes out as R, G, B, A, matching rgba's field order.
  EXPECT_EQ(SDL_RenderReadPixels(rc->renderer, &rect, SDL_PIXELFORMAT_ABGR8888, p, 4), 0) << SDL_GetError();
  return rgba{p[0], p[1], p[2], p[3]};
}

rgba RenderTest::texture_pixel(SDL_Texture *texture, int x, int y) {
  // The previous target is restored afterwards so later drawing is not left redirected to the
  // texture.
  SDL_Texture *previous = SDL_GetRenderTarget(rc->renderer);
  EXPECT_EQ(SDL_SetRenderTarget(rc->renderer, texture), 0) << SDL_GetError();
  rgba c = screen_pixel(x, y);
  SDL_SetRenderTarget(rc->renderer, previous);
  return c;
}

std::vector<uint8_t> RenderTest::output_pixels(int *w, int *h) {
  // A logical size of 0 x 0 turns off logical scaling, so the read covers real output pixels; it
  // is restored from rc's logical size afterwards.
  SDL_RenderSetLogicalSize(rc->renderer, 0, 0);
  SDL_GetRendererOutputSize(rc->renderer, w, h);
  // Four bytes per pixel: a 640 x 360 output needs 921600 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(*w) * *h * 4);
  EXPECT_EQ(SDL_RenderReadPixels(rc->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), *w * 4), 0)
      << SDL_GetError();
  SDL_RenderSetLogicalSize(rc->renderer, rc->logical_width, rc->logical_height);
  return pixels;
}

void put_grid(message_buffer *b, float ox, float oy, int32_t direction) {
  write_grid_command(b, grid_command{ox, oy, direction});
}

void put_default_grid(message_buffer *b, int logical_height) {
  // The origin sits at y = logical_height with direction -1; for a height of 180 that is (0, 180).
  put_grid(b, 0, static_cast<float>(logical_height), -1);
}

void put_passes(message_buffer *b, uint32_t count, uint32_t screenshot_flag) {
  write_passes_command(b, passes_command{count, screenshot_flag});
}

void put_pass_header(message_buffer *b, rgba bg, const char *target, uint32_t w, uint32_t h, uint32_t transient) {
  write_pass_header(b, pass_header{bg.r, bg.g, bg.b, bg.a, record_text_of(target), w, h, transient});
}

void put_end_pass(message_buffer *b) { write_end_pass(b); }

void put_solid(message_buffer *b, float x, float y, float w, float h, rgba c) {
  write_rect_command(b, RENDER_OP_SOLID, rect_command{x, y, w, h, c.r, c.g, c.b, c.a});
}

void put_border(message_buffer *b, float x, float y, float w, float h, rgba c) {
  write_rect_command(b, RENDER_OP_BORDER, rect_command{x, y, w, h, c.r, c.g, c.b, c.a});
}

void put_sprite(message_buffer *b, const sprite_args &s) {
  write_sprite_command(b, sprite_command{s.x, s.y, s.w, s.h, record_text_of(s.path), s.angle, s.a, s.r, s.g, s.b,
                                         s.tile_x, s.tile_y, s.tile_w, s.tile_h, s.flip_h, s.flip_v, s.anchor_x,
                                         s.anchor_y, s.source_x, s.source_y, s.source_w, s.source_h});
}

void put_label(message_buffer *b, float x, float y, const char *text, const char *font_path, float size,
               uint32_t alignment, rgba c) {
  write_label_command(b, label_command{x, y, record_text_of(text), size, alignment, c.r, c.g, c.b, c.a,
                                       record_text_of(font_path)});
}

void put_screenshot(message_buffer *b, const char *path, float x, float y, float w, float h, int32_t tolerance,
                    rgba key) {
  write_screenshot_command(b, screenshot_command{record_text_of(path), x, y, w, h, static_cast<uint32_t>(tolerance),
                                                 key.r, key.g, key.b, key.a});
}

void put_upload(message_buffer *b, const char *name, uint32_t w, uint32_t h, const std::vector<uint8_t> &pixels) {
  static const char none = 0;
  // An empty vector's data() may be null, so a static zero byte stands in as the pointer while the
  // length stays 0.
  const char *bytes = pixels.empty() ? &none : reinterpret_cast<const char *>(pixels.data());
  write_upload_command(b, upload_command{record_text_of(name), w, h, record_text{bytes, pixels.size()}});
}

bool load_png(const std::string &file, std::vector<uint8_t> *pixels, unsigned *w, unsigned *h) {
  unsigned char *out = nullptr;
  if (lodepng_decode32_file(&out, w, h, file.c_str()) != 0) {
    free(out);
    return false;
  }
  // The decoded buffer holds w * h * 4 bytes. It is copied into the vector and then freed; on
  // failure free(nullptr) is harmless.
  pixels->assign(out, out + static_cast<size_t>(*w) * *h * 4);
  free(out);
  return true;
}

rgba pixel_at(const std::vector<uint8_t> &pixels, unsigned w, unsigned x, unsigned y) {
  // Rows are packed at w pixels each: with w = 320, pixel (5, 175) starts at (175 * 320 + 5) * 4 =
  // 224020.
  const uint8_t *p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
  return rgba{p[0], p[1], p[2], p[3]};
}
