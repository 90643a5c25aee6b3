// Consecutive quads of one texture gathered into one geometry call: sprites,
// glyphs and solids are drawn with a handful of renderer calls instead of
// one each. Main thread only (the renderer and its textures).
#pragma once
#include <SDL.h>
#include <cstdint>

#include "render/render_context.h"

struct font;

// Vertices of one batch (4 a quad): past it the batch is drawn and begun
// again, which bounds the memory.
constexpr int QUAD_BATCH_VERTICES = 65536;

// What is gathered draws with the texture's blend mode (the renderer's for
// solids) into the current target with the current clip and logical size.
// Every texture keeps the blend mode it was made with, so the texture alone
// keys a batch; whoever changes the target, clip or logical size, reads
// pixels back or draws without the batch flushes it first.
struct quad_batch {
  SDL_Texture *texture;  // NULL: untextured (solids)
  SDL_Vertex *vertices;  // four a quad
  int *indices;          // the same for every batch, written once
  int vertex_count;
  // The last sprite angle turned and its cosine and sine.
  float turn_angle;
  float turn_cos, turn_sin;
};

// A batch for renderers whose geometry pictures match their own copies;
// NULL for the software renderer, which keeps drawing record by record.
quad_batch *quad_batch_create(SDL_Renderer *renderer);
void quad_batch_destroy(quad_batch *batch);

// Draws what was gathered with one call and empties the batch. Does nothing
// when the context has no batch or the batch is empty.
void quad_batch_flush(render_context *rc);

// An axis-aligned or turned quad: corners from the top-left clockwise.
// Its two triangles meet on the top-right to bottom-left diagonal, as SDL's
// own copies split theirs. Draws what was gathered first when the texture
// differs or the batch is full. Inline: it runs once a sprite or glyph.
inline void quad_batch_add_quad(render_context *rc, SDL_Texture *texture, const SDL_FPoint corners[4],
                                const SDL_FPoint uv[4], SDL_Color colour) {
  quad_batch *batch = rc->batch;
  if (batch->texture != texture || batch->vertex_count == QUAD_BATCH_VERTICES) {
    quad_batch_flush(rc);
    batch->texture = texture;
  }
  SDL_Vertex *v = batch->vertices + batch->vertex_count;
  for (int i = 0; i < 4; i++) v[i] = {corners[i], colour, uv[i]};
  batch->vertex_count += 4;
}
// An upright rectangle showing the texture from (u0, v0) at its top-left
// corner to (u1, v1) at its bottom-right.
void quad_batch_add_rect(render_context *rc, SDL_Texture *texture, const SDL_Rect &rect, float u0, float v0, float u1,
                         float v1, SDL_Color colour);
// Makes the font's glyph cache draw what was gathered before it drops glyph
// pages (a batch may hold quads of their textures). Any thread, before the
// font is first drawn.
void quad_batch_guard_font(render_context *rc, font *f);
