// Velk::Args, attr_velk and the deprecated names, seen from a fixture game
// that prints what they answer.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"

namespace {

// The game runs once for the whole suite, and every test reads that same output.
class ArgsGame : public ::testing::Test {
 protected:
  // The run starts before the first test with a 20-second limit; its result stays on the heap
  // behind the static pointer.
  static void SetUpTestSuite() {
    game_run_options options;
    options.args = {fixture_path("args_shortcuts")};
    options.timeout_seconds = 20;
    run = new game_run(run_game(options));
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  // The text after "name: " on the game's line for name.
  static std::string line(const std::string &name) {
    // Putting "\n" before both the key and the text anchors the match at the start of a line and
    // lets the first line match too. Thus "velk" does not match the "attr_velk class: " line.
    std::string key = "\n" + name + ": ";
    std::string text = "\n" + run->out;
    size_t at = text.find(key);
    // "<missing>" is the sentinel that the tick_count test checks for before skipping.
    if (at == std::string::npos) return "<missing>";
    at += key.size();
    // When the last line has no newline, find answers npos and the length is huge, so substr takes
    // the rest of the text.
    return text.substr(at, text.find('\n', at) - at);
  }
  static game_run *run;
};

game_run *ArgsGame::run = nullptr;

TEST_F(ArgsGame, RunsAndQuits) {
  EXPECT_FALSE(run->timed_out);
  // On failure, both streams are printed to show why the game did not end cleanly.
  EXPECT_EQ(run->exit_code, 0) << run->err << run->out;
}

TEST_F(ArgsGame, OneArgsObjectReachableEveryWay) {
  EXPECT_EQ(line("same args"), "true") << run->out;
  EXPECT_EQ(line("velk"), "true");
  EXPECT_EQ(line("recording"), "true");
  EXPECT_EQ(line("members"), "[{}, Array, String, Velk::Geometry, Velk::Fn, Velk::Easing]");
  EXPECT_EQ(line("destructure"), "true");
}

// Only while args.state is in the image; the line is then required.
TEST_F(ArgsGame, TickCountMirrorsTheStateNotTheKernel) {
  // The test is skipped only when the line is absent; a present line is held to the expected
  // values.
  if (line("tick_count") == "<missing>") GTEST_SKIP() << "args.state is not in the framework image yet";
  EXPECT_EQ(line("tick_count"), "[2, 2, 2]");
  EXPECT_EQ(line("tick_count="), "[10, 10, 2]");
}

TEST_F(ArgsGame, ShortcutsReachTheOutputsAndInputs) {
  EXPECT_EQ(line("output shortcuts"), "[]") << run->out;
  EXPECT_EQ(line("input shortcuts"), "[]");
  EXPECT_EQ(line("click without a click"), "[nil, nil]");
}

TEST_F(ArgsGame, AttrVelkGivesTheShortcuts) {
  EXPECT_EQ(line("attr_velk class"), "[true, true, true]");
  // Included on the first call; the second changes nothing and answers nil.
  EXPECT_EQ(line("attr_velk instance"), "[false, false, true, nil]");
}

TEST_F(ArgsGame, DeprecatedNamesRaiseTheirTexts) {
  // Each pair is a line name and the exact text the game printed for it. The backslash-n sequences
  // are literal, as the message appears quoted with escapes.
  const char *expected[][2] = {
      {"args.lumen",
       "raised RuntimeError \"* ERROR:\\nArgs#lumen has been deprecated use Args#velk instead (just rename "
       "args.lumen to args.velk and you should be good to go).\\n\\n\""},
      {"args.game",
       "raised RuntimeError \"* ERROR:\\nArgs#game has been deprecated use Args#state instead (just rename "
       "args.game to args.state and you should be good to go).\\n\\n\""},
      {"current_framerate_raw",
       "raised RuntimeError \"  * ERROR:\\n  current_framerate_raw has been deprecated, use current_framerate "
       "instead.\\n\\n\""},
      {"suppress_print_help_when_mouse_clicked",
       "raised RuntimeError \"* ERROR: velk.suppress_print_help_when_mouse_clicked has been deprecated. Use "
       "velk.log_level which can have the value of :on or :off.\""},
      {"suppress_framerate_warning",
       "raised RuntimeError \"* ERROR: velk.suppress_framerate_warning has been deprecated. Use velk.log_level "
       "which can have the value of :on or :off.\""},
      {"suppress_print_help_when_mouse_clicked=",
       "raised RuntimeError \"* ERROR: velk.suppress_print_help_when_mouse_clicked has been deprecated. Use "
       "velk.log_level = :off.\""},
      {"suppress_framerate_warning=",
       "raised RuntimeError \"* ERROR: velk.suppress_framerate_warning has been deprecated. Use velk.log_level = "
       ":off.\""},
      {"on_ticks",
       "raised RuntimeError \"* ERROR: velk.on_ticks has been deprecated. Use velk.scheduled_callbacks instead.\""},
      {"on_tick",
       "raised RuntimeError \"* ERROR: velk.on_tick TICKCOUNT { BLOCK } has been deprecated. Use "
       "velk.schedule_callback TICKCOUNT { BLOCK } instead.\""},
      {"take_screenshot=",
       "raised RuntimeError \"* ERROR: velk.take_screenshot= has been deprecated. Instead do: "
       "args.outputs.screenshots << [0, 0, 1280, 720 'screenshot.png'].\""},
  };
  // Streaming the name identifies which deprecated name's text differed.
  for (const auto &e : expected) EXPECT_EQ(line(e[0]), e[1]) << e[0];
}

TEST_F(ArgsGame, VelkArgsNamesAttrVelkAndShowsTheCallStack) {
  std::string text = line("velk_args");
  std::string head =
      "raised RuntimeError \"* ERROR: velk_args has been deprecated for the better named class macro: "
      "attr_velk.\\n** BACKTRACE:\\n";
  // ASSERT stops the test when the head differs, which also guarantees the text is long enough for
  // the substr on the last three characters below.
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  // The backtrace must name the fixture line that called the old macro.
  EXPECT_NE(text.find("app/main.rb:21:in try_old_macro"), std::string::npos) << text;
  // The message must end with an escaped newline followed by the closing quote.
  EXPECT_EQ(text.substr(text.size() - 3), "\\n\"") << text;
}

}  // namespace
