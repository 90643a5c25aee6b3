// A screenshot rectangle far larger than the canvas: written whole, without
// the process ever holding the whole picture (only the canvas has pixels).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/game_runner.h"

namespace {

uint32_t big_endian_at(const std::string &bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Runs a game that takes one screenshot of side x side pixels around the
// canvas; answers the run and the PNG file's bytes.
game_run shoot(int side, std::string *png) {
  std::string game = make_game(R"RB(
def tick args
  args.outputs.solids << { x: 0, y: 0, w: 100, h: 100, r: 200 }
  if Kernel.tick_count == 1
    side = )RB" + std::to_string(side) + R"RB(
    args.outputs.screenshots << { x: 640 - side / 2, y: 360 - side / 2, w: side, h: side, path: "shot.png", a: 255 }
  end
  $velk.request_quit if Kernel.tick_count == 90
end
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run = run_game(options);
  std::ifstream file(game + "/shot.png", std::ios::binary);
  png->assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  remove_tree(game);
  return run;
}

}  // namespace

// 10000 x 10000 pixels are 400 MB as one image. The same game taking a
// 100 x 100 screenshot gives the peak memory of everything else (larger under
// the sanitizers): the large shot may add only a small part of its whole
// picture to it, where holding the picture would add all of it.
TEST(LargeScreenshot, TenThousandSquareStaysFarBelowTheWholeImageInMemory) {
  std::string small_png, png;
  game_run small = shoot(100, &small_png);
  game_run run = shoot(10000, &png);
  EXPECT_EQ(small.exit_code, 0) << small.err << small.out;
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  ASSERT_GE(png.size(), 24u) << run.err << run.out;
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian_at(png, 16), 10000u);
  EXPECT_EQ(big_endian_at(png, 20), 10000u);
  EXPECT_LT(png.size(), 8u * 1024 * 1024);
  ASSERT_GT(small.max_rss_kb, 0);
  ASSERT_GT(run.max_rss_kb, 0);
  const long whole_picture_kb = 10000L * 10000 * 4 / 1024;
  EXPECT_LT(run.max_rss_kb - small.max_rss_kb, whole_picture_kb / 4)
      << "peak resident memory in KB: " << run.max_rss_kb << " against " << small.max_rss_kb;
}
