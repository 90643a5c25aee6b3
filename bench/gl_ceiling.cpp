// The ceiling beside the GL benchmark: N 32-pixel quads of the bench's dot
// image bouncing as bench/cases/gl_sprites.rb moves them, all drawn with one
// SDL_RenderGeometry call a frame in a 1280 x 720 window with the runtime's
// renderer flags. What the rasteriser itself manages; prints
// "CEILING fps=..." after a warm-up. Not part of the runtime.
//
//   gl_ceiling N DOT_PNG [SECONDS]
#include <SDL.h>
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: gl_ceiling N DOT_PNG [SECONDS]\n");
    return 2;
  }
  const int n = atoi(argv[1]);
  // SECONDS counts only measured time after the warm-up and defaults to 5. N comes from atoi, so
  // non-numeric text gives 0.
  const double seconds = argc > 3 ? atof(argv[3]) : 5.0;
  unsigned char *pixels = nullptr;
  unsigned tw = 0, th = 0;
  if (lodepng_decode32_file(&pixels, &tw, &th, argv[2]) != 0) {
    fprintf(stderr, "gl_ceiling: cannot read %s\n", argv[2]);
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window *window =
      SDL_CreateWindow("ceiling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_RESIZABLE);
  SDL_Renderer *renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!renderer) {
    fprintf(stderr, "gl_ceiling: %s\n", SDL_GetError());
    return 1;
  }
  // The logical size keeps drawing coordinates at 1280 x 720 when the resizable window changes
  // size.
  SDL_RenderSetLogicalSize(renderer, 1280, 720);
  // On little-endian machines this packed format's bytes run R, G, B, A, the order
  // lodepng_decode32_file writes, so the pitch is 4 bytes per pixel.
  SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, (int)tw, (int)th);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(texture, nullptr, pixels, (int)tw * 4);
  free(pixels);

  struct mover {
    float x, y, dx, dy;
  };
  std::vector<mover> movers(n);
  for (int i = 0; i < n; i++) {
    // Starts fall within 0..1247 and 0..687, the screen less one 32-pixel quad. Speeds are a whole
    // number plus 0.5, so they are never zero. For example, i = 3 starts at (21, 39) moving (0.5,
    // 1.5).
    movers[i] = {(float)((i * 7) % 1248), (float)((i * 13) % 688), (i % 7) - 3 + 0.5f, (i % 5) - 2 + 0.5f};
  }
  std::vector<SDL_Vertex> vertices(4 * (size_t)n);
  std::vector<int> indices(6 * (size_t)n);
  const SDL_Color white = {255, 255, 255, 255};
  const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two triangles, 0-1-3 and 1-2-3, share the diagonal from corner 1 to corner 3 and cover the
  // quad.
  const int order[6] = {0, 1, 3, 1, 2, 3};
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < 6; k++) indices[6 * i + k] = 4 * i + order[k];
  }

  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t start = SDL_GetPerformanceCounter();
  uint64_t measure_start = 0;
  int frames = 0;
  for (;;) {
    SDL_Event event;
    // Events are only drained so SDL keeps servicing the window. None is handled, so closing the
    // window does not end the run.
    while (SDL_PollEvent(&event)) {
    }
    for (int i = 0; i < n; i++) {
      mover &m = movers[i];
      m.x += m.dx;
      m.y += m.dy;
      // The position has already moved, so a quad can overshoot an edge by up to one step before
      // its direction flips.
      if (m.x < 0 || m.x > 1248) m.dx = -m.dx;
      if (m.y < 0 || m.y > 688) m.dy = -m.dy;
      // The runtime truncates destinations to whole pixels.
      float left = (float)(int)m.x, top = (float)(int)(720 - m.y - 32);
      const SDL_FPoint corners[4] = {{left, top}, {left + 32, top}, {left + 32, top + 32}, {left, top + 32}};
      for (int k = 0; k < 4; k++) vertices[4 * i + k] = {corners[k], white, uv[k]};
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, texture, vertices.data(), 4 * n, indices.data(), 6 * n);
    SDL_RenderPresent(renderer);
    uint64_t now = SDL_GetPerformanceCounter();
    double elapsed = (double)(now - start) / frequency;
    // The first frame at or past 2 seconds starts the measured span with frames at 0. Frames
    // presented after it are counted, and fps is that count divided by the measured time once it
    // reaches SECONDS.
    if (!measure_start && elapsed >= 2.0) {
      measure_start = now;
      frames = 0;
    } else if (measure_start) {
      frames++;
      double measured = (double)(now - measure_start) / frequency;
      if (measured >= seconds) {
        printf("CEILING fps=%.1f\n", frames / measured);
        break;
      }
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
