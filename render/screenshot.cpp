// Screenshots: reads a rectangle of the canvas (the last pass of the frame),
// applies the colour key and writes it as a PNG into the game directory.
// Only the part of the rectangle on the canvas is read back; the PNG is
// written row by row, so a rectangle far larger than the canvas costs rows,
// not the whole image in memory.
// Main thread; the write holds the process-wide write-directory lock.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "base/file_utils.h"
#include "base/log.h"
#include "render/png_writer.h"
#include "render/render_context.h"
#include "render/render_draw.h"

namespace {

bool within(uint8_t value, int64_t centre, int64_t tolerance) {
  return value >= centre - tolerance && value <= centre + tolerance;
}

struct colour_key {
  uint8_t r, g, b, a;
  int64_t tolerance;
  void apply(uint8_t *p) const {
    if (within(p[0], r, tolerance) && within(p[1], g, tolerance) && within(p[2], b, tolerance)) p[3] = a;
  }
};

// The part of `area` that lies on a canvas of `width` x `height`, in 64 bits
// so that no edge overflows; false when they do not meet.
bool on_canvas(const SDL_Rect &area, int width, int height, SDL_Rect *part) {
  int64_t left = std::max<int64_t>(area.x, 0);
  int64_t top = std::max<int64_t>(area.y, 0);
  int64_t right = std::min<int64_t>(static_cast<int64_t>(area.x) + area.w, width);
  int64_t bottom = std::min<int64_t>(static_cast<int64_t>(area.y) + area.h, height);
  if (right <= left || bottom <= top) return false;
  *part = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
  return true;
}

// The canvas part of the screenshot, keyed; NULL when reading fails. Pixels
// that the renderer does not read back stay transparent black.
uint8_t *read_canvas_part(render_context *rc, const SDL_Rect &part, const colour_key &key) {
  size_t pitch = static_cast<size_t>(part.w) * 4;
  uint8_t *pixels = static_cast<uint8_t *>(calloc(static_cast<size_t>(part.h), pitch));
  if (!pixels) return NULL;
  SDL_SetRenderTarget(rc->renderer, rc->canvas_texture);
  int read = SDL_RenderReadPixels(rc->renderer, &part, SDL_PIXELFORMAT_ABGR8888, pixels, static_cast<int>(pitch));
  SDL_SetRenderTarget(rc->renderer, NULL);
  if (read != 0) {
    free(pixels);
    return NULL;
  }
  size_t count = static_cast<size_t>(part.w) * static_cast<size_t>(part.h);
  for (size_t i = 0; i < count; i++) key.apply(pixels + i * 4);
  return pixels;
}

void fill_pixels(uint8_t *row, size_t count, const uint8_t pixel[4]) {
  for (size_t i = 0; i < count; i++) memcpy(row + i * 4, pixel, 4);
}

}  // namespace

void write_screenshot(render_context *rc, const screenshot_command *shot) {
  if (!rc->canvas_texture || !shot->path.bytes || !shot->path.bytes[0]) return;
  grid_rect rect = grid_transform_rect(rc, shot->x, shot->y, shot->w, shot->h);
  SDL_Rect area = {trunc_i32(rect.x), trunc_i32(rect.y), trunc_i32(rect.w), trunc_i32(rect.h)};
  // An empty rectangle (also every one before the grid is set) writes nothing.
  if (area.w <= 0 || area.h <= 0 || area.w > INT_MAX / 4) return;
  if (area.w > SCREENSHOT_MAX_SIDE || area.h > SCREENSHOT_MAX_SIDE) {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_RENDER,
             "screenshot '%s' is %d x %d pixels, more than %d a side: not written", shot->path.bytes, area.w, area.h,
             SCREENSHOT_MAX_SIDE);
    return;
  }

  colour_key key = {clamp_colour(shot->r), clamp_colour(shot->g), clamp_colour(shot->b), clamp_colour(shot->a),
                    static_cast<int32_t>(shot->tolerance)};
  int canvas_width = 0, canvas_height = 0;
  if (SDL_QueryTexture(rc->canvas_texture, NULL, NULL, &canvas_width, &canvas_height) != 0) return;
  SDL_Rect part = {0, 0, 0, 0};
  uint8_t *canvas = NULL;
  if (on_canvas(area, canvas_width, canvas_height, &part)) {
    canvas = read_canvas_part(rc, part, key);
    if (!canvas) return;
  }
  // Off the canvas every pixel is transparent black, then keyed like the rest.
  uint8_t outside[4] = {0, 0, 0, 0};
  key.apply(outside);

  png_writer *writer = png_writer_open(area.w, area.h);
  uint8_t *row = static_cast<uint8_t *>(malloc(static_cast<size_t>(area.w) * 4));
  if (!writer || !row) {
    png_writer_discard(writer);
    free(row);
    free(canvas);
    return;
  }
  fill_pixels(row, static_cast<size_t>(area.w), outside);
  // Where the canvas part starts in a row (it lies inside the rectangle).
  size_t part_offset = canvas ? static_cast<size_t>(static_cast<int64_t>(part.x) - area.x) * 4 : 0;
  size_t part_bytes = static_cast<size_t>(part.w) * 4;
  bool last_row_on_canvas = false;
  for (int y = 0; y < area.h; y++) {
    int64_t canvas_y = static_cast<int64_t>(area.y) + y;
    bool row_on_canvas = canvas && canvas_y >= part.y && canvas_y < static_cast<int64_t>(part.y) + part.h;
    if (row_on_canvas) {
      memcpy(row + part_offset, canvas + static_cast<size_t>(canvas_y - part.y) * part_bytes, part_bytes);
    } else if (last_row_on_canvas) {
      fill_pixels(row + part_offset, static_cast<size_t>(part.w), outside);
    }
    last_row_on_canvas = row_on_canvas;
    if (!png_writer_add_row(writer, row)) break;
  }
  free(row);
  free(canvas);

  size_t length = 0;
  uint8_t *png = png_writer_finish(writer, &length);
  if (png) {
    write_file_in(rc->screenshot_dir, shot->path.bytes, png, length);
    free(png);
  }
}
