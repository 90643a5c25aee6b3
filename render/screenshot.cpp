// Screenshots: reads a rectangle of the canvas (the last pass of the frame),
// applies the colour key and writes it as a PNG into the game directory.
// Main thread; the write holds the process-wide write-directory lock.
#include <climits>
#include <cstdlib>
#include "base/file_utils.h"
#include "base/host_state.h"
#include "render/images.h"
#include "render/render_context.h"
#include "render/render_draw.h"

namespace {

bool within(uint8_t value, int64_t centre, int64_t tolerance) {
  return value >= centre - tolerance && value <= centre + tolerance;
}

}  // namespace

void write_screenshot(render_context *rc, const screenshot_command *shot) {
  if (!rc->canvas_texture || !shot->path.bytes || !shot->path.bytes[0]) return;
  grid_rect rect = grid_transform_rect(rc, shot->x, shot->y, shot->w, shot->h);
  SDL_Rect area = {trunc_i32(rect.x), trunc_i32(rect.y), trunc_i32(rect.w), trunc_i32(rect.h)};
  // An empty rectangle (also every one before the grid is set) writes nothing.
  if (area.w <= 0 || area.h <= 0 || area.w > INT_MAX / 4) return;

  // Zeroed: the part of the rectangle outside the canvas is not read back
  // and stays transparent black.
  size_t pitch = static_cast<size_t>(area.w) * 4;
  uint8_t *pixels = static_cast<uint8_t *>(SDL_calloc(static_cast<size_t>(area.h), pitch));
  if (!pixels) return;

  SDL_SetRenderTarget(rc->renderer, rc->canvas_texture);
  int read = SDL_RenderReadPixels(rc->renderer, &area, SDL_PIXELFORMAT_ABGR8888, pixels, static_cast<int>(pitch));
  SDL_SetRenderTarget(rc->renderer, NULL);
  if (read != 0) {
    SDL_free(pixels);
    return;
  }

  uint8_t r = clamp_colour(shot->r), g = clamp_colour(shot->g), b = clamp_colour(shot->b);
  uint8_t a = clamp_colour(shot->a);
  int64_t tolerance = static_cast<int32_t>(shot->tolerance);
  size_t count = static_cast<size_t>(area.w) * static_cast<size_t>(area.h);
  for (size_t i = 0; i < count; i++) {
    uint8_t *p = pixels + i * 4;
    if (within(p[0], r, tolerance) && within(p[1], g, tolerance) && within(p[2], b, tolerance)) p[3] = a;
  }

  size_t length = 0;
  uint8_t *png = encode_png(pixels, area.w, area.h, &length);
  if (png) {
    write_file_in(screenshot_dir, shot->path.bytes, png, length);
    free(png);
  }
  SDL_free(pixels);
}
