// Build tool: draws the controller picture the controller configuration
// screen shows, "lumenforge-controller.png", at the game's logical size. The
// screen's highlights are placed in game coordinates (origin bottom-left),
// so every shape here is given the same way.
#include <lodepng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int WIDTH = 1280;
const int HEIGHT = 720;

struct rgba {
  unsigned char r, g, b, a;
};

struct canvas {
  std::vector<unsigned char> pixels = std::vector<unsigned char>(WIDTH * HEIGHT * 4, 0);

  // x and y in game coordinates: y grows upward from the bottom row.
  void put(int x, int y, rgba c) {
    if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
    unsigned char *p = &pixels[((HEIGHT - 1 - y) * WIDTH + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }

  template <typename Inside>
  void fill(int left, int bottom, int right, int top, rgba c, Inside inside) {
    for (int y = bottom; y <= top; y++) {
      for (int x = left; x <= right; x++) {
        if (inside(x + 0.5, y + 0.5)) put(x, y, c);
      }
    }
  }

  void circle(double cx, double cy, double radius, rgba c) {
    fill((int)(cx - radius), (int)(cy - radius), (int)(cx + radius), (int)(cy + radius), c,
         [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
  }

  void rounded_rect(double left, double bottom, double right, double top, double radius, rgba c) {
    fill((int)left, (int)bottom, (int)right, (int)top, c, [&](double x, double y) {
      double dx = x < left + radius ? left + radius - x : (x > right - radius ? x - (right - radius) : 0);
      double dy = y < bottom + radius ? bottom + radius - y : (y > top - radius ? y - (top - radius) : 0);
      return x >= left && x <= right && y >= bottom && y <= top && dx * dx + dy * dy <= radius * radius;
    });
  }
};

// The centre of a part whose 41 x 41 highlight has its corner at (x, y).
double centre(int corner) { return corner + 20.5; }

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_controller_picture OUTPUT.png\n");
    return 2;
  }
  const rgba outline = {70, 70, 80, 255};
  const rgba body = {190, 192, 200, 255};
  const rgba well = {120, 122, 132, 255};
  const rgba stick = {60, 60, 68, 255};
  const rgba small_button = {95, 95, 105, 255};
  canvas picture;

  // Shoulder buttons and triggers behind the body.
  for (int x : {263, 977}) {
    picture.rounded_rect(x - 12, 462, x + 53, 500, 10, outline);
    picture.rounded_rect(x - 9, 465, x + 50, 497, 8, body);
    picture.rounded_rect(x - 12, 503, x + 53, 548, 12, outline);
    picture.rounded_rect(x - 9, 506, x + 50, 545, 10, well);
  }
  // The body: a wide rounded slab with two grips.
  picture.rounded_rect(215, 185, 1065, 465, 90, outline);
  picture.circle(305, 220, 90, outline);
  picture.circle(975, 220, 90, outline);
  picture.rounded_rect(220, 190, 1060, 460, 86, body);
  picture.circle(305, 220, 85, body);
  picture.circle(975, 220, 85, body);

  // Sticks.
  for (double x : {485.5, 792.0}) {
    picture.circle(x, 271, 62, outline);
    picture.circle(x, 271, 58, well);
    picture.circle(x, 271, 32, stick);
  }
  // Face buttons: A, B, X, Y.
  const struct {
    int x, y;
    rgba c;
  } face[] = {{919, 282, {60, 170, 80, 255}},
              {960, 323, {200, 60, 60, 255}},
              {878, 323, {60, 100, 200, 255}},
              {919, 365, {220, 190, 50, 255}}};
  for (const auto &b : face) {
    picture.circle(centre(b.x), centre(b.y), 21, outline);
    picture.circle(centre(b.x), centre(b.y), 18, b.c);
  }
  // D-pad: a cross through up, right, down and left.
  double pad_x = centre(318);
  double pad_y = centre(322);
  picture.rounded_rect(pad_x - 20, pad_y - 65, pad_x + 20, pad_y + 65, 6, stick);
  picture.rounded_rect(pad_x - 65, pad_y - 20, pad_x + 65, pad_y + 20, 6, stick);
  // Back, guide and start.
  picture.circle(centre(570), centre(402), 14, small_button);
  picture.circle(centre(619), centre(448), 20, outline);
  picture.circle(centre(669), centre(402), 14, small_button);

  unsigned error = lodepng_encode32_file(argv[1], picture.pixels.data(), WIDTH, HEIGHT);
  if (error) {
    std::fprintf(stderr, "make_controller_picture: %s\n", lodepng_error_text(error));
    return 1;
  }
  return 0;
}
