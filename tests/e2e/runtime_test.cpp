// The runtime object and its tick cycle, seen through small games that print
// what they observe and quit.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"

namespace {

// Other files of the game besides app/main.rb: path in the game, text.
using game_files = std::vector<std::pair<std::string, std::string>>;

game_run run_source(const std::string &main_rb, std::vector<std::string> extra_args = {},
                    double sigterm_after_seconds = 0, const game_files &files = {}) {
  std::string game = make_game(main_rb);
  for (const auto &file : files) write_text_file(game + "/" + file.first, file.second);
  game_run_options options;
  options.args = {game};
  for (const std::string &arg : extra_args) options.args.push_back(arg);
  options.sigterm_after_seconds = sigterm_after_seconds;
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  remove_tree(game);
  return run;
}

// The global tick count the runtime's quit was requested at ("Quit requested
// (n)."), or -100 when none was.
long quit_tick(const std::string &out) {
  const std::string prefix = "Quit requested (";
  size_t at = out.find(prefix);
  return at == std::string::npos ? -100 : std::stol(out.substr(at + prefix.size()));
}

}  // namespace

TEST(RuntimeTick, GameQuitsAtTick120AfterAboutTwoSeconds) {
  game_run run = run_source(
      R"RB($count = 0
def tick args
  $count += 1
  if Kernel.tick_count == 120
    puts "ticks=#{$count} tick_count=#{Kernel.tick_count} global=#{Kernel.global_tick_count}"
    $velk.request_quit
  end
end
)RB");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The first game tick sees 0, and both clocks start together once loaded.
  EXPECT_TRUE(contains(run.out, "ticks=121 tick_count=120 global=120\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "Quit requested (120).")) << run.out;
  EXPECT_TRUE(contains(run.out, "~Velk::Runtime#load_status~ set to ~:ready~.")) << run.out;
  // Ticks keep to 60 a second: never faster. (Slower is what a busy machine
  // gives too; a game that stops ticking never reaches tick 120.)
  EXPECT_GT(run.seconds, 1.9);
}

TEST(RuntimeTick, RaiseInTickPausesTheGameWhileTheEngineRuns) {
  // The engine keeps stepping while the game is paused; the runtime's own
  // tick asks to quit once 40 engine steps have passed.
  game_run run = run_source(fixture_text("runtime/pause_on_raise.rb"));
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "game tick 10\n")) << run.out;
  EXPECT_FALSE(contains(run.out, "game tick 11\n")) << run.out;
  // Reported once: the paused game does not raise again.
  EXPECT_EQ(count_of(run.out, "* EXCEPTION: boom at ten\n"), 1u) << run.out;
  EXPECT_TRUE(contains(run.out, "app/main.rb:15")) << run.out;
  EXPECT_TRUE(contains(run.out, "at quit: tick_count=10 global=40 paused=true")) << run.out;
}

TEST(RuntimeTick, SpeedRunsSeveralEngineStepsPerHostStep) {
  game_run run = run_source(
      R"RB($host_steps = {}
def tick args
  $host_steps[$velk.sdl_tick] = true
  if Kernel.tick_count == 120
    puts "host steps=#{$host_steps.size} global=#{Kernel.global_tick_count}"
    $velk.request_quit
  end
end
)RB",
      {"--speed", "3"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // 121 game ticks, three to a host step.
  EXPECT_TRUE(contains(run.out, "host steps=41 global=120\n")) << run.out;
}

TEST(RuntimeTick, ScheduledCallbackRunsOnceBeforeItsGameTick) {
  game_run run = run_source(fixture_text("runtime/scheduled_callback.rb"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "callback at 5 after 4\n")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "again: Callback has already been scheduled for tick 5. If you meant to do this, "
                       "execute $velk.scheduled_callbacks.clear first.\n"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "runs=1 kept=[5]\n")) << run.out;
}

TEST(RuntimeTick, SlowmoRunsTheGameOnEveryThirdEngineStep) {
  game_run run = run_source(fixture_text("runtime/slowmo.rb"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "steps=3,3,3,3,3,3,3,3,3,3,1,1\n")) << run.out;
  EXPECT_EQ(count_of(run.out, "SlowMo factor has been set to a factor of 2."), 1u) << run.out;
  EXPECT_EQ(count_of(run.out, "SlowMo factor has been set to normal speed."), 1u) << run.out;
}

TEST(RuntimeTick, PausedGameResumesAfterAReload) {
  game_run run = run_source(
      R"RB(def tick args
  puts "game tick #{Kernel.tick_count} at #{Kernel.global_tick_count}"
  if Kernel.tick_count == 5
    $velk.pause!
    $velk.require 'app/other.rb'
  end
  $velk.request_quit if Kernel.tick_count == 6
end
)RB",
      {}, 0, {{"app/other.rb", "puts \"other loaded, paused=#{$velk.paused?} at #{Kernel.global_tick_count}\"\n"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "game tick 5 at 5\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "=app/other.rb= queued to load via ~require~. (5, 5)")) << run.out;
  EXPECT_TRUE(contains(run.out, "other loaded, paused=true at 5\n")) << run.out;
  // One engine step ran paused (the reload's), then the game went on.
  EXPECT_TRUE(contains(run.out, "game tick 6 at 7\n")) << run.out;
}

TEST(RuntimeTick, ResetRestartsTheGameTickAndUnpauses) {
  game_run run = run_source(fixture_text("runtime/reset.rb"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "phase 1 starts at 0\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "reset at tick 0 answers nil\n")) << run.out;
  EXPECT_EQ(count_of(run.out, "game reset"), 1u) << run.out;
  EXPECT_TRUE(contains(run.out, "RNG seed has been set to 42.")) << run.out;
  EXPECT_TRUE(contains(run.out, "after reset: tick_count=-1 paused=false seed=42\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "phase 2 starts at 31\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "phase 2 tick 3 at 34\n")) << run.out;
}

TEST(RuntimeLoad, RequireQueuesEachFileOnceAndReportsMissingOnes) {
  game_run run =
      run_source(fixture_text("runtime/require_once.rb"), {}, 0, {{"app/lib.rb", "LIB = 7\nputs 'lib loaded'\n"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(count_of(run.out, "lib loaded\n"), 1u) << run.out;
  EXPECT_TRUE(contains(run.out, "require failed: app/missing.rb does not exist.\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "LIB=7 required=[\"app/lib.rb\"]\n")) << run.out;
  // The required file loaded in the same pass as the main file.
  EXPECT_TRUE(contains(run.out, "* INFO: =app/lib.rb= reloaded. (-1, -1)")) << run.out;
}

TEST(RuntimeLoad, WithoutAMainFileTheGameWaits) {
  std::string game = make_temp_dir("lumen-game-");
  write_text_file(game + "/app/probe.rb",
                  R"RB(puts "status=#{$velk.load_status} tick=#{Kernel.tick_count}"
def tick args
  puts 'game tick ran'
end
)RB");
  game_run_options options;
  options.args = {game, "--eval", "app/probe.rb"};
  // A second of waiting after the probe ran, however long start-up took.
  options.sigterm_when_output_has = "status=";
  options.sigterm_after_seconds = 1.0;
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "status=main_rb_first_time_load tick=-1\n")) << run.out;
  EXPECT_FALSE(contains(run.out, "game tick ran")) << run.out;
}

TEST(RuntimeCli, CommandLineTable) {
  game_run_options options;
  options.args = {fixture_path("runtime_cli")};
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "DONE\n")) << run.out;
  EXPECT_FALSE(contains(run.out, "FAIL")) << run.out;
  EXPECT_GE(count_of(run.out, "PASS "), 45u) << run.out;
}

TEST(RuntimeCli, EvalWithNoTickRunsTheFileAndQuits) {
  game_run run = run_source("def tick args\n  puts 'game tick ran'\nend\n", {"--eval", "app/job.rb", "--no-tick"}, 0,
                            {{"app/job.rb", "puts \"job ran, status=#{$velk.load_status}\"\n"}});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "--no-tick switch found. Exiting.")) << run.out;
  EXPECT_EQ(count_of(run.out, "job ran, status="), 1u) << run.out;
  EXPECT_FALSE(contains(run.out, "game tick ran")) << run.out;
  // Asked for before any game tick; a run that idled instead would end only
  // at its timeout.
  EXPECT_EQ(quit_tick(run.out), -1) << run.out;
}

// A run that cannot do what was asked ends at once instead of idling.
TEST(RuntimeCli, MissingFileEndsAnEvalOrTestRun) {
  struct row {
    std::vector<std::string> args;
    std::string message;
  };
  const row rows[] = {
      {{"--test", "app/nope.rb"}, "* ERROR: --test file app/nope.rb does not exist; no tests ran."},
      {{"--eval", "app/nope.rb", "--no-tick"}, "* ERROR: --eval file app/nope.rb does not exist;"},
  };
  for (const row &r : rows) {
    game_run run = run_source("def tick args\nend\n", r.args);
    EXPECT_FALSE(run.timed_out) << r.message;
    EXPECT_TRUE(contains(run.out, "File does not exist: app/nope.rb")) << run.out;
    EXPECT_TRUE(contains(run.out, r.message)) << run.out;
    EXPECT_EQ(quit_tick(run.out), -1) << run.out;
    EXPECT_FALSE(contains(run.err, "did not stop within")) << run.err;
  }
}

// Needs the host to take an exit code from the framework (see
// __end_run_with_failure__ in lumen/runtime/command_line.rb); enable once it does.
TEST(RuntimeCli, FailedRunsExitWithACodeOtherThanZero) {
  game_run run = run_source("def tick args\nend\n", {"--test", "app/nope.rb"});
  EXPECT_FALSE(run.timed_out);
  EXPECT_NE(run.exit_code, 0) << run.out;
}
