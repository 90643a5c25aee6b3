// The framework's own work on a tick where the game draws nothing: it makes
// (almost) no new objects, so an idle game never feeds the collector.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game_runner.h"

namespace {

// Counts the objects made over 100 idle ticks with the collector held off.
const char *const IDLE_GAME_RB = R"RUBY(
def live_objects
  counts = ObjectSpace.count_objects
  counts[:TOTAL] - counts[:FREE]
end

def tick args
  if Kernel.tick_count == 60
    GC.start
    GC.disable
    $idle_before = live_objects
  elsif Kernel.tick_count == 160
    made = live_objects - $idle_before
    GC.enable
    puts "objects per idle tick: #{made / 100}"
    args.runtime.request_quit
  end
end
)RUBY";

TEST(IdleTick, TheFrameworkMakesFewObjectsOnATickWithNothingToDo) {
  std::string game = make_game(IDLE_GAME_RB);
  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  remove_tree(game);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string key = "objects per idle tick: ";
  size_t at = run.out.find(key);
  ASSERT_NE(at, std::string::npos) << run.out;
  int per_tick = std::atoi(run.out.c_str() + at + key.size());
  // About 18 today (the stick reports, the key sets' housekeeping, the empty
  // frame); 160 before the idle steps stopped rebuilding their tables.
  EXPECT_LT(per_tick, 40) << run.out;
}

}  // namespace
