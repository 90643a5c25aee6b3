// Start-up and shutdown of the real executable, headless.
#include <gtest/gtest.h>

#include "e2e/game_runner.h"

TEST(Startup, MissingGameFolderIsAStartupFailure) {
  game_run_options options;
  options.args = {"/nonexistent/game-folder"};
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Startup failure!:\nCouldn't mount '/nonexistent/game-folder' directory:"),
            std::string::npos)
      << run.err;
}

// No sound device (here: an OpenAL driver list that names none that
// exists) stops start-up with the usual line, then the way round it.
TEST(Startup, NoSoundDeviceNamesTheSilentDriver) {
  std::string game = make_game("def tick args\n  $velk.request_quit\nend\n");
  game_run_options options;
  options.args = {game};
  options.env = {"ALSOFT_DRIVERS=no_such_driver"};
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 1) << run.err << run.out;
  EXPECT_TRUE(contains(run.err,
                       "Startup failure!:\nCouldn't initialize audio\n"
                       "Without a sound device, run with ALSOFT_DRIVERS=null (OpenAL Soft's silent driver).\n"))
      << run.err;
}

TEST(Startup, SigtermShutsDownWithExitCodeZero) {
  std::string game = make_game("def tick args\nend\n");
  game_run_options options;
  options.args = {game};
  // Once the game runs: a signal during start-up (slow under the
  // sanitizers) would end it before its handlers are in place.
  options.sigterm_when_output_has = "reloaded";
  options.sigterm_after_seconds = 1.0;
  game_run run = run_game(options);
  EXPECT_FALSE(run.timed_out);
  // By the game's own quit, not by the end a stuck quit is given after its
  // grace (status 1 and its message).
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_FALSE(contains(run.err, "did not stop within")) << run.err;
  remove_tree(game);
}

// The game never finishes loading (its file loops at the top level), so the
// simulation thread never takes the quit, however soon the signal comes.
TEST(Startup, StuckLoadEndsAfterTheGraceWhenAskedToQuit) {
  std::string game = make_game("loop {}\ndef tick args\nend\n");
  game_run_options options;
  options.args = {game};
  // Once the main file is loading, however long start-up took.
  options.sigterm_when_output_has = "queued to load";
  options.sigterm_after_seconds = 0.5;
  options.timeout_seconds = 15;
  game_run run = run_game(options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1) << run.err << run.out;
  EXPECT_TRUE(contains(run.err, "The game did not stop within 2 seconds of being asked to quit")) << run.err;
  remove_tree(game);
}

TEST(Startup, GameFontOverridesTheInstalledOne) {
  // The game's own "font.ttf" is found first; a broken one proves it.
  std::string game = make_game("def tick args\nend\n");
  write_text_file(game + "/font.ttf", "not a font");
  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Couldn't create render context: Font 'font.ttf' is bogus or corrupt"),
            std::string::npos)
      << run.err;
  remove_tree(game);
}

TEST(Startup, ProductionWithoutTitlesCannotMakeItsWriteDirectory) {
  std::string game = make_game("def tick args\nend\n");
  write_text_file(game + "/metadata/game_metadata.txt",
                  "devid=d\ndevtitle=\ngameid=g\ngametitle=\nversion=1\n");
  game_run_options options;
  options.args = {game, "--production"};
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Couldn't mount write directory:"), std::string::npos) << run.err;
  remove_tree(game);
}
