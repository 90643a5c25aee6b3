// The developer console driven the way the host drives it: keys and typed
// text through the runtime's own callbacks before each engine step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_runner.h"
#include "e2e/screenshot_probe.h"

namespace {

// A module in front of the runtime's tick that plays keys and text at the
// given engine ticks, as the host's event decoding does before the tick;
// once per engine tick, however often a slow host calls to catch up.
const char *const DRIVER = R"RB(
module ConsoleDriver
  def tick(ms)
    now = Kernel.global_tick_count
    steps = $console_script[now]
    steps.each { |step| send(*step) } if steps && $console_played != now
    $console_played = now
    super
  end
end
$velk.extend ConsoleDriver
BACKTICK = 96
ENTER = 13
)RB";

// Blending may differ by one or two between renderers.
bool near(const rgba &p, int r, int g, int b) {
  return std::abs((int)p.r - r) <= 2 && std::abs((int)p.g - g) <= 2 && std::abs((int)p.b - b) <= 2;
}

}  // namespace

TEST(Console, TypedCommandsAreEchoedAnsweredKeptAndQuit) {
  std::string install = make_install_copy();
  std::string game = make_game(std::string(DRIVER) + R"RB(
$console_script = {
  5 => [[:key_down_raw, BACKTICK, 0], [:textinput, "`"]],
  6 => [[:key_up_raw, BACKTICK, 0]],
  20 => [[:textinput, "nil"]],
  21 => [[:key_down_raw, ENTER, 0]],
  22 => [[:key_up_raw, ENTER, 0], [:textinput, "quit"]],
  23 => [[:key_down_raw, ENTER, 0]],
}
def tick args
  puts "the game saw enter" if args.inputs.keyboard.key_down.enter
end
)RB");
  game_run_options options;
  options.args = {game};
  options.install_dir = install;
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  std::string history = read_text_file(install + "/console_history.txt");
  std::string puts_log = read_text_file(install + "/logs/puts.txt");
  remove_tree(game);
  remove_tree(install);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "-> nil\n=> nil\n")) << run.out;
  EXPECT_TRUE(contains(puts_log, "-> nil\n=> nil\n")) << puts_log;
  EXPECT_FALSE(contains(run.out, "-> quit")) << run.out;
  EXPECT_FALSE(contains(run.out, "the game saw enter")) << run.out;
  EXPECT_EQ(history, "nil\nquit");
}

TEST(Console, OpenPanelIsDrawnOverTheGame) {
  picture shot;
  game_run run;
  bool loaded = run_and_load(std::string(DRIVER) + R"RB(
$console_script = { 5 => [[:key_down_raw, BACKTICK, 0]], 6 => [[:key_up_raw, BACKTICK, 0]] }
def tick args
  args.outputs.solids << { x: 0, y: 0, w: 1280, h: 720, r: 255, g: 255, b: 255 }
  # Once the opening slide has ended.
  if $velk.console.ready? && !$shot_at
    $shot_at = Kernel.global_tick_count
    args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "shot.png", r: 0, g: 0, b: 0, a: 255 }
  end
  $velk.request_quit if $shot_at && Kernel.global_tick_count == $shot_at + 4
end
)RB",
                             &shot, &run);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  ASSERT_TRUE(loaded) << run.out;
  // The panel (black at alpha 224) covers the white game, where no text is.
  EXPECT_TRUE(near(shot.at(1275, 400), 31, 31, 31));
  // The "show menu" button's white border at the top right, column 10.
  EXPECT_TRUE(near(shot.at(1055, 30), 255, 255, 255));
  // Inside the button: its own black (alpha 164) over the panel.
  EXPECT_LT(shot.at(1150, 50).r, 31u);
}
