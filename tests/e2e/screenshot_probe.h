// Screenshots a fixture game wrote, loaded and probed pixel by pixel.
#pragma once
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>

#include "e2e/game_runner.h"

struct rgba {
  unsigned r, g, b, a;
};

struct picture {
  unsigned width = 0;
  unsigned height = 0;
  unsigned char *pixels = nullptr;
  ~picture() { free(pixels); }
  // x from the left, y from the top, as the PNG stores rows.
  rgba at(unsigned x, unsigned y) const {
    const unsigned char *p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

inline ::testing::AssertionResult is_colour(const picture &shot, unsigned x, unsigned y, unsigned r,
                                            unsigned g, unsigned b) {
  rgba c = shot.at(x, y);
  if (c.r == r && c.g == g && c.b == b && c.a == 255) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.r << "," << c.g << ","
                                       << c.b << "," << c.a << " not " << r << "," << g << "," << b << ",255";
}

// Runs the game and loads the screenshot it wrote as "shot.png" in its own
// folder.
inline bool run_and_load(const std::string &main_rb, picture *shot, game_run *run) {
  std::string game = make_game(main_rb);
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 20;
  *run = run_game(options);
  std::string path = game + "/shot.png";
  bool loaded = file_exists_at(path) && lodepng_decode32_file(&shot->pixels, &shot->width, &shot->height,
                                                             path.c_str()) == 0;
  remove_tree(game);
  return loaded;
}
