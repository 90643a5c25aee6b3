// Solids, borders, lines and sprites of a pass, through the grid transform.
// Main thread only (renderer and texture cache).
#include "render/render_draw.h"
#include <algorithm>
#include <cmath>
#include <utility>
#include "render/fonts.h"
#include "render/images.h"
#include "render/quad_batch.h"
#include "render/render_context.h"
#include "render/sprite_clip.h"
#include "render/textures.h"

uint32_t label_pixel_height(float size) {
  float doubled = static_cast<float>(TEXT_PIXELS_PER_STEP) * size;
  // trunc(doubled) + 22 outside 0-254 (or NaN) is 255: doubled at -23 or
  // below, or at 233 or above.
  constexpr float below = -static_cast<float>(TEXT_PIXEL_HEIGHT_AT_STEP_0 + 1);
  constexpr float from = static_cast<float>(255 - TEXT_PIXEL_HEIGHT_AT_STEP_0);
  if (!(doubled > below) || doubled >= from) return 255;
  return static_cast<uint32_t>(static_cast<int32_t>(doubled) + static_cast<int32_t>(TEXT_PIXEL_HEIGHT_AT_STEP_0));
}

void grid_transform_point(const render_context *rc, float *x, float *y) {
  if (!rc->grid_set) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = *x + static_cast<float>(rc->grid_origin_x);
  *y = *y * static_cast<float>(rc->grid_y_direction) + static_cast<float>(rc->grid_origin_y);
}

namespace {

inline SDL_Rect int_rect(const grid_rect &r) {
  return SDL_Rect{trunc_i32(r.x), trunc_i32(r.y), trunc_i32(r.w), trunc_i32(r.h)};
}

void set_draw_colour(render_context *rc, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  SDL_Color colour = clamped_colour(r, g, b, a);
  SDL_SetRenderDrawColor(rc->renderer, colour.r, colour.g, colour.b, colour.a);
}

// The texture a sprite of `path` draws with and its size; the image is
// decoded on first use and again after a failure or an unload. NULL when
// not even the placeholder can be drawn.
SDL_Texture *sprite_texture(render_context *rc, const char *path, int *width, int *height) {
  texture_cache_entry *entry = texture_cache_get(rc, path);
  if (entry && entry->texture) {
    *width = entry->width;
    *height = entry->height;
    return entry->texture;
  }
  uint8_t *pixels = entry ? lmf_load_image(path, width, height) : NULL;
  SDL_Texture *texture = NULL;
  if (pixels && texture_size_allowed(rc, entry, *width, *height)) {
    texture = SDL_CreateTexture(rc->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, *width, *height);
  }
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (SDL_UpdateTexture(texture, NULL, pixels, *width * 4) != 0) {
      SDL_DestroyTexture(texture);
      texture = NULL;
    }
  }
  lmf_free_image(pixels);
  if (texture) {
    texture_cache_set(entry, texture, *width, *height);
    return texture;
  }
  texture = rc->placeholder_texture;
  if (!texture || SDL_QueryTexture(texture, NULL, NULL, width, height) != 0) return NULL;
  return texture;
}

// A huge sprite as triangles covering only what the target shows; the
// texture's colour mods do not apply to geometry, so the vertices carry them.
void draw_clipped_sprite(render_context *rc, SDL_Texture *texture, int tw, int th, const SDL_Rect &src,
                         const SDL_Rect &dst, float angle, SDL_Point centre, const sprite_command *s,
                         const SDL_Rect &bounds) {
  sprite_quad quad = {static_cast<double>(dst.x), static_cast<double>(dst.y), static_cast<double>(dst.w),
                      static_cast<double>(dst.h), static_cast<double>(centre.x), static_cast<double>(centre.y),
                      static_cast<double>(angle), static_cast<float>(src.x) / tw, static_cast<float>(src.y) / th,
                      static_cast<float>(src.x + src.w) / tw, static_cast<float>(src.y + src.h) / th};
  if (s->flip_horizontally) std::swap(quad.u0, quad.u1);
  if (s->flip_vertically) std::swap(quad.v0, quad.v1);
  SDL_Color colour = clamped_colour(s->r, s->g, s->b, s->a);
  SDL_Vertex vertices[8];
  int indices[18];
  int count = sprite_clip_to_target(&quad, bounds.w, bounds.h, colour, vertices, indices);
  if (count <= 0) return;
  // Rare enough to be drawn by itself, after what was gathered.
  quad_batch_flush(rc);
  SDL_RenderGeometry(rc->renderer, texture, vertices, count, indices, 3 * (count - 2));
}

// The cosine and sine of a turn in degrees, remembered for the next sprite:
// most sprites of a frame share their angle. Single precision, as GL
// drivers turn the copies they are given.
void turn_of(quad_batch *batch, float angle, float *c, float *s) {
  if (angle != batch->turn_angle) {
    float radians = static_cast<float>(static_cast<double>(angle) * M_PI / 180.0);
    batch->turn_angle = angle;
    // Whole turns (an unturned sprite arrives as 360) stay exactly upright.
    bool whole_turn = std::fmod(angle, 360.0f) == 0.0f;
    batch->turn_cos = whole_turn ? 1.0f : std::cos(radians);
    batch->turn_sin = whole_turn ? 0.0f : std::sin(radians);
  }
  *c = batch->turn_cos;
  *s = batch->turn_sin;
}

// The sprite as SDL_RenderCopyEx would place it, gathered into the batch:
// the source cut to the texture, the destination turned clockwise by
// `angle` about `centre`, flips as swapped texture coordinates and the
// colour and alpha mods as the vertex colour.
void batch_sprite(render_context *rc, SDL_Texture *texture, int tw, int th, const SDL_Rect &src, const SDL_Rect &dst,
                  float angle, SDL_Point centre, const sprite_command *s) {
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  if (src.x != 0 || src.y != 0 || src.w != tw || src.h != th) {
    // Part of the texture: the source cut to it, as SDL_IntersectRect would
    // (a library call a sprite was too dear for); nothing when that leaves
    // nothing.
    if (src.w <= 0 || src.h <= 0) return;
    int64_t left = std::max<int64_t>(src.x, 0), top = std::max<int64_t>(src.y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(src.x) + src.w, tw);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(src.y) + src.h, th);
    if (right <= left || bottom <= top) return;
    u0 = static_cast<float>(left) / tw;
    u1 = static_cast<float>(right) / tw;
    v0 = static_cast<float>(top) / th;
    v1 = static_cast<float>(bottom) / th;
  }
  if (s->flip_horizontally) std::swap(u0, u1);
  if (s->flip_vertically) std::swap(v0, v1);
  float c = 1.0f, sn = 0.0f;
  turn_of(rc->batch, angle, &c, &sn);
  SDL_FPoint corners[4];
  if (sn == 0.0f && c == 1.0f) {
    // Upright: the rectangle itself.
    float left = static_cast<float>(dst.x), top = static_cast<float>(dst.y);
    float right = left + static_cast<float>(dst.w), bottom = top + static_cast<float>(dst.h);
    corners[0] = {left, top};
    corners[1] = {right, top};
    corners[2] = {right, bottom};
    corners[3] = {left, bottom};
  } else {
    float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
    float origin_x = static_cast<float>(dst.x) + cx, origin_y = static_cast<float>(dst.y) + cy;
    const float local[4][2] = {{-cx, -cy}, {dst.w - cx, -cy}, {dst.w - cx, dst.h - cy}, {-cx, dst.h - cy}};
    for (int i = 0; i < 4; i++) {
      corners[i] = {c * local[i][0] - sn * local[i][1] + origin_x, sn * local[i][0] + c * local[i][1] + origin_y};
    }
  }
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Color colour = clamped_colour(s->r, s->g, s->b, s->a);
  quad_batch_add_quad(rc, texture, corners, uv, colour);
}

}  // namespace

void draw_solid(render_context *rc, float x, float y, float w, float h, uint32_t r, uint32_t g, uint32_t b,
                uint32_t a) {
  SDL_Rect rect = int_rect(grid_transform_rect(rc, x, y, w, h));
  // SDL fills one pixel for an empty rectangle; an empty solid draws nothing.
  if (rect.w <= 0 || rect.h <= 0) return;
  if (rc->batch) {
    quad_batch_add_rect(rc, NULL, rect, 0, 0, 0, 0, clamped_colour(r, g, b, a));
    return;
  }
  set_draw_colour(rc, r, g, b, a);
  SDL_RenderFillRect(rc->renderer, &rect);
}

void draw_border(render_context *rc, float x, float y, float w, float h, uint32_t r, uint32_t g, uint32_t b,
                 uint32_t a) {
  SDL_Rect rect = int_rect(grid_transform_rect(rc, x, y, w, h));
  quad_batch_flush(rc);
  set_draw_colour(rc, r, g, b, a);
  SDL_RenderDrawRect(rc->renderer, &rect);
}

void draw_line(render_context *rc, float x, float y, float x2, float y2, uint32_t r, uint32_t g, uint32_t b,
               uint32_t a) {
  grid_transform_point(rc, &x, &y);
  grid_transform_point(rc, &x2, &y2);
  quad_batch_flush(rc);
  set_draw_colour(rc, r, g, b, a);
  SDL_RenderDrawLine(rc->renderer, trunc_i32(x), trunc_i32(y), trunc_i32(x2), trunc_i32(y2));
}

void draw_sprite(render_context *rc, const sprite_command *s) {
  grid_rect dest = grid_transform_rect(rc, s->x, s->y, s->w, s->h);
  int tw = 0, th = 0;
  SDL_Texture *texture = sprite_texture(rc, s->path.bytes, &tw, &th);
  if (!texture || tw == 0 || th == 0) return;

  grid_rect source;
  if (s->tile_x != 0 || s->tile_y != 0 || s->tile_w != -1 || s->tile_h != -1) {
    // Tile rectangles are measured from the image's top-left corner.
    source = {s->tile_x, s->tile_y, s->tile_w, s->tile_h};
  } else {
    // Source rectangles from its bottom-left corner.
    source.x = s->source_x;
    source.w = s->source_w < 0 ? static_cast<float>(tw) : s->source_w;
    source.h = s->source_h < 0 ? static_cast<float>(th) : s->source_h;
    source.y = static_cast<float>(th) - s->source_y - source.h;
  }
  if (source.x >= tw || source.y >= th) return;
  if (source.w < 0) source.w = static_cast<float>(tw);
  if (source.h < 0) source.h = static_cast<float>(th);
  if (dest.w < 0) dest.w = static_cast<float>(tw);
  if (dest.h < 0) dest.h = static_cast<float>(th);
  SDL_Rect src = int_rect(source);
  SDL_Rect dst = int_rect(dest);
  if (src.w == 0 || src.h == 0 || dst.w == 0 || dst.h == 0) return;

  // The script turns counter-clockwise; SDL turns clockwise.
  float angle = 360.0f - s->angle;
  SDL_Point centre = {trunc_i32(s->angle_anchor_x * dest.w), trunc_i32((1.0f - s->angle_anchor_y) * dest.h)};
  // The renderer's bounds cost more than the rest of a sprite: they are
  // asked for only where some target could make this one too large.
  if (sprite_may_need_clipping(dst.w, dst.h)) {
    SDL_Rect bounds;
    SDL_RenderGetViewport(rc->renderer, &bounds);
    if (sprite_needs_clipping(dst.w, dst.h, bounds.w, bounds.h)) {
      draw_clipped_sprite(rc, texture, tw, th, src, dst, angle, centre, s, bounds);
      return;
    }
  }
  if (rc->batch) {
    batch_sprite(rc, texture, tw, th, src, dst, angle, centre, s);
    return;
  }
  SDL_Color colour = clamped_colour(s->r, s->g, s->b, s->a);
  SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(texture, colour.a);
  int flip = SDL_FLIP_NONE;
  if (s->flip_horizontally) flip |= SDL_FLIP_HORIZONTAL;
  if (s->flip_vertically) flip |= SDL_FLIP_VERTICAL;
  SDL_RenderCopyEx(rc->renderer, texture, &src, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
}
