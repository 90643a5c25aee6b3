// Shared set-up for rendering tests: SDL video on the dummy driver, PhysicsFS
// with a temporary game directory holding "font.ttf", the buffer pool and a
// real render context; plus short forms of the codec's writers.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "base/message_buffer.h"
#include "render/render_context.h"

// RGBA bytes of one pixel.
struct rgba {
  uint8_t r, g, b, a;
  bool operator==(const rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream &operator<<(std::ostream &out, const rgba &c);

class RenderTest : public ::testing::Test {
 protected:
  // Logical size; the window opens at this size unless a window size is given.
  virtual int logical_width() const { return 320; }
  virtual int logical_height() const { return 180; }
  virtual int window_width() const { return -1; }
  virtual int window_height() const { return -1; }
  // A shown window is needed where the renderer reads back only what is
  // mapped (GL under Xvfb).
  virtual bool hidden_window() const { return true; }

  void SetUp() override;
  void TearDown() override;

  // A file in the game directory (also the write and screenshot directory).
  void put_file(const std::string &path, const std::vector<uint8_t> &bytes);
  std::string game_path(const std::string &path) const { return game_dir + "/" + path; }
  // Writes a PNG of w x h RGBA pixels into the game directory.
  void put_png(const std::string &path, const std::vector<uint8_t> &pixels, unsigned w, unsigned h);

  message_buffer *frame();  // an empty buffer from the pool, released at tear-down
  void run(message_buffer *buf, bool skip = false, bool replay = false);

  // Pixel of the screen (logical coordinates, y from the top) or of a texture.
  rgba screen_pixel(int x, int y);
  rgba texture_pixel(SDL_Texture *texture, int x, int y);
  // The whole screen in output pixels (the logical size is switched off while
  // reading), rows from the top.
  std::vector<uint8_t> output_pixels(int *w, int *h);

  render_context *rc = nullptr;
  std::string game_dir;
  std::vector<message_buffer *> frames;
};

// Frame writers: short forms of the render-command codec's writers.
void put_grid(message_buffer *b, float ox, float oy, int32_t direction);
// The default grid: origin at the bottom-left, y up.
void put_default_grid(message_buffer *b, int logical_height);
void put_passes(message_buffer *b, uint32_t count, uint32_t screenshot_flag);
void put_pass_header(message_buffer *b, rgba background, const char *target = nullptr, uint32_t w = 0,
                     uint32_t h = 0, uint32_t transient = 0);
void put_end_pass(message_buffer *b);
void put_solid(message_buffer *b, float x, float y, float w, float h, rgba c);
void put_border(message_buffer *b, float x, float y, float w, float h, rgba c);

struct sprite_args {
  const char *path = nullptr;
  float x = 0, y = 0, w = 0, h = 0, angle = 0;
  uint32_t r = 255, g = 255, b = 255, a = 255;  // as written: clamped by the reader
  float tile_x = 0, tile_y = 0, tile_w = -1, tile_h = -1;
  float source_x = 0, source_y = 0, source_w = -1, source_h = -1;
  uint32_t flip_h = 0, flip_v = 0;
  float anchor_x = 0.5f, anchor_y = 0.5f;
};
void put_sprite(message_buffer *b, const sprite_args &s);
void put_label(message_buffer *b, float x, float y, const char *text, const char *font_path, float size,
               uint32_t alignment, rgba c);
void put_screenshot(message_buffer *b, const char *path, float x, float y, float w, float h, int32_t tolerance,
                    rgba key);
void put_upload(message_buffer *b, const char *name, uint32_t w, uint32_t h, const std::vector<uint8_t> &pixels);

// Decodes a PNG file into RGBA pixels; false when it cannot be read.
bool load_png(const std::string &file, std::vector<uint8_t> *pixels, unsigned *w, unsigned *h);
rgba pixel_at(const std::vector<uint8_t> &pixels, unsigned w, unsigned x, unsigned y);
