// Recording and replay across two runs of one game: input delivered through
// the runtime's callbacks while recording with --record comes back on the
// same ticks with --replay, giving the same per-tick trace of game state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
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

// Ruby for a fixture game: `cpu_seconds` is the processor time the whole
// process has used so far (user and system, from /proc/self/stat), so a
// bound on it holds on a busy machine as it does on an idle one.
const char *const CPU_SECONDS_RB = R"RB(
def cpu_seconds
  stat = File.read("/proc/self/stat")
  fields = stat[(stat.rindex(")") + 2)..-1].split(" ")
  (fields[11].to_i + fields[12].to_i) / 100.0
end
)RB";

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

// Stopping a long recording builds its file in time linear in its events:
// 100,000 events are saved well within two seconds, in order.
TEST(Recording, ALongRecordingIsSavedQuickly) {
  std::string game = make_game(std::string(CPU_SECONDS_RB) +
      R"RB(def tick args
  if !$started
    $started = true
    $recording.start_recording 7
  elsif !$stopped
    $stopped = true
    100_000.times do |i|
      $recording.record_input_history :mouse_move, 320 + i % 7, 180.5, 2
      $recording.tick if i % 4 == 3
    end
    started = Time.now
    cpu = cpu_seconds
    $recording.stop_recording "long.txt"
    puts "saved in: #{cpu_seconds - cpu}"
    puts "saved in wall-clock seconds: #{Time.now - started}"
    $velk.request_quit
  end
end
)RB");
  game_run run = run_in(game, {});
  std::string saved = read_text_file(game + "/long.txt");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string seconds = reported_line(run.out, "saved in");
  ASSERT_NE(seconds, "<missing>") << run.out;
  EXPECT_LT(std::stod(seconds), 2 * time_scale()) << run.out;
  // The recording clock stood at 1 when the events began.
  EXPECT_EQ(saved.rfind("replay_version 2.0\nstopped_at 25001\nseed 7\nrecorded_at ", 0), 0u) << saved.substr(0, 200);
  EXPECT_EQ(count_of(saved, "\n"), 100004u);
  EXPECT_TRUE(contains(saved, "\n[:mouse_move, 320, 180.5, 2, 1, 1]\n[:mouse_move, 321, 180.5, 2, 2, 1]\n"));
  const std::string last = "\n[:mouse_move, 324, 180.5, 2, 100000, 25000]\n";
  EXPECT_TRUE(saved.size() > last.size() && saved.substr(saved.size() - last.size()) == last)
      << saved.substr(saved.size() - 100);
}

// Reading a long replay file takes time linear in its lines: a replay of
// 100,000 events plays its first tick within two seconds of start (of the
// processor's time, so that a busy machine does not fail it).
TEST(Recording, ALongReplayStartsQuickly) {
  std::string text = "replay_version 2.0\nstopped_at 50000\nseed 7\nrecorded_at 2026-01-01 10:00:00 +0000\n";
  // Mouse moves and keys, as the host reports them in whole numbers, and
  // every tenth event a wheel turn in fractions.
  for (int i = 0; i < 100000; i++) {
    std::string id_and_tick = std::to_string(i + 1) + ", " + std::to_string(i / 2) + "]\n";
    if (i % 10 == 0) {
      text += "[:mouse_wheel, " + std::to_string(i % 9) + ".5, -0.25, 2, " + id_and_tick;
    } else if (i % 2 == 0) {
      text += "[:mouse_move, " + std::to_string(320 + i % 9) + ", 180, 2, " + id_and_tick;
    } else {
      text += "[:key_down_raw, 97, 0, 2, " + id_and_tick;
    }
  }
  std::string game = make_game(std::string(CPU_SECONDS_RB) +
      R"RB(def tick args
  return unless $recording.is_replaying?
  events = $replay_data[:input_history]
  # The process's age, from its start time (field 22 of its stat line, in
  # hundredths of a second since boot) and the machine's uptime.
  stat = File.read("/proc/self/stat")
  started = stat[(stat.rindex(")") + 2)..-1].split(" ")[19].to_i / 100.0
  puts "first tick after: #{cpu_seconds}"
  puts "first tick after wall-clock seconds: #{File.read("/proc/uptime").split(" ")[0].to_f - started}"
  puts "first tick: #{events.size} ticks, #{events[0].inspect}, #{events[49_999].map { |e| e[:id] }.inspect}"
  $velk.request_quit
end
)RB");
  write_text_file(game + "/long.txt", text);
  game_run run = run_in(game, {"--replay", "long.txt"});
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(reported_line(run.out, "first tick"),
            "50000 ticks, [{:id=>1, :name=>:mouse_wheel, :value_1=>0.5, :value_2=>-0.25, :value_count=>2}, "
            "{:id=>2, :name=>:key_down_raw, :value_1=>97, :value_2=>0, :value_count=>2}], [99999, 100000]")
      << run.out;
  std::string first_tick = reported_line(run.out, "first tick after");
  ASSERT_NE(first_tick, "<missing>") << run.out;
  EXPECT_LT(std::stod(first_tick), 2 * time_scale()) << run.out;
}

// Runs a game of the input fixture and the flag-tracing game
// ("recording/input_flags_game.rb") with --record, then with --replay: both
// runs end well and trace the same ticks. Answers the recorded run.
game_run record_and_replay_input(const char *input_fixture) {
  std::string game = make_game(fixture_text(input_fixture) + fixture_text("recording/input_flags_game.rb"));
  game_run recorded = run_in(game, {"--record", "--seed", "3"});
  game_run replayed = run_in(game, {"--replay", "replay.txt"});
  remove_tree(game);
  EXPECT_EQ(recorded.exit_code, 0) << recorded.err;
  EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_EQ(trace_lines(replayed.out), trace_lines(recorded.out)) << replayed.out;
  return recorded;
}

// Each line is in the run's trace. Flags: keyboard a down, held, up; b
// down, held, up; controller a down, held, up; mouse click, up, left button.
void expect_traced(const game_run &run, std::initializer_list<const char *> lines) {
  std::vector<std::string> traced = trace_lines(run.out);
  for (const char *line : lines) {
    EXPECT_TRUE(std::find(traced.begin(), traced.end(), line) != traced.end()) << line << "\n" << run.out;
  }
}

// A press and its release before one tick show both in that tick, live and
// in the replay alike, and leave nothing held.
TEST(Recording, TapsWithinOneTickAreSeenAndReplayedOnTheSameTicks) {
  game_run recorded = record_and_replay_input("recording/tapped_input.rb");
  // Input delivered before tick n is seen by the game's tick n + 1.
  expect_traced(recorded, {"TRACE 3 000000000000", "TRACE 4 101000000000", "TRACE 5 000100000000",
                           "TRACE 6 000010000000", "TRACE 7 000001000000", "TRACE 8 000000000000",
                           "TRACE 9 000000101000", "TRACE 10 000000000000", "TRACE 11 000000000110",
                           "TRACE 12 000000000000"});
}

// A controller press reported in a step whose game tick is skipped (the
// runtime's catch-up rule) and held the step after; keys and a mouse button
// pressed, released and pressed again within one batch.
TEST(Recording, InputAcrossSkippedStepsIsSeenAndReplayedOnTheSameTicks) {
  game_run recorded = record_and_replay_input("recording/catch_up_input.rb");
  expect_traced(recorded, {"TRACE 3 000000000000", "TRACE 4 000000100000", "TRACE 5 000000010000",
                           "TRACE 6 000000001000", "TRACE 7 000000000000", "TRACE 8 101000000000",
                           "TRACE 9 010000000000", "TRACE 10 001000000000", "TRACE 11 000000000000",
                           "TRACE 12 000101000000", "TRACE 13 000010000000", "TRACE 14 000001000000",
                           "TRACE 15 000000000000", "TRACE 16 000000000111", "TRACE 17 000000000001",
                           "TRACE 18 000000000010", "TRACE 19 000000000000"});
}

}  // namespace
