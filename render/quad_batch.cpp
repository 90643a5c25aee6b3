// Consecutive quads of one texture gathered into one SDL_RenderGeometry call.
// Main thread only.
#include "render/quad_batch.h"

#include "render/fonts.h"
#include "render/render_context.h"

namespace {

constexpr int BATCH_INDICES = QUAD_BATCH_VERTICES / 4 * 6;

}  // namespace

quad_batch *quad_batch_create(SDL_Renderer *renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return NULL;
  // The software renderer rasterises triangles other than its own copies
  // (turned sprites, edges): its pictures stay those of one call a record.
  if (info.flags & SDL_RENDERER_SOFTWARE) return NULL;
  quad_batch *batch = static_cast<quad_batch *>(SDL_calloc(1, sizeof(quad_batch)));
  if (!batch) return NULL;
  batch->vertices = static_cast<SDL_Vertex *>(SDL_malloc(sizeof(SDL_Vertex) * QUAD_BATCH_VERTICES));
  batch->indices = static_cast<int *>(SDL_malloc(sizeof(int) * BATCH_INDICES));
  if (!batch->vertices || !batch->indices) {
    quad_batch_destroy(batch);
    return NULL;
  }
  // Every quad's two triangles: top-left, top-right, bottom-left; then
  // top-right, bottom-right, bottom-left (the diagonal SDL's own copies
  // split theirs on). Written once: a batch holds nothing but quads.
  const int order[6] = {0, 1, 3, 1, 2, 3};
  for (int i = 0; i < BATCH_INDICES; i++) batch->indices[i] = i / 6 * 4 + order[i % 6];
  batch->turn_cos = 1.0f;
  return batch;
}

void quad_batch_destroy(quad_batch *batch) {
  if (!batch) return;
  SDL_free(batch->vertices);
  SDL_free(batch->indices);
  SDL_free(batch);
}

void quad_batch_flush(render_context *rc) {
  quad_batch *batch = rc->batch;
  if (!batch || batch->vertex_count == 0) return;
  SDL_RenderGeometry(rc->renderer, batch->texture, batch->vertices, batch->vertex_count, batch->indices,
                     batch->vertex_count / 4 * 6);
  batch->vertex_count = 0;
}

void quad_batch_add_rect(render_context *rc, SDL_Texture *texture, const SDL_Rect &rect, float u0, float v0, float u1,
                         float v1, SDL_Color colour) {
  float left = static_cast<float>(rect.x), top = static_cast<float>(rect.y);
  float right = static_cast<float>(rect.x + rect.w), bottom = static_cast<float>(rect.y + rect.h);
  const SDL_FPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  quad_batch_add_quad(rc, texture, corners, uv, colour);
}

namespace {

void flush_before_drop(void *context) { quad_batch_flush(static_cast<render_context *>(context)); }

}  // namespace

void quad_batch_guard_font(render_context *rc, font *f) {
  if (!f || !f->glyphs) return;
  f->glyphs->before_drop = flush_before_drop;
  f->glyphs->before_drop_context = rc;
}
