// Clips a sprite's (possibly turned) quad against its target and turns the
// rest into triangles, so no surface larger than the target is ever made.
// Main thread (pure computation).
#include "render/sprite_clip.h"
#include <cmath>

namespace {

// A convex quad gains at most one point per edge; rounding may bend that.
constexpr int MAX_POINTS = 16;

struct clip_point {
  double x, y, u, v;
};

// Keeps the part of the polygon where sign * (coordinate - edge) >= 0.
int clip_edge(const clip_point *in, int count, clip_point *out, bool vertical, double edge, double sign) {
  int made = 0;
  for (int i = 0; i < count; i++) {
    const clip_point &a = in[i];
    const clip_point &b = in[(i + 1) % count];
    double da = sign * ((vertical ? a.x : a.y) - edge);
    double db = sign * ((vertical ? b.x : b.y) - edge);
    if (da >= 0 && made < MAX_POINTS) out[made++] = a;
    if ((da >= 0) != (db >= 0) && made < MAX_POINTS) {
      double t = da / (da - db);
      out[made++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
    }
  }
  return made;
}

}  // namespace

bool sprite_needs_clipping(double w, double h, int bounds_w, int bounds_h) {
  double side = 2.0 * (bounds_w > bounds_h ? bounds_w : bounds_h);
  if (side < CLIP_FROM_SIDE) side = CLIP_FROM_SIDE;
  return std::fabs(w) > side || std::fabs(h) > side;
}

int sprite_clip_to_target(const sprite_quad *q, int bounds_w, int bounds_h, SDL_Color colour, SDL_Vertex vertices[8],
                          int indices[18]) {
  double values[] = {q->x, q->y, q->w, q->h, q->centre_x, q->centre_y, q->angle};
  for (double value : values) {
    if (!std::isfinite(value)) return 0;
  }
  double radians = q->angle * M_PI / 180.0;
  double c = std::cos(radians), s = std::sin(radians);
  const double local[4][2] = {{0, 0}, {q->w, 0}, {q->w, q->h}, {0, q->h}};
  const double uv[4][2] = {{q->u0, q->v0}, {q->u1, q->v0}, {q->u1, q->v1}, {q->u0, q->v1}};
  clip_point a[MAX_POINTS], b[MAX_POINTS];
  for (int i = 0; i < 4; i++) {
    double dx = local[i][0] - q->centre_x, dy = local[i][1] - q->centre_y;
    a[i] = {q->x + q->centre_x + dx * c - dy * s, q->y + q->centre_y + dx * s + dy * c, uv[i][0], uv[i][1]};
  }
  int count = clip_edge(a, 4, b, true, 0.0, 1.0);
  count = clip_edge(b, count, a, true, bounds_w, -1.0);
  count = clip_edge(a, count, b, false, 0.0, 1.0);
  count = clip_edge(b, count, a, false, bounds_h, -1.0);
  if (count < 3 || count > 8) return 0;
  for (int i = 0; i < count; i++) {
    vertices[i].position = {static_cast<float>(a[i].x), static_cast<float>(a[i].y)};
    vertices[i].color = colour;
    vertices[i].tex_coord = {static_cast<float>(a[i].u), static_cast<float>(a[i].v)};
  }
  int made = 0;
  for (int i = 1; i + 1 < count; i++) {
    indices[made++] = 0;
    indices[made++] = i;
    indices[made++] = i + 1;
  }
  return count;
}
