// The host's command-line reading and the window-to-logical-size rule.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/startup.h"
#include "render/render_context.h"
#include "window/window.h"

namespace {

// The options keep pointers into argv, which lives as long as the process:
// the test's arguments are kept as long (a deque never moves its elements).
std::deque<std::string> &kept_arguments() {
  // One deque for the whole process: every parse call appends to it and nothing removes from it,
  // so pointers kept in host_options stay valid.
  static std::deque<std::string> kept;
  return kept;
}

// Prepends a program name as argv[0], as the process's own argv has one, so parse_host_options
// sees only the test's words as options.
host_options parse(std::vector<std::string> args) {
  args.insert(args.begin(), "lumenforge");
  std::vector<char *> argv;
  for (std::string &a : args) {
    kept_arguments().push_back(a);
    argv.push_back(kept_arguments().back().data());
  }
  host_options options;
  parse_host_options((int)argv.size(), argv.data(), &options);
  return options;
}

// Unlike parse, the pointers here go into the local copies, which end with the call; the result is
// the whole ARGV_STRING_SIZE buffer, trailing bytes included, so the tests can check the padding.
std::string joined(std::vector<std::string> args) {
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  char out[ARGV_STRING_SIZE];
  join_argv((int)argv.size(), argv.data(), out);
  return std::string(out, ARGV_STRING_SIZE);
}

}  // namespace

// Any number of leading dashes is accepted, option names are case-sensitive, and the later of
// --windowed and --fullscreen wins. A word without a dash is the game directory, a lone "-" is
// passed over, and only the first such word is taken.
TEST(HostOptions, DashesAndOrder) {
  EXPECT_TRUE(parse({"---fullscreen"}).fullscreen);
  EXPECT_FALSE(parse({"-fullscreen", "--windowed"}).fullscreen);
  EXPECT_TRUE(parse({"--windowed", "--fullscreen"}).fullscreen);
  EXPECT_TRUE(parse({"--no-tick"}).hidden);
  EXPECT_TRUE(parse({"--test"}).hidden);
  EXPECT_TRUE(parse({"--production"}).production);
  EXPECT_FALSE(parse({"--Fullscreen"}).fullscreen);

  host_options word = parse({"production"});
  EXPECT_FALSE(word.production);
  ASSERT_NE(word.game_dir, nullptr);
  EXPECT_STREQ(word.game_dir, "production");

  host_options two = parse({"-", "first", "second"});
  EXPECT_STREQ(two.game_dir, "first");
}

TEST(HostOptions, ArgvStringIsAlways255BytesEndingWithABlank) {
  std::string text = joined({"lumenforge", "mygame", "--speed", "2"});
  EXPECT_EQ(text.size(), ARGV_STRING_SIZE);
  // Each argument is followed by one blank: 10 + 1 + 6 + 1 + 7 + 1 + 1 + 1 = 28 bytes, then only
  // NULs.
  EXPECT_EQ(text.substr(0, 28), "lumenforge mygame --speed 2 ");
  EXPECT_EQ(text.find_first_not_of('\0', 28), std::string::npos);
}

TEST(HostOptions, LongArgumentsAreLeftOutButStillCount) {
  // Running length 250 after the first argument (249 characters + blank).
  std::string first(249, 'a');
  std::string text = joined({first, "bbb", "c"});
  EXPECT_EQ(text.substr(0, 254), first + " bbb ");  // 250 + 3 <= 253
  // With "bbbb", 250 + 4 = 254 passes the 253 limit.
  std::string cut = joined({first, "bbbb", "c"});
  // "bbbb" is left out, and it still counts, so "c" is left out too.
  EXPECT_EQ(cut.substr(0, 251), first + " " + '\0');
}

// A square window counts as landscape here, and 1000x500 is the one case given back at its own
// size.
TEST(HostOptions, LogicalSizeForWindow) {
  struct Case {
    int w, h, lw, lh;
  } cases[] = {
      {896, 414, 1280, 720}, {414, 896, 720, 1280}, {812, 812, 1280, 720},
      {1280, 720, 1280, 720}, {1000, 500, 1000, 500}, {568, 320, 1280, 720},
  };
  for (const Case &c : cases) {
    int32_t lw = 0, lh = 0;
    logical_size_for_window(c.w, c.h, &lw, &lh);
    EXPECT_EQ(lw, c.lw) << c.w << "x" << c.h;
    EXPECT_EQ(lh, c.lh) << c.w << "x" << c.h;
  }
}

// Traced for 720x1280 on 1920x1080: the width 1920 is not at most 720, so nothing changes; the
// height 1080 <= 1280, so the width becomes 1080 / (1280 / 720) = 607.5, truncated to 607.
TEST(RenderContext, WindowFitsTheDisplay) {
  struct Case {
    int lw, lh, dw, dh, w, h;
  } cases[] = {
      {1280, 720, 1920, 1080, 1280, 720},
      {1280, 720, 1024, 768, 1024, 576},
      {1280, 720, 800, 600, 800, 450},
      {720, 1280, 1920, 1080, 607, 1080},
  };
  for (const Case &c : cases) {
    int32_t w = 0, h = 0;
    fit_window_to_display(c.lw, c.lh, c.dw, c.dh, &w, &h);
    EXPECT_EQ(w, c.w) << c.lw << "x" << c.lh << " on " << c.dw << "x" << c.dh;
    EXPECT_EQ(h, c.h) << c.lw << "x" << c.lh << " on " << c.dw << "x" << c.dh;
  }
}

TEST(RenderContext, PlaceholderProbePixels) {
  std::vector<uint8_t> pixels(256 * 256 * 4);
  fill_placeholder_pixels(pixels.data());
  // Packs red, green and blue into 0xRRGGBB and leaves alpha out, so the probes compare colours
  // only.
  auto at = [&](int x, int y) {
    const uint8_t *p = &pixels[((size_t)y * 256 + x) * 4];
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(255, 128), 0xFF0000u);
  EXPECT_EQ(at(1, 1), 0xFFFFFFu);
  EXPECT_EQ(at(16, 1), 0xFFFFFFu);
  EXPECT_EQ(at(17, 1), 0x000000u);
  EXPECT_EQ(at(1, 16), 0x000000u);
  EXPECT_EQ(at(16, 16), 0x000000u);
  EXPECT_EQ(at(17, 16), 0xFFFFFFu);
}
