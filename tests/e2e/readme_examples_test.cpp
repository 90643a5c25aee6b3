// The README's examples, taken from the README itself and run as a new user
// would run them, so the text cannot drift from what the executable does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/game_runner.h"

namespace {

// The indented block of the README that starts with the given line, its
// indentation removed, up to the first blank line.
std::string readme_block(const std::string &first_line) {
  std::istringstream readme(read_text_file(std::string(SOURCE_DIR) + "/README.md"));
  std::string line, block;
  size_t indent = std::string::npos;
  while (std::getline(readme, line)) {
    if (indent == std::string::npos) {
      size_t at = line.find(first_line);
      if (at == std::string::npos || line.find_first_not_of(' ') != at) continue;
      indent = at;
    } else if (line.find_first_not_of(' ') == std::string::npos) {
      break;
    }
    block += line.substr(indent) + "\n";
  }
  return block;
}

}  // namespace

TEST(ReadmeExamples, TheReplayFileExampleReplays) {
  std::string replay = readme_block("replay_version 2.0");
  ASSERT_NE(replay.find("[:mouse_button_up"), std::string::npos) << replay;
  std::string game = make_game(R"RB(
def tick args
  puts "tick #{args.tick_count}: a pressed" if args.inputs.keyboard.key_down.a
  click = args.inputs.mouse.click
  puts "tick #{args.tick_count}: click at #{click.x.to_i}, #{click.y.to_i}" if click
  $velk.request_quit if args.tick_count == 45
end
)RB");
  write_text_file(game + "/replay.txt", replay);
  game_run_options options;
  options.args = {game, "--replay", "replay.txt"};
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The README: key_down.a on tick 10, a click at 320, 540 on tick 20.
  EXPECT_TRUE(contains(run.out, "tick 10: a pressed\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "tick 20: click at 320, 540\n")) << run.out;
  EXPECT_EQ(count_of(run.out, "a pressed"), 1u) << run.out;
}
