// The README's examples, taken from the README itself and run as a new user
// would run them, so the text cannot drift from what the executable does.
// A line of an example written "code  # => value" is checked: the code must
// answer the value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_runner.h"
#include "e2e/local_http_server.h"
#include "e2e/screenshot_probe.h"
#include "support/wav_bytes.h"

namespace {

// The README's indented blocks (lines indented by four spaces or more after
// a blank line, up to the next blank line), their indentation removed.
std::vector<std::string> readme_blocks() {
  std::istringstream readme(read_text_file(std::string(SOURCE_DIR) + "/README.md"));
  std::vector<std::string> blocks;
  std::string line, block;
  bool after_blank = true;
  size_t indent = std::string::npos;
  while (std::getline(readme, line)) {
    size_t first = line.find_first_not_of(' ');
    bool blank = first == std::string::npos;
    if (indent != std::string::npos) {
      if (blank) {
        blocks.push_back(block);
        block.clear();
        indent = std::string::npos;
      } else {
        block += line.substr(std::min(indent, first)) + "\n";
      }
    } else if (!blank && after_blank && first >= 4 && line[first] != '-') {
      indent = first;
      block = line.substr(indent) + "\n";
    }
    after_blank = blank;
  }
  if (indent != std::string::npos) blocks.push_back(block);
  return blocks;
}

// The one block of the README that holds `part`; a test fails when there is
// none or more than one.
std::string readme_block(const std::string &part) {
  std::string found;
  int count = 0;
  for (const std::string &block : readme_blocks()) {
    if (!contains(block, part)) continue;
    found = block;
    count++;
  }
  EXPECT_EQ(count, 1) << "README blocks holding " << part;
  return found;
}

// The block with each "code  # => value" line turned into an assertion
// that the code answers the value, inside one test method.
std::string checked_answers(const std::string &name, const std::string &block, int *checks) {
  std::istringstream lines(block);
  std::string line, body;
  *checks = 0;
  while (std::getline(lines, line)) {
    size_t at = line.find("# => ");
    if (at == std::string::npos) {
      body += "  " + line + "\n";
      continue;
    }
    std::string code = line.substr(0, line.find_last_not_of(' ', at - 1) + 1);
    std::string value = line.substr(at + 5);
    (*checks)++;
    body += "  assert.equal!((" + code + "), (" + value + "), \"README: " + std::to_string(*checks) + ". answer\")\n";
  }
  return "def test_" + name + " args, assert\n" + body + "end\n";
}

// Runs `tests_rb` with --test on a game whose app/main.rb is `main_rb`.
game_run run_tests(const std::string &main_rb, const std::string &tests_rb) {
  std::string game = make_game(main_rb);
  write_text_file(game + "/tests/game_test.rb", tests_rb);
  game_run_options options;
  options.args = {game, "--test", "tests/game_test.rb"};
  game_run run = run_game(options);
  remove_tree(game);
  return run;
}

// Runs the game with a replay of the given event lines, their ticks
// counted from the replay's start.
game_run run_with_replay(const std::string &game, int stopped_at, const std::string &events) {
  write_text_file(game + "/replay.txt", "replay_version 2.0\nstopped_at " + std::to_string(stopped_at) +
                                            "\nseed 100\nrecorded_at 2024-01-01 00:00:00 +0000\n" + events);
  game_run_options options;
  options.args = {game, "--replay", "replay.txt"};
  return run_game(options);
}

// The block as app/main.rb, with a screenshot taken on tick 2 (after the
// tick that made the picture) and a quit on tick 4.
const char *const SHOOT_AND_QUIT = R"RB(
Object.send(:alias_method, :readme_tick, :tick)
def tick args
  readme_tick args
  args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "shot.png", a: 255 } if args.tick_count == 2
  $velk.request_quit if args.tick_count == 4
end
)RB";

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

// The first game, and the test of it the Tests section shows, run as
// `--test tests/game_test.rb`.
TEST(ReadmeExamples, TheFirstGamePassesTheTestExample) {
  std::string game = readme_block("args.state.x += 1");
  std::string test = readme_block("def test_the_square_moves args, assert");
  ASSERT_TRUE(contains(game, "def tick args")) << game;
  game_run run = run_tests(game, test);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "1 test(s) passed.\n**** :test_the_square_moves\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "0 test(s) failed.")) << run.out;

  // The game itself quits on tick 600, with status 0.
  std::string folder = make_game(game);
  game_run_options options;
  options.args = {folder};
  options.timeout_seconds = 60;
  game_run played = run_game(options);
  remove_tree(folder);
  EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
}

// What the JSON and XML readers answer, line by line as the README says.
TEST(ReadmeExamples, TheJsonAndXmlAnswersHold) {
  int json_checks = 0, xml_checks = 0;
  std::string tests = checked_answers("json", readme_block("$velk.parse_json '{"), &json_checks) +
                      checked_answers("xml", readme_block("$velk.parse_xml \"<level"), &xml_checks);
  EXPECT_GE(json_checks, 5) << tests;
  EXPECT_GE(xml_checks, 6) << tests;
  game_run run = run_tests("def tick args\nend\n", tests);
  EXPECT_EQ(run.exit_code, 0) << tests << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "2 test(s) passed.\n**** :test_json\n**** :test_xml\n")) << run.out;
}

// The render target's picture shows through a sprite in the tick that drew
// it and stays while nothing redraws it.
TEST(ReadmeExamples, TheRenderTargetExampleDraws) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(readme_block("args.render_target(:minimap)") + SHOOT_AND_QUIT, &shot, &run))
      << run.out << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // The sprite covers x 1000 to 1200 and y 440 to 640 (rows 80 to 280
  // from the top): dark blue, with the yellow square in its middle.
  EXPECT_TRUE(is_colour(shot, 1010, 270, 0, 0, 120));
  EXPECT_TRUE(is_colour(shot, 1190, 90, 0, 0, 120));
  EXPECT_TRUE(is_colour(shot, 1100, 180, 255, 255, 0));
  // Outside it, the window's background.
  EXPECT_TRUE(is_colour(shot, 900, 180, 230, 230, 230));
}

// Pixels given as 0xAABBGGRR with row 0 at the top, uploaded on tick 0
// only and still drawn by name on tick 2.
TEST(ReadmeExamples, ThePixelArrayExampleDraws) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(readme_block("args.pixel_array(:grid)") + SHOOT_AND_QUIT, &shot, &run))
      << run.out << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // The sprite covers x and y 100 to 356 (rows 364 to 620 from the top),
  // four screen pixels to one of the array's.
  EXPECT_TRUE(is_colour(shot, 200, 366, 255, 0, 0));    // the array's top row
  EXPECT_TRUE(is_colour(shot, 354, 500, 0, 0, 255));    // its right column
  EXPECT_TRUE(is_colour(shot, 200, 500, 0, 0, 0));      // black in between
  EXPECT_TRUE(is_colour(shot, 200, 362, 230, 230, 230));  // above the sprite
}

// The two lines of the Sound section start a looping Ogg file and, on a
// key press, a WAV file, inside a game's tick.
TEST(ReadmeExamples, TheSoundExamplePlays) {
  std::string sound = readme_block("args.audio[:music] ||=");
  std::string game = make_game("def tick args\n" + sound + R"RB(
  if args.tick_count == 30
    puts "music: #{args.audio[:music][:cptr].class}, looping #{args.audio[:music][:looping]}"
    puts "jump: #{args.audio[:jump] ? args.audio[:jump][:cptr].class : 'none'}"
    $velk.request_quit
  end
end
)RB");
  ASSERT_EQ(system(("mkdir -p '" + game + "/sounds' && cp '" FIXTURES_DIR "/audio/tone_stereo.ogg' '" + game +
                    "/sounds/theme.ogg'").c_str()),
            0);
  write_text_file(game + "/sounds/jump.wav", sine_wav(1, 22050, 2.0));
  // The space key goes down on tick 20.
  game_run run =
      run_with_replay(game, 40, "[:key_down_raw, 32, 0, 2, 1, 20]\n[:key_up_raw, 32, 0, 2, 2, 25]\n");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "music: FFI::CPtr, looping true\n")) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "jump: FFI::CPtr\n")) << run.out << run.err;
}

// The HTTP example against a server that answers, and against a port where
// nothing listens: -1.
TEST(ReadmeExamples, TheHttpExampleTellsTheAnswerAndTheFailure) {
  std::string example = readme_block("$velk.http_get \"http://127.0.0.1:8080/hello\"");
  const std::string address = "127.0.0.1:8080";
  ASSERT_TRUE(contains(example, address)) << example;
  local_http_server server;
  ASSERT_NE(server.port, 0);
  struct row {
    int port;
    std::string told;
  } rows[] = {
      {server.port, "200: hello\n"},
      {free_loopback_port(), "no answer: the request failed or was cancelled\n"},
  };
  for (const row &r : rows) {
    std::string main_rb = example;
    main_rb.replace(main_rb.find(address), address.size(), "127.0.0.1:" + std::to_string(r.port));
    std::string game = make_game(main_rb);
    game_run_options options;
    options.args = {game};
    options.sigterm_when_output_has = r.told;
    game_run run = run_game(options);
    remove_tree(game);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, r.told)) << r.told << run.out << run.err;
    EXPECT_EQ(count_of(run.out, r.told), 1u) << run.out;
  }
}

// Typed characters reach args.inputs.text through the callback the host's
// event decoding calls; the backspace comes from a replay.
TEST(ReadmeExamples, TheTextInputExampleKeepsWhatWasTyped) {
  std::string game = make_game(readme_block("args.inputs.text.join") + R"RB(
Object.send(:alias_method, :readme_tick, :tick)
def tick args
  ["h", "é"].each { |c| $velk.textinput c } if args.tick_count == 1
  $velk.textinput "y" if args.tick_count == 2
  readme_tick args
  puts "tick #{args.tick_count}: #{args.state.name}" if args.tick_count == 2 || args.tick_count == 20
  $velk.request_quit if args.tick_count == 20
end
)RB");
  game_run run = run_with_replay(game, 30, "[:key_down_raw, 8, 0, 2, 1, 10]\n[:key_up_raw, 8, 0, 2, 2, 12]\n");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "tick 2: h\xC3\xA9y\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "tick 20: h\xC3\xA9\n")) << run.out;
}

// The traced class's calls and timings land in logs/trace.txt of the
// installation folder.
TEST(ReadmeExamples, TheTraceExampleWritesItsCalls) {
  std::string install = make_install_copy();
  std::string game = make_game(readme_block("trace! $ship") + R"RB(
Object.send(:alias_method, :readme_tick, :tick)
def tick args
  readme_tick args
  $velk.request_quit if args.tick_count == 3
end
)RB");
  game_run_options options;
  options.args = {game};
  options.install_dir = install;
  game_run run = run_game(options);
  std::string trace = read_text_file(install + "/logs/trace.txt");
  remove_tree(game);
  remove_tree(install);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "(Trace info flushed!)\n")) << run.out;
  EXPECT_EQ(count_of(trace, "Tracing move on Ship.\n"), 1u) << trace;
  EXPECT_GE(count_of(trace, "move(2)"), 2u) << trace;
  EXPECT_GE(count_of(trace, "ms success: move"), 2u) << trace;
  EXPECT_TRUE(contains(trace, "Ship#move: ")) << trace;
}

// The game answers "/score" itself; curl gets its text. The server runs on
// a free port here, where the README's game uses 9001.
TEST(ReadmeExamples, TheGameAnswersTheScoreRequest) {
  ASSERT_TRUE(contains(read_text_file(std::string(SOURCE_DIR) + "/README.md"),
                       "`curl http://localhost:9001/score` then prints `score: 0`"));
  int port = free_loopback_port();
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  std::string game = make_game(readme_block("args.inputs.http_requests.each") + R"RB(
Object.send(:alias_method, :readme_tick, :tick)
def tick args
  $velk.start_server! port: )RB" + std::to_string(port) + R"RB(
  readme_tick args
  args.inputs.http_requests.each do |request|
    next unless request.uri == "/quit"
    request.respond 200, "bye"
    $velk.request_quit
  end
end
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run;
  std::thread runner([&] { run = run_game(options); });
  curl_answer score;
  for (int i = 0; i < 200 && score.status == 0; i++) {
    score = curl(base + "/score");
    if (score.status == 0) usleep(50000);
  }
  curl(base + "/quit");
  runner.join();
  remove_tree(game);
  EXPECT_EQ(score.status, 200);
  EXPECT_EQ(score.body, "score: 0\n");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}
