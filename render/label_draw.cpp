// Label drawing: text through the font's glyph atlas, aligned and placed on
// the grid, rasterised at the output's resolution when the window is scaled.
// Main thread only.
#include "render/fonts.h"
#include "render/quad_batch.h"
#include "render/render_context.h"
#include "render/render_draw.h"
#include "render/render_ops.h"
#include "render/utf8.h"

// Sums each glyph's advance plus the kerning against the next code point (0 after the last), at
// height px. Code points with no glyph add nothing, and glyph_get may rasterise glyphs as it goes.
float label_width(font *f, const char *text, uint32_t px, float scale) {
  float width = 0.0f;
  const char *cursor = text;
  uint32_t c = utf8codepoint(&cursor);
  while (c != 0) {
    const char *peek = cursor;
    uint32_t next = utf8codepoint(&peek);
    glyph *g = glyph_get(f, c, px);
    if (g) width += g->advance + font_kern_px(f, c, next, scale);
    c = utf8codepoint(&cursor);
  }
  return width;
}

namespace {

// Negative heights and those of 255 or more become 255, the most the key's low byte holds. For
// example, 300 gives 255.
uint32_t limit_height(int64_t px) {
  return (px < 0 || px >= 255) ? 255u : static_cast<uint32_t>(px);
}

}  // namespace

// A missing font draws nothing, and missing text draws as empty.
void draw_label(render_context *rc, const label_command *label, bool on_screen) {
  font *f = font_cache_get(rc, label->font.bytes);
  if (!f) return;
  const char *text = label->text.bytes ? label->text.bytes : "";

  float pen_x = label->x;
  float pen_y = label->y;
  grid_transform_point(rc, &pen_x, &pen_y);
  uint32_t px = label_pixel_height(label->size_enum);
  uint8_t r = clamp_colour(label->r), g = clamp_colour(label->g), b = clamp_colour(label->b);
  uint8_t a = clamp_colour(label->a);
  SDL_Color colour = {r, g, b, a};
  float scale = font_pixel_scale(f, static_cast<float>(px));

  // Only the screen carries the game's logical size; a render target or the
  // canvas is drawn 1:1 and must keep its own.
  bool physical =
      on_screen && (rc->output_width != rc->logical_width || rc->output_height != rc->logical_height);

  // Alignment is measured at the logical height px, before any switch to a physical one.
  if (label->alignment != LABEL_ALIGN_LEFT) {
    float width = label_width(f, text, px, scale);
    if (label->alignment == LABEL_ALIGN_RIGHT) {
      pen_x = pen_x - width;
    } else if (label->alignment == LABEL_ALIGN_CENTER) {
      pen_x = pen_x + width * -0.5f;
    }
  }
  // Moves the pen from the top of the line to the baseline, which the glyph boxes x0 to y1 are
  // relative to.
  pen_y = pen_y + font_ascent_px(f, scale);

  uint32_t draw_px = px;
  float draw_scale = scale;
  if (physical) {
    float sx = 1.0f, sy = 1.0f;
    SDL_Rect viewport = {0, 0, 0, 0};
    SDL_RenderGetScale(rc->renderer, &sx, &sy);
    SDL_RenderGetViewport(rc->renderer, &viewport);
    // Example: px 20 with a vertical scale of 1.5 draws at 30 pixels.
    draw_px = limit_height(trunc_i32(static_cast<float>(px) * sy));
    // The logical size and clip change: what was gathered keeps the old.
    quad_batch_flush(rc);
    // The pen moves into output pixels as (pen + viewport offset) times the render scale.
    pen_x = pen_x * sx + viewport.x * sx;
    pen_y = pen_y * sy + viewport.y * sy;
    // With no logical size, later copies are in output pixels; the clip keeps the text inside the
    // scaled viewport.
    SDL_RenderSetLogicalSize(rc->renderer, 0, 0);
    SDL_Rect clip = {trunc_i32(viewport.x * sx), trunc_i32(viewport.y * sy), trunc_i32(viewport.w * sx),
                     trunc_i32(viewport.h * sy)};
    SDL_RenderSetClipRect(rc->renderer, &clip);
    // Kerning is added to advances of the drawn size, so it takes that scale.
    draw_scale = font_pixel_scale(f, static_cast<float>(draw_px));
  }

  const char *cursor = text;
  uint32_t c = utf8codepoint(&cursor);
  while (c != 0) {
    const char *peek = cursor;
    uint32_t next = utf8codepoint(&peek);
    glyph *gl = glyph_get(f, c, draw_px);
    if (gl) {
      if (gl->w > 0 && gl->h > 0) {
        SDL_Rect src = {static_cast<int>(gl->x), static_cast<int>(gl->y), static_cast<int>(gl->w),
                        static_cast<int>(gl->h)};
        SDL_Rect dst = {trunc_i32(pen_x + gl->x0), trunc_i32(pen_y + gl->y0), static_cast<int>(gl->w),
                        static_cast<int>(gl->h)};
        // Batched quads take texture coordinates as fractions of the page size. The direct path
        // sets colour on the page texture, which all its glyphs share, before each copy.
        if (rc->batch) {
          float page_w = static_cast<float>(f->glyphs->page_width), page_h = static_cast<float>(f->glyphs->page_height);
          quad_batch_add_rect(rc, gl->texture, dst, src.x / page_w, src.y / page_h, (src.x + src.w) / page_w,
                              (src.y + src.h) / page_h, colour);
        } else {
          SDL_SetTextureColorMod(gl->texture, r, g, b);
          SDL_SetTextureAlphaMod(gl->texture, a);
          SDL_RenderCopy(rc->renderer, gl->texture, &src, &dst);
        }
      }
      // Glyphs without pixels, such as spaces, still advance the pen.
      pen_x += gl->advance + font_kern_px(f, c, next, draw_scale);
    }
    c = utf8codepoint(&cursor);
  }

  // Draws the quads gathered in output pixels before the logical size returns. The clip is
  // cleared, not restored to any earlier one.
  if (physical) {
    quad_batch_flush(rc);
    SDL_RenderSetClipRect(rc->renderer, NULL);
    SDL_RenderSetLogicalSize(rc->renderer, rc->logical_width, rc->logical_height);
  }
}
