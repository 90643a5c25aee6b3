// Recursion without end in a game raises SystemStackError, whichever way it
// passes between C and Ruby, and the process goes on: the interpreter checks
// the C stack, and the simulation thread's stack holds its call depth limit
// (also under the sanitizers, whose frames are larger).
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"

TEST(DeepRecursion, RunawayRecursionRaisesAndTheGameGoesOn) {
  std::string game = make_game(std::string(REPORT_RB) + fixture_text("runtime/runaway_recursion.rb"));
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run = run_game(options);
  remove_tree(game);

  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char *name : {"each", "map", "times", "inject", "sort_by", "Hash#each", "instance_exec", "send",
                           "a default block called from C", "to_s called from C", "inspect called from C",
                           "== called from C", "fibers resumed from C"}) {
    // The message is "stack level too deep" until the collector's first
    // cycle clears the preallocated error's message; then the class name.
    EXPECT_EQ(reported_line(run.out, name).rfind("raised SystemStackError ", 0), 0u) << name << "\n" << run.out;
  }
  EXPECT_EQ(reported_line(run.out, "depth 10000"), "10000");
  // Unrescued, it pauses the game like any other exception.
  EXPECT_TRUE(contains(run.out, "unrescued\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "* EXCEPTION: SystemStackError") || contains(run.out, "* EXCEPTION: stack level too deep"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "at quit: tick_count=1 paused=true")) << run.out;
}
