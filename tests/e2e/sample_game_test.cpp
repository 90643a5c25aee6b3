// The sample game the README runs: it starts, draws its scene and quits
// cleanly when asked.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>

#include "e2e/game_runner.h"

// The sample's files are copied into a fresh folder and its main.rb is given extra code, so the
// checked-in sample itself is never changed.
TEST(SampleGame, HelloDrawsItsScene) {
  std::string game = make_temp_dir("lumen-sample-");
  // The trailing "/." copies the folder's contents, hidden files included, instead of nesting the
  // folder itself.
  std::string copy = "cp -a '" SOURCE_DIR "/samples/hello/.' '" + game + "/'";
  ASSERT_EQ(system(copy.c_str()), 0);
  std::string main_rb = read_text_file(game + "/app/main.rb");
  // The appended module calls super first, so the sample's own tick still runs, then screenshots
  // at tick 30 and quits at tick 40.
  write_text_file(game + "/app/main.rb",
                  main_rb +
                      R"RB($velk.extend(Module.new do
  def tick(ms)
    super
    args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: 'shot.png' } if Kernel.tick_count == 30
    request_quit if Kernel.tick_count == 40
  end
end)
)RB");
  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;

  std::vector<unsigned char> pixels;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng::decode(pixels, w, h, game + "/shot.png"), 0u) << run.out;
  ASSERT_EQ(w, 1280u);
  // Packs the pixel's red, green and blue into 0xRRGGBB and ignores alpha; rows run from the top,
  // so a game y of 230 is row 720 - 230 = 490.
  auto at = [&](unsigned x, unsigned y) {
    const unsigned char *p = &pixels[(y * w + x) * 4];
    return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
  };
  EXPECT_EQ(at(600, 300), 0x141828u);  // background
  // The box moved 30 steps of (4, 3) from (100, 100): its centre.
  EXPECT_EQ(at(100 + 120 + 40, 720 - (100 + 90 + 40)), 0x50C878u);
  remove_tree(game);
}
