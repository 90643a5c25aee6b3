// Frame-replay harness for bench/gl.sh (not a test: CTest does not run it,
// nothing here passes or fails on time). Builds the frames of the GL
// benchmark cases with the real codec (20,000 32-pixel sprites of one
// texture; 2,000 labels of 20 characters), executes each REPLAY_FRAMES
// times on the GL renderer under Xvfb and prints the median time of
// executing its render commands. Under callgrind with
// --toggle-collect=execute_render_buffer it gives instructions per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/render_interpreter.h"
#include "render/render_ops.h"
#include "render_test_support.h"

namespace {

int env_count(const char *name, int fallback) {
  const char *value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

class FrameReplay : public RenderTest {
 protected:
  int logical_width() const override { return 1280; }
  int logical_height() const override { return 720; }
  bool hidden_window() const override { return false; }

  // A frame with one pass into the screen begun, on the default grid.
  message_buffer *screen_frame() {
    message_buffer *b = frame();
    put_default_grid(b, 720);
    put_passes(b, 1, 0);
    put_pass_header(b, rgba{0, 0, 0, 255});
    return b;
  }

  // Executes the frame once to load what it draws, then REPLAY_FRAMES times,
  // presenting after each as the main thread does; prints the median.
  void replay(const char *name, message_buffer *frame) {
    run(frame);
    SDL_RenderPresent(rc->renderer);
    int count = env_count("REPLAY_FRAMES", 20);
    std::vector<double> times;
    for (int i = 0; i < count; i++) {
      frame->read_pos = 0;
      uint64_t start = SDL_GetPerformanceCounter();
      run(frame);
      times.push_back(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency()));
      SDL_RenderPresent(rc->renderer);
    }
    std::sort(times.begin(), times.end());
    std::printf("REPLAY %s frames=%d bytes=%llu median_ms=%.3f\n", name, count + 1,
                static_cast<unsigned long long>(frame->size), times[times.size() / 2]);
  }
};

TEST_F(FrameReplay, Sprites) {
  std::vector<uint8_t> dot(32 * 32 * 4, 255);
  put_png("sprites/dot.png", dot, 32, 32);
  int n = env_count("REPLAY_N", 20000);
  message_buffer *b = screen_frame();
  for (int i = 0; i < n; i++) {
    sprite_args s;
    s.path = "sprites/dot.png";
    s.x = static_cast<float>((i * 7) % 1248) + 0.5f, s.y = static_cast<float>((i * 13) % 688) + 0.5f;
    s.w = 32, s.h = 32;
    put_sprite(b, s);
  }
  put_end_pass(b);
  replay("gl_sprites", b);
}

TEST_F(FrameReplay, Labels) {
  int n = env_count("REPLAY_N", 2000);
  message_buffer *b = screen_frame();
  for (int i = 0; i < n; i++) {
    put_label(b, static_cast<float>((i * 7) % 1100), static_cast<float>((i * 13) % 700), "Lumenforge draws 20c",
              nullptr, 0, LABEL_ALIGN_LEFT, rgba{static_cast<uint8_t>(i % 256), 255, 255, 255});
  }
  put_end_pass(b);
  replay("gl_labels", b);
}

}  // namespace
