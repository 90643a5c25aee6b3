// Recursion without end in a game raises SystemStackError, whichever way it
// passes between C and Ruby, and the process goes on: the interpreter checks
// the C stack, and the simulation thread's stack holds its call depth limit
// (also under the sanitizers, whose frames are larger). Fibers resumed one
// inside another stop at their nesting limit with FiberError.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_runner.h"

namespace {

// Runs a fixture game that quits at global tick 30, with the named native
// extension from the test build in its folder when one is given.
game_run run_runaway_game(const char *fixture, const std::string &native_extension = "") {
  std::string game =
      make_game(std::string(REPORT_RB) + fixture_text("runtime/quit_at_tick_30.rb") + fixture_text(fixture));
  if (!native_extension.empty()) {
    std::string command = "mkdir -p '" + game + "/native/linux-amd64' && cp '" NATIVE_EXTENSION_DIR "/" +
                          native_extension + ".so' '" + game + "/native/linux-amd64/'";
    EXPECT_EQ(system(command.c_str()), 0) << command;
  }
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run;
}

// Tick 1 left the error unrescued: it paused the game like any other
// exception, and the engine went on until the quit.
void expect_unrescued_error_paused_the_game(const game_run &run) {
  EXPECT_TRUE(contains(run.out, "unrescued\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "* EXCEPTION: SystemStackError") ||
              contains(run.out, "* EXCEPTION: stack level too deep"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "at quit: tick_count=1 paused=true")) << run.out;
}

}  // namespace

TEST(DeepRecursion, RunawayRecursionRaisesAndTheGameGoesOn) {
  game_run run = run_runaway_game("runtime/runaway_recursion.rb");
  for (const char *name : {"each", "map", "times", "inject", "sort_by", "Hash#each", "instance_exec", "send",
                           "a default block called from C", "to_s called from C", "inspect called from C",
                           "== called from C", "fibers resumed from C", "constructors"}) {
    // The message is "stack level too deep" until the collector's first
    // cycle clears the preallocated error's message; then the class name.
    EXPECT_EQ(reported_line(run.out, name).rfind("raised SystemStackError ", 0), 0u) << name << "\n" << run.out;
  }
  for (const char *name :
       {"fibers resumed from Ruby", "Enumerator#next", "fibers resumed from a block called from C"}) {
    EXPECT_EQ(reported_line(run.out, name).rfind("raised FiberError \"too many nested fibers (", 0), 0u)
        << name << "\n" << run.out;
  }
  EXPECT_EQ(reported_line(run.out, "depth 10000"), "10000");
  expect_unrescued_error_paused_the_game(run);
}

// A native method that takes much C stack a call and yields to a block that
// calls it again meets the C stack check before the call depth limit: the
// SystemStackError unwinds through every rescue and ensure around the calls,
// and unrescued it pauses the game like any other exception (it skipped
// them all, down to the host, which logged it and went on).
TEST(DeepRecursion, RunawayRecursionThroughANativeMethodUnwindsThroughEveryRescue) {
  game_run run = run_runaway_game("runtime/runaway_native_recursion.rb", "stack_hungry");
  EXPECT_EQ(reported_line(run.out, "load"), "nil") << run.out;
  for (const char *name : {"10 KB a call", "50 KB a call", "200 KB a call"}) {
    EXPECT_EQ(reported_line(run.out, name), "\"SystemStackError, every rescue and ensure ran: true\"")
        << name << "\n" << run.out;
  }
  expect_unrescued_error_paused_the_game(run);
}
