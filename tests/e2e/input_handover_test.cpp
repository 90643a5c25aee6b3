// Typed text and keys in the real runtime's order: the host's callbacks come
// before the tick, the console (a stand-in here, doing with input what the
// console does) takes them while it is open, the game sees the rest for one
// tick.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"

TEST(InputHandover, TextReachesTheGameForOneTickAndTheOpenConsoleInstead) {
  std::string game = make_game(R"RB(
class Velk::Runtime
  # The host reports the frame rates right before it decodes the tick's
  # events: the fixture types here, as the host's callbacks would, once per
  # game tick (a late host catches up with steps the runtime skips).
  def current_fps(simulation_fps, render_fps)
    return unless Kernel.tick_count >= 0 && $typed_before != Kernel.tick_count
    $typed_before = Kernel.tick_count
    textinput("t#{Kernel.tick_count + 1}")
    key_down_raw(97, 0)
  end

  # Open for game ticks 2 and 3: takes the typed text and clears the keys.
  def tick_console
    return unless [2, 3].include?(Kernel.tick_count + 1)
    inputs = @args.inputs
    puts "console #{Kernel.tick_count + 1}: #{inputs.text.inspect}"
    inputs.text = []
    keyboard = inputs.keyboard
    keyboard.key_down.clear
    keyboard.key_up.clear
    keyboard.key_held.clear
  end
end

def tick args
  return if args.tick_count == 0
  keys = args.inputs.keyboard.key
  puts "game #{args.tick_count}: #{args.inputs.text.inspect} down #{keys[:down].include?(:a)} held #{keys[:held].include?(:a)}"
  $velk.request_quit if args.tick_count == 4
end
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("game 1: [\"t1\"] down true held false\n"
                         "console 2: [\"t2\"]\n"
                         "game 2: [] down false held false\n"
                         "console 3: [\"t3\"]\n"
                         "game 3: [] down false held false\n"
                         "game 4: [\"t4\"] down true held false\n"),
            std::string::npos)
      << run.out;
}
