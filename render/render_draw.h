// Drawing one render command of a pass: the grid transform, colour clamping
// and the primitives. Main thread; used by the render-command interpreter.
#pragma once
#include <SDL.h>
#include <cmath>
#include <cstdint>

#include "render/render_commands.h"
#include "render/render_context.h"

struct grid_rect {
  float x, y, w, h;
};

// Truncation toward zero that stays defined for NaN and out-of-range values.
// Inline: a sprite takes eight.
inline int32_t trunc_i32(float value) {
  // Within range (NaN is not): the plain conversion.
  if (std::fabs(value) < 2147483648.0f) return static_cast<int32_t>(value);
  if (!(value == value)) return 0;
  return value > 0 ? INT32_MAX : INT32_MIN;
}
// A colour field read as i32 and clamped to 0-255. Inline: a sprite takes
// four.
inline uint8_t clamp_colour(uint32_t value) {
  int32_t v = static_cast<int32_t>(value);
  return static_cast<uint8_t>(v >= 256 ? 255 : v <= 0 ? 0 : v);
}
// The four colour fields of a record, each clamped.
inline SDL_Color clamped_colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return SDL_Color{clamp_colour(r), clamp_colour(g), clamp_colour(b), clamp_colour(a)};
}
// Label pixel height for a size step: trunc(2 x size) + 22, 255 at most (a
// negative result counts as too large); text_pixel_height's rule
// (render/fonts.h) for whole steps.
uint32_t label_pixel_height(float size);
// The text's width as label drawing advances: each glyph's unrounded
// advance plus kerning, rasterising missing glyphs. text_measure takes whole
// pixels instead and never rasterises: for text whose every glyph exists the
// two differ by the advances' fractions, under a pixel a glyph.
float label_width(font *f, const char *text, uint32_t px, float scale);

// The rectangle in the target's pixels, with a positive width and height.
// Inline: every sprite and solid takes one.
inline grid_rect grid_transform_rect(const render_context *rc, float x, float y, float w, float h) {
  grid_rect out = {0, 0, 0, 0};
  if (!rc->grid_set) return out;
  float direction = static_cast<float>(rc->grid_y_direction);
  out.x = x + static_cast<float>(rc->grid_origin_x);
  out.y = y * direction + static_cast<float>(rc->grid_origin_y);
  out.w = w;
  out.h = h * direction;
  if (out.w < 0) {
    out.x += out.w;
    out.w = -out.w;
  }
  if (out.h < 0) {
    out.y += out.h;
    out.h = -out.h;
  }
  return out;
}
void grid_transform_point(const render_context *rc, float *x, float *y);

void draw_solid(render_context *rc, float x, float y, float w, float h, uint32_t r, uint32_t g, uint32_t b,
                uint32_t a);
void draw_border(render_context *rc, float x, float y, float w, float h, uint32_t r, uint32_t g, uint32_t b,
                 uint32_t a);
void draw_line(render_context *rc, float x, float y, float x2, float y2, uint32_t r, uint32_t g, uint32_t b,
               uint32_t a);
void draw_sprite(render_context *rc, const sprite_command *sprite);
// `on_screen`: the current target is the screen (labels are rasterised at
// the output's resolution only there).
void draw_label(render_context *rc, const label_command *label, bool on_screen);
// Reads the rectangle back from the canvas and writes it as a PNG. A side
// longer than SCREENSHOT_MAX_SIDE pixels writes no file and logs one line.
constexpr int SCREENSHOT_MAX_SIDE = 16384;
void write_screenshot(render_context *rc, const screenshot_command *shot);
