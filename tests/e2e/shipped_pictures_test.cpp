// The pictures the build draws into the installation folder: the console
// logo (the notification strip and the console), the docs page's search
// picture and the favicon. Each probe sits where the placeholder's black,
// white or red would show if the file were missing.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_runner.h"
#include "e2e/screenshot_probe.h"

namespace {

::testing::AssertionResult near(const picture &shot, unsigned x, unsigned y, rgba want) {
  rgba c = shot.at(x, y);
  auto close = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 8; };
  if (close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.r << "," << c.g << "," << c.b
                                       << " not near " << want.r << "," << want.g << "," << want.b;
}

bool load_png(const std::string &path, picture *shot) {
  return lodepng_decode32_file(&shot->pixels, &shot->width, &shot->height, path.c_str()) == 0;
}

const rgba TEAL = {100, 200, 220, 255};
const rgba SLATE = {28, 44, 64, 255};
const rgba AMBER = {240, 160, 60, 255};

}  // namespace

// The game draws the search picture as a sprite (the renderer's own decoder
// reads the GIF), shows a notification, then opens the console.
TEST(ShippedPictures, LogoAndSearchPictureAreDrawnInsteadOfThePlaceholder) {
  std::string game = make_game(R"RB(
def tick args
  $velk.notify! "Pictures" if args.tick_count == 0
  args.outputs.sprites << { x: 600, y: 300, w: 240, h: 120, path: "docs/docs_search.gif" }
  args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "note.png", a: 255 } if args.tick_count == 30
  return unless args.tick_count == 31
  $velk.show_console
  $shown_at = Kernel.global_tick_count
end

module ConsoleProbe
  def render args
    super
    return unless $shown_at
    shot = { x: 0, y: 0, w: 1280, h: 720, path: "console.png", a: 255 }
    args.outputs.screenshots << shot if Kernel.global_tick_count == $shown_at + 70
    $velk.request_quit if Kernel.global_tick_count == $shown_at + 73
  end
end
Velk::Console.prepend ConsoleProbe
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 30;
  game_run run = run_game(options);
  picture note, console;
  bool loaded = load_png(game + "/note.png", &note) && load_png(game + "/console.png", &console);
  remove_tree(game);
  ASSERT_TRUE(loaded) << run.err << run.out;

  // The notification's 40 x 40 logo at the bottom-left corner.
  EXPECT_TRUE(near(note, 24, 698, TEAL));   // the "L"
  EXPECT_TRUE(near(note, 37, 692, AMBER));  // the light
  EXPECT_TRUE(near(note, 16, 700, SLATE));  // the square
  // The search picture, 240 x 120 with its top-left at (600, 300).
  EXPECT_TRUE(near(note, 670, 359, TEAL));                  // the first result
  EXPECT_TRUE(near(note, 800, 320, {230, 232, 236, 255}));  // the search field
  EXPECT_TRUE(near(note, 660, 374, AMBER));                 // a matching word
  // The console's faint logo at the top right: teal at low opacity over the
  // dark panel, where the placeholder would be grey.
  rgba faint = console.at(1206, 44);
  EXPECT_GT(faint.b, faint.r + 20) << faint.r << "," << faint.g << "," << faint.b;
  EXPECT_GT(faint.g, faint.r + 20) << faint.r << "," << faint.g << "," << faint.b;
}

// Each file as a browser or image reader takes it: its signature, its size,
// and a pixel of the "L" where the picture has one.
TEST(ShippedPictures, FilesInTheInstallationFolderHaveValidHeaders) {
  std::string dist = DIST_DIR;
  std::string logo = read_text_file(dist + "/console-logo.png");
  std::string gif = read_text_file(dist + "/docs/docs_search.gif");
  std::string ico = read_text_file(dist + "/docs/favicon.ico");

  ASSERT_GT(logo.size(), 8u);
  EXPECT_EQ(logo.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  picture shot;
  ASSERT_EQ(lodepng_decode32(&shot.pixels, &shot.width, &shot.height,
                             reinterpret_cast<const unsigned char *>(logo.data()), logo.size()), 0u);
  EXPECT_EQ(shot.width, 128u);
  EXPECT_EQ(shot.height, 128u);
  EXPECT_TRUE(near(shot, 47, 60, TEAL));
  EXPECT_EQ(shot.at(0, 0).a, 0u);  // the rounded corner is see-through

  ASSERT_GT(gif.size(), 13u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_EQ(gif.substr(6, 4), std::string("\xf0\x00\x78\x00", 4));  // 240 x 120
  EXPECT_EQ(gif.back(), '\x3b');                                      // the trailer

  // One icon entry pointing at a PNG right after the 22-byte header.
  ASSERT_GT(ico.size(), 30u);
  EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
  EXPECT_EQ(ico.substr(6, 2), std::string("\x20\x20", 2));  // 32 x 32
  EXPECT_EQ(ico.substr(18, 4), std::string("\x16\0\0\0", 4));
  std::string png = ico.substr(22);
  EXPECT_EQ(ico.substr(14, 4), std::string({static_cast<char>(png.size() & 0xff),
                                            static_cast<char>((png.size() >> 8) & 0xff), 0, 0}));
  picture icon;
  ASSERT_EQ(lodepng_decode32(&icon.pixels, &icon.width, &icon.height,
                             reinterpret_cast<const unsigned char *>(png.data()), png.size()), 0u);
  EXPECT_EQ(icon.width, 32u);
  EXPECT_TRUE(near(icon, 11, 15, TEAL));
}
