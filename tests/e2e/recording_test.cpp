// Recording and replay across two runs of one game: input delivered through
// the runtime's callbacks while recording with --record comes back on the
// same ticks with --replay, giving the same per-tick trace of game state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_runner.h"

namespace {

std::vector<std::string> trace_lines(const std::string &out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("TRACE ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

game_run run_in(const std::string &game, std::vector<std::string> args) {
  game_run_options options;
  options.args = {game};
  for (const std::string &arg : args) options.args.push_back(arg);
  options.timeout_seconds = 20;
  return run_game(options);
}

TEST(Recording, AReplayGivesTheRecordedStateTickForTick) {
  // Input arrives where the host delivers it: before the runtime's tick.
  std::string game = make_game(fixture_text("recording/scripted_input.rb"));
  game_run recorded = run_in(game, {"--record", "--seed", "7"});
  std::string replay_file = read_text_file(game + "/replay.txt");
  std::string last_replay = read_text_file(game + "/last_replay.txt");
  game_run replayed = run_in(game, {"--replay", "replay.txt"});
  remove_tree(game);

  EXPECT_EQ(recorded.exit_code, 0) << recorded.err;
  EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_TRUE(contains(recorded.out, "The recording has been saved successfully at replay.txt.")) << recorded.out;
  EXPECT_EQ(replay_file.rfind("replay_version 2.0\nstopped_at ", 0), 0u) << replay_file;
  EXPECT_TRUE(contains(replay_file, "\nseed 7\nrecorded_at ")) << replay_file;
  EXPECT_TRUE(contains(replay_file, "[:mouse_move, 320, 180, 2, 1, ")) << replay_file;
  EXPECT_TRUE(contains(replay_file, "[:mouse_button_pressed, 1, 0, 1, 2, ")) << replay_file;
  EXPECT_TRUE(contains(replay_file, "[:key_down_player_two, 15, 0, 1, ")) << replay_file;
  EXPECT_EQ(replay_file, last_replay);

  std::vector<std::string> expected = trace_lines(recorded.out);
  std::vector<std::string> seen = trace_lines(replayed.out);
  ASSERT_EQ(expected.size(), 31u) << recorded.out;
  EXPECT_EQ(seen, expected) << replayed.out;
  // Recorded Integers come back as Integers (the grid's mouse position is a
  // Float either way; the stick's value may be polled back to 0 by the host
  // before a game tick sees it, alike in both runs).
  EXPECT_TRUE(contains(replayed.out, "TRACE 21 10.0 700.0 1 ")) << replayed.out;
  EXPECT_TRUE(contains(replayed.out, " false 0 3\n")) << replayed.out;
  EXPECT_TRUE(contains(replayed.out, "Replay has been started.")) << replayed.out;
  EXPECT_TRUE(contains(replayed.out, "Replay ends in 0 second(s).")) << replayed.out;
}

// A recording started with --record and still running at the end of the
// run is saved under a name of its own.
TEST(Recording, ARunEndingWhileRecordingSavesTheRecording) {
  std::string game = make_game(
      R"RB(def tick args
  $velk.mouse_move 5, 6 if Kernel.tick_count == 3
  $velk.request_quit if Kernel.tick_count == 10
end
)RB");
  game_run run = run_in(game, {"--record"});
  std::string saved;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(game, error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("replay_", 0) == 0) saved = read_text_file(entry.path().string());
  }
  std::string last = read_text_file(game + "/last_replay.txt");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Recording will be started with a seed value of 100 (--seed).")) << run.out;
  EXPECT_TRUE(contains(saved, "\nseed 100\n")) << saved;
  EXPECT_TRUE(contains(saved, "[:mouse_move, 5, 6, 2, 1, ")) << saved;
  EXPECT_EQ(saved, last);
}

TEST(Recording, ABrokenReplayFileIsRefusedWithItsLineAndTheGameGoesOn) {
  struct broken_case {
    std::string text;
    std::string message;
  };
  const std::vector<broken_case> cases = {
      {"replay_version 2.0\nstopped_at 60\nseed 3\n[:mouse_move, 1, 2, 2, 1, 0]\nnonsense\n",
       "Replay data seems corrupt. I don't know how to parse nonsense\n. (bad.txt, line 5: "},
      {"replay_version 2.0\nseed 3\n[:request_quit, 0, 0, 1, 1, 3]\n",
       "(bad.txt, line 3: request_quit is not an input callback)"},
      {"replay_version 2.0\nseed 3\n[:mouse_move, `rm`, 0, 2, 1, 3]\n",
       "(bad.txt, line 3: the values must be numbers)"},
      {"replay_version 1.0\n", "The replay file bad.txt is not compatible with this version of Lumenforge."},
      // Files that parse but hold values their callbacks cannot take: each
      // would raise in every replay step of its tick, the clock standing.
      {"replay_version 2.0\nstopped_at 60\nseed 3\n[:key_down_player_one, 99, 0, 1, 1, 0]\n",
       "(bad.txt, line 4: 99 is not a controller key)"},
      {"replay_version 2.0\nstopped_at 60\nseed 3\n[:mouse_button_pressed, 100000000000000000, 0, 1, 1, 0]\n",
       "(bad.txt, line 4: 100000000000000000 is not a mouse button)"},
      {"replay_version 2.0\nstopped_at 60\nseed 3\n\n[:left_analog_x_player_1, 1.0e300, 0, 1, 1, 0]\n",
       "(bad.txt, line 5: 1.0e+300 is not a stick's value)"},
      {"replay_version 2.0\nseed 3\n[:key_down_raw, 1.0e999, 0, 2, 1, 0]\n",
       "(bad.txt, line 3: Infinity is not a finite number)"},
      {"replay_version 2.0\nseed 3\n[:mouse_move, 1, 2, 1, 1, 0]\n", "(bad.txt, line 3: mouse_move takes 2 value(s))"},
      {"replay_version 2.0\nstopped_at 60\n[:mouse_move, 1, 2, 2, 1, 0]\n",
       "Replay data seems corrupt. bad.txt has no seed line."},
  };
  for (const broken_case &c : cases) {
    std::string game = make_game(
        R"RB(def tick args
  if Kernel.tick_count == 5
    puts "still ticking, replaying=#{$recording.is_replaying?} data=#{$replay_data.inspect}"
    $velk.request_quit
  end
end
)RB");
    write_text_file(game + "/bad.txt", c.text);
    game_run run = run_in(game, {"--replay", "bad.txt"});
    remove_tree(game);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(contains(run.out, c.message)) << run.out;
    EXPECT_TRUE(contains(run.out, "still ticking, replaying=false data=nil\n")) << run.out;
  }
}

// A press and its release before one tick show both in that tick, live and
// in the replay alike, and leave nothing held.
TEST(Recording, TapsWithinOneTickAreSeenAndReplayedOnTheSameTicks) {
  std::string game = make_game(fixture_text("recording/tapped_input.rb"));
  game_run recorded = run_in(game, {"--record", "--seed", "3"});
  game_run replayed = run_in(game, {"--replay", "replay.txt"});
  remove_tree(game);
  EXPECT_EQ(recorded.exit_code, 0) << recorded.err;
  EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
  std::vector<std::string> expected = trace_lines(recorded.out);
  // Flags: keyboard a down, held, up; b down, held, up; controller a down,
  // held, up; mouse click, up, left button.
  // Input delivered before tick n is seen by the game's tick n + 1.
  for (const char *line : {"TRACE 3 000000000000", "TRACE 4 101000000000", "TRACE 5 000100000000",
                           "TRACE 6 000010000000", "TRACE 7 000001000000", "TRACE 8 000000000000",
                           "TRACE 9 000000101000", "TRACE 10 000000000000", "TRACE 11 000000000110",
                           "TRACE 12 000000000000"}) {
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), line) != expected.end()) << line << "\n" << recorded.out;
  }
  EXPECT_EQ(trace_lines(replayed.out), expected) << replayed.out;
}

}  // namespace
