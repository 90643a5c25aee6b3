// Huge sprites drawn as only the part the target shows. Main thread.
#pragma once
#include <SDL.h>

// A sprite's quad as SDL would place it: the destination rectangle turned
// clockwise by `angle` degrees about `centre` (relative to its top-left
// corner), showing the texture from (u0, v0) at the top-left to (u1, v1).
struct sprite_quad {
  double x, y, w, h;
  double centre_x, centre_y;
  double angle;
  float u0, v0, u1, v1;
};

// SDL's software renderer scales or turns a whole sprite into a temporary
// surface of its full size before clipping: a sprite this much larger than
// its bounds_w x bounds_h target is clipped first instead.
bool sprite_needs_clipping(double w, double h, int bounds_w, int bounds_h);
// Sides up to this never need clipping, whatever the target: SDL's own
// path is kept, its temporary surfaces stay small.
constexpr double CLIP_FROM_SIDE = 4096.0;

// False when no target could make the sprite need clipping: the caller
// then need not ask the renderer for its bounds. Inline: every sprite asks.
inline bool sprite_may_need_clipping(double w, double h) {
  return w > CLIP_FROM_SIDE || w < -CLIP_FROM_SIDE || h > CLIP_FROM_SIDE || h < -CLIP_FROM_SIDE;
}

// The visible part of the quad inside 0..bounds_w x 0..bounds_h as a
// triangle fan: fills up to 8 vertices and 3 x (vertices - 2) indices,
// returns the vertex count (0 when nothing shows).
int sprite_clip_to_target(const sprite_quad *quad, int bounds_w, int bounds_h, SDL_Color colour,
                          SDL_Vertex vertices[8], int indices[18]);
