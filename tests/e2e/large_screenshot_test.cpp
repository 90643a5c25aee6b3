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

}  // namespace

// 10000 x 10000 pixels are 400 MB as one image; the game itself needs well
// under 100 MB.
TEST(LargeScreenshot, TenThousandSquareStaysFarBelowTheWholeImageInMemory) {
  std::string game = make_game(R"RB(
def tick args
  args.outputs.solids << { x: 0, y: 0, w: 100, h: 100, r: 200 }
  if Kernel.tick_count == 1
    args.outputs.screenshots << { x: -4360, y: -4640, w: 10000, h: 10000, path: "shot.png", a: 255 }
  end
  $velk.request_quit if Kernel.tick_count == 90
end
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run = run_game(options);
  std::ifstream file(game + "/shot.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  ASSERT_GE(png.size(), 24u) << run.err << run.out;
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian_at(png, 16), 10000u);
  EXPECT_EQ(big_endian_at(png, 20), 10000u);
  EXPECT_LT(png.size(), 8u * 1024 * 1024);
  ASSERT_GT(run.max_rss_kb, 0);
  EXPECT_LT(run.max_rss_kb, 300L * 1024) << "peak resident memory in KB";
}
