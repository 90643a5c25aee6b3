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
#include "base/sanitizer_build.h"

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

game_run run_in(const std::string &game, std::vector<std::string> args, double timeout_seconds = 20) {
  game_run_options options;
  options.args = {game};
  for (const std::string &arg : args) options.args.push_back(arg);
  options.timeout_seconds = timeout_seconds;
  return run_game(options);
}

// One piece of work measured twice over the same number of events: over
// 10,000 events ten times, and over 100,000 at once. Linear work takes about
// as long either way; work growing with the square of the size takes ten
// times as long at once. Both run in the same process, one right after the
// other, so that the bound between them holds however busy the machine is.
// (Reading a replay takes 1.0 to 1.7 times as long at once, on a busy
// machine too: its full collection every 5,000 lines goes through all it
// has read so far. The reading that grew with the square of the lines took
// 4.5 times as long.)
const int SMALL_EVENTS = 10000;
const int LARGE_EVENTS = 100000;
const double GROWTH_BOUND = 2.5;
// The sanitizer build runs the interpreter many times slower: it does the
// work over each size once, for memory errors, and leaves the growth to the
// plain build.
const bool MEASURE_GROWTH = !LUMEN_UNDER_ASAN;

// Ruby for a fixture game. `thread_seconds` is the processor time the
// calling thread (the simulation's) has used so far, in nanoseconds as the
// scheduler counts it. `parts_and_once` does the block's work over
// LARGE_EVENTS events once untimed (the heap grows to its size), then times
// it over LARGE_EVENTS at once, and over as many in parts of SMALL_EVENTS,
// half of the parts before and half after, so that both times see the
// machine alike; it answers the two times. Without MEASURE_GROWTH it does
// the work over each size once.
const char *const PARTS_AND_ONCE_RB = R"RB(
def thread_seconds
  File.read("/proc/thread-self/schedstat").split(" ")[0].to_i / 1_000_000_000.0
end

def timed work, events, times
  GC.start
  started = thread_seconds
  times.times { work.call events }
  thread_seconds - started
end

def parts_and_once &work
  work.call LARGE_EVENTS
  unless MEASURE_GROWTH
    work.call SMALL_EVENTS
    return "not measured"
  end
  parts = LARGE_EVENTS / SMALL_EVENTS
  before = timed(work, SMALL_EVENTS, parts / 2)
  once = timed(work, LARGE_EVENTS, 1)
  after = timed(work, SMALL_EVENTS, parts - parts / 2)
  "#{before + after} #{once}"
end
)RB";

// Ruby for the game's constants, then PARTS_AND_ONCE_RB.
std::string growth_rb() {
  return "SMALL_EVENTS = " + std::to_string(SMALL_EVENTS) + "\nLARGE_EVENTS = " + std::to_string(LARGE_EVENTS) +
         "\nMEASURE_GROWTH = " + (MEASURE_GROWTH ? "true" : "false") + "\n" + PARTS_AND_ONCE_RB;
}

// The work over LARGE_EVENTS at once took less than GROWTH_BOUND times the
// work over as many events in parts, as reported on the line "name: parts
// once".
void expect_linear_growth(const game_run &run, const std::string &name) {
  if (!MEASURE_GROWTH) return;
  std::string line = reported_line(run.out, name);
  ASSERT_NE(line, "<missing>") << run.out;
  double parts = std::stod(line);
  double once = std::stod(line.substr(line.find(' ')));
  ASSERT_GT(parts, 0) << line;
  EXPECT_LT(once, GROWTH_BOUND * parts) << name << ": " << line;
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

// Stopping a recording builds its file in time linear in its events (each
// event used to copy the whole text so far, and 100,000 took minutes):
// recording and saving 100,000 events takes less than GROWTH_BOUND times
// what ten recordings of 10,000 take, and the file holds them in order.
TEST(Recording, ALongRecordingIsSavedInTimeLinearInItsEvents) {
  std::string game = make_game(growth_rb() + R"RB(
def tick args
  return if $done
  $done = true
  times = parts_and_once do |events|
    $recording.start_recording 7
    events.times do |i|
      $recording.record_input_history :mouse_move, 320 + i % 7, 180.5, 2
      $recording.tick if i % 4 == 3
    end
    $recording.stop_recording "#{events}.txt"
  end
  puts "save seconds: #{times}"
  $velk.request_quit
end
)RB");
  game_run run = run_in(game, {}, 60);
  std::string small = read_text_file(game + "/" + std::to_string(SMALL_EVENTS) + ".txt");
  std::string saved = read_text_file(game + "/" + std::to_string(LARGE_EVENTS) + ".txt");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_linear_growth(run, "save seconds");
  EXPECT_EQ(count_of(small, "\n"), SMALL_EVENTS + 4u);
  EXPECT_EQ(saved.rfind("replay_version 2.0\nstopped_at 25000\nseed 7\nrecorded_at ", 0), 0u) << saved.substr(0, 200);
  EXPECT_EQ(count_of(saved, "\n"), LARGE_EVENTS + 4u);
  EXPECT_TRUE(contains(saved, "\n[:mouse_move, 320, 180.5, 2, 1, 0]\n[:mouse_move, 321, 180.5, 2, 2, 0]\n"));
  const std::string last = "\n[:mouse_move, 324, 180.5, 2, 100000, 24999]\n";
  EXPECT_TRUE(saved.size() > last.size() && saved.substr(saved.size() - last.size()) == last)
      << saved.substr(saved.size() - 100);
}

// A replay file of `events` events, two to a tick: mouse moves and keys, as
// the host reports them in whole numbers, and every tenth event a wheel turn
// in fractions.
std::string replay_file_text(int events) {
  std::string text = "replay_version 2.0\nstopped_at " + std::to_string(events / 2) +
                     "\nseed 7\nrecorded_at 2026-01-01 10:00:00 +0000\n";
  for (int i = 0; i < events; i++) {
    std::string id_and_tick = std::to_string(i + 1) + ", " + std::to_string(i / 2) + "]\n";
    if (i % 10 == 0) {
      text += "[:mouse_wheel, " + std::to_string(i % 9) + ".5, -0.25, 2, " + id_and_tick;
    } else if (i % 2 == 0) {
      text += "[:mouse_move, " + std::to_string(320 + i % 9) + ", 180, 2, " + id_and_tick;
    } else {
      text += "[:key_down_raw, 97, 0, 2, " + id_and_tick;
    }
  }
  return text;
}

// Reading a replay file takes time nearly linear in its lines (it grew with
// their square, and 100,000 events took 45 s): a replay of 100,000 events
// starts in less than GROWTH_BOUND times what ten replays of 10,000 take,
// with every event read.
TEST(Recording, ALongReplayStartsInTimeNearlyLinearInItsEvents) {
  std::string game = make_game(growth_rb() + R"RB(
def tick args
  return if $done
  $done = true
  times = parts_and_once do |events|
    $recording.start_replay "#{events}.txt"
    history = $replay_data[:input_history]
    $read ||= "#{history.size}, #{history[0].inspect}, #{history[49_999].map { |e| e[:id] }.inspect}" if events == LARGE_EVENTS
    $small_ticks ||= history.size if events == SMALL_EVENTS
    $recording.stop_replay
  end
  puts "replay seconds: #{times}"
  puts "small replay ticks: #{$small_ticks}"
  puts "large replay: #{$read}"
  $velk.request_quit
end
)RB");
  write_text_file(game + "/" + std::to_string(SMALL_EVENTS) + ".txt", replay_file_text(SMALL_EVENTS));
  write_text_file(game + "/" + std::to_string(LARGE_EVENTS) + ".txt", replay_file_text(LARGE_EVENTS));
  game_run run = run_in(game, {}, 60);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(reported_line(run.out, "small replay ticks"), std::to_string(SMALL_EVENTS / 2)) << run.out;
  EXPECT_EQ(reported_line(run.out, "large replay"),
            "50000, [{:id=>1, :name=>:mouse_wheel, :value_1=>0.5, :value_2=>-0.25, :value_count=>2}, "
            "{:id=>2, :name=>:key_down_raw, :value_1=>97, :value_2=>0, :value_count=>2}], [99999, 100000]")
      << run.out;
  expect_linear_growth(run, "replay seconds");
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
