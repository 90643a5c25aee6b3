// Build tool: an RGBA canvas for the shipped pictures, shapes given as
// "is this point inside" tests and filled with their coverage, so edges are
// smooth where a picture wants it and exact colours where it does not
// (a GIF holds only its palette's colours).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct colour {
  uint8_t r, g, b, a;
};

class canvas {
 public:
  // samples: points per pixel along each axis; 1 gives hard edges.
  canvas(int width, int height, int samples) : width_(width), height_(height), samples_(samples),
      pixels_(static_cast<size_t>(width) * height * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t> &pixels() const { return pixels_; }

  // x from the left, y from the top; inside(x, y) takes pixel coordinates.
  template <typename Inside>
  void fill(double left, double top, double right, double bottom, colour c, Inside inside) {
    for (int y = clamp(top, height_); y < clamp(bottom + 1, height_); y++) {
      for (int x = clamp(left, width_); x < clamp(right + 1, width_); x++) {
        int hits = 0;
        for (int sy = 0; sy < samples_; sy++) {
          for (int sx = 0; sx < samples_; sx++) {
            if (inside(x + (sx + 0.5) / samples_, y + (sy + 0.5) / samples_)) hits++;
          }
        }
        if (hits) blend(x, y, c, hits / double(samples_ * samples_));
      }
    }
  }

  void rect(double left, double top, double right, double bottom, colour c) {
    fill(left, top, right, bottom, c,
         [&](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
  }

  void rounded_rect(double left, double top, double right, double bottom, double radius, colour c) {
    fill(left, top, right, bottom, c, [&](double x, double y) {
      if (x < left || x >= right || y < top || y >= bottom) return false;
      double dx = x < left + radius ? left + radius - x : (x > right - radius ? x - (right - radius) : 0);
      double dy = y < top + radius ? top + radius - y : (y > bottom - radius ? y - (bottom - radius) : 0);
      return dx * dx + dy * dy <= radius * radius;
    });
  }

  void ring(double cx, double cy, double outer, double inner, colour c) {
    fill(cx - outer, cy - outer, cx + outer, cy + outer, c, [&](double x, double y) {
      double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      return d <= outer * outer && d >= inner * inner;
    });
  }

  // A straight stroke of the given width between two points, round ends.
  void stroke(double x0, double y0, double x1, double y1, double width, colour c) {
    double half = width / 2;
    double left = (x0 < x1 ? x0 : x1) - half, right = (x0 > x1 ? x0 : x1) + half;
    double top = (y0 < y1 ? y0 : y1) - half, bottom = (y0 > y1 ? y0 : y1) + half;
    fill(left, top, right, bottom, c, [&](double x, double y) {
      double vx = x1 - x0, vy = y1 - y0;
      double t = ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy);
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
      return dx * dx + dy * dy <= half * half;
    });
  }

 private:
  static int clamp(double v, int limit) {
    int i = static_cast<int>(v);
    return i < 0 ? 0 : (i > limit ? limit : i);
  }

  // Source over: the shape's colour at its coverage over what is there.
  void blend(int x, int y, colour c, double coverage) {
    uint8_t *p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    double sa = c.a / 255.0 * coverage, da = p[3] / 255.0;
    double oa = sa + da * (1 - sa);
    auto mix = [&](uint8_t s, uint8_t d) {
      return static_cast<uint8_t>((s * sa + d * da * (1 - sa)) / oa + 0.5);
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(oa * 255 + 0.5);
  }

  int width_, height_, samples_;
  std::vector<uint8_t> pixels_;
};
