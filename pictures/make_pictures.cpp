// Build tool: draws the pictures the framework looks for in the
// installation folder: the console logo ("console-logo.png", shown by the
// console, the notification strip and the console button), the docs page's
// "docs/docs_search.gif" and the development server's "docs/favicon.ico".
#include <lodepng.h>

#include <cstdio>
#include <vector>

#include "canvas.h"
#include "gif_writer.h"
#include "ico_writer.h"

namespace {

const colour SLATE = {28, 44, 64, 255};
const colour TEAL = {100, 200, 220, 255};
const colour AMBER = {240, 160, 60, 255};

// The "L" mark on a rounded slate square with an amber light at its
// corner, drawn in a 128-unit square scaled to the canvas.
void draw_logo(canvas &picture) {
  double s = picture.width() / 128.0;
  picture.rounded_rect(4 * s, 4 * s, 124 * s, 124 * s, 26 * s, SLATE);
  picture.rect(36 * s, 26 * s, 58 * s, 102 * s, TEAL);
  picture.rect(36 * s, 80 * s, 94 * s, 102 * s, TEAL);
  picture.ring(88 * s, 40 * s, 12 * s, 0, AMBER);
}

std::vector<uint8_t> png_of(const canvas &picture) {
  std::vector<unsigned char> png;
  if (lodepng::encode(png, picture.pixels(), picture.width(), picture.height()) != 0) return {};
  return png;
}

// A console-like panel: the search field with a magnifier and a typed
// word, then results, their matching words in amber. Hard edges, so the
// GIF's palette holds exactly these colours.
canvas docs_search_picture() {
  const colour panel = {24, 28, 36, 255};
  const colour field = {230, 232, 236, 255};
  const colour typed = {60, 64, 72, 255};
  const colour result = {150, 155, 165, 255};
  canvas picture(240, 120, 1);
  picture.rect(0, 0, 240, 120, panel);
  picture.rounded_rect(12, 12, 228, 44, 6, field);
  picture.ring(32, 27, 8, 5, SLATE);
  picture.stroke(38, 33, 44, 39, 3, SLATE);
  for (double x : {54.0, 63.0, 72.0, 81.0, 90.0, 99.0}) picture.rect(x, 22, x + 7, 33, typed);
  picture.rect(12, 56, 132, 63, TEAL);
  const double widths[] = {196, 150, 176, 120};
  for (int line = 0; line < 4; line++) {
    double y = 72 + line * 11;
    picture.rect(12, y, 12 + widths[line], y + 5, result);
    picture.rect(40 + line * 22, y, 80 + line * 22, y + 5, AMBER);
  }
  return picture;
}

bool write_file(const char *path, const std::vector<uint8_t> &bytes) {
  if (bytes.empty()) return false;
  FILE *file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_pictures CONSOLE_LOGO.png DOCS_SEARCH.gif FAVICON.ico\n");
    return 2;
  }
  canvas logo(128, 128, 4);
  draw_logo(logo);
  canvas icon(32, 32, 4);
  draw_logo(icon);
  canvas search = docs_search_picture();

  const char *failed = nullptr;
  if (!write_file(argv[1], png_of(logo))) failed = argv[1];
  else if (!write_file(argv[2], encode_gif(search.pixels(), search.width(), search.height()))) failed = argv[2];
  else if (!write_file(argv[3], wrap_png_as_ico(png_of(icon), icon.width(), icon.height()))) failed = argv[3];
  if (failed) {
    std::fprintf(stderr, "make_pictures: could not write %s\n", failed);
    return 1;
  }
  return 0;
}
