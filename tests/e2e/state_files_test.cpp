// Saving and loading args.state through files, the exception dumps a
// failing tick leaves, and what a production run writes and reads, seen
// through small games.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_runner.h"

namespace {


bool starts_with(const std::string &text, const std::string &part) { return text.compare(0, part.size(), part) == 0; }

// Names in a directory that start with the prefix.
std::vector<std::string> files_starting_with(const std::string &dir, const std::string &prefix) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent *entry = readdir(d)) {
    std::string name = entry->d_name;
    if (starts_with(name, prefix)) names.push_back(name);
  }
  closedir(d);
  return names;
}

game_run run_in(const std::string &game, const std::string &install_dir = "", double sigterm_after_seconds = 0) {
  game_run_options options;
  options.args = {game};
  options.install_dir = install_dir;
  options.sigterm_after_seconds = sigterm_after_seconds;
  options.timeout_seconds = 20;
  return run_game(options);
}

}  // namespace

TEST(StateFiles, SaveChangeLoadBringsTheSavedStateBack) {
  std::string game = make_game(fixture_text("state_files/save_change_load.rb"));
  game_run run = run_in(game);
  std::string saved = read_text_file(game + "/game_state.txt");
  std::vector<std::string> stamped = files_starting_with(game, "game_state_");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "saved to file game_state.txt.")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "loaded=true score=10 a=[1, 2] shared=true name=say \"hi\" #{x} hp=5 tick=3\n"))
      << run.out;
  // The game tick goes on from the saved one.
  EXPECT_TRUE(contains(run.out, "next game tick=4 score=10\n")) << run.out;
  EXPECT_TRUE(starts_with(saved, "{:entity_id=>")) << saved;
  EXPECT_TRUE(contains(saved, ":a=>[1, 2], :b=>[1, 2]")) << saved;
  EXPECT_EQ(stamped.size(), 1u);
}

TEST(StateFiles, ACycleIsRefusedAndNothingIsWritten) {
  std::string game = make_game(fixture_text("state_files/cycle.rb"));
  game_run run = run_in(game);
  bool written = file_exists_at(game + "/game_state.txt") || !files_starting_with(game, "game_state_").empty();
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_FALSE(written);
  EXPECT_FALSE(contains(run.out, "save went through")) << run.out;
  EXPECT_FALSE(contains(run.out, "saved to file")) << run.out;
  EXPECT_TRUE(contains(run.out, "save refused: * ERROR:\nThe state cannot be saved: the state[:ring][1] holds itself"))
      << run.out;
}

TEST(StateFiles, ASaveHoldingCodeIsRefusedAndRunsNothing) {
  std::string game = make_game(fixture_text("state_files/save_holding_code.rb"));
  write_text_file(game + "/game_state.txt",
                  "{:entity_id=>1, :score=>`touch pwned`, :x=>$ran = ($velk.request_quit; 1)}");
  game_run run = run_in(game);
  bool pwned = file_exists_at(game + "/pwned");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_FALSE(pwned);
  EXPECT_TRUE(contains(run.out, "load refused: RuntimeError\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "score after=1 ran=nil quit=false\n")) << run.out;
}

TEST(StateFiles, LoadingAMissingSaveKeepsTheGameRunning) {
  std::string game = make_game(fixture_text("state_files/missing_save.rb"));
  game_run run = run_in(game);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "load answered nil\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "* WARNING: ~load_state~ found no saved state in game_state.txt")) << run.out;
  EXPECT_TRUE(contains(run.out, "still ticking, score=7\n")) << run.out;
}

TEST(StateFiles, AFailingTickLeavesTheSameDumpTwice) {
  std::string install = make_install_copy();
  std::string game = make_game(
      R"RB(def tick args
  args.state.hero = 'kept'
  raise 'broke at forty-two' if Kernel.tick_count == 42
end
)RB");
  // The paused game never ticks again: the run is ended from outside once
  // the tick that raised has written its dump (and, in the same tick, its log).
  game_run_options options;
  options.args = {game};
  options.install_dir = install;
  options.sigterm_when_file_exists = install + "/exceptions/current.txt";
  options.timeout_seconds = 30;
  game_run run = run_game(options);
  std::string dump = read_text_file(install + "/exceptions/game_state_42.txt");
  std::string current = read_text_file(install + "/exceptions/current.txt");
  remove_tree(game);
  remove_tree(install);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "Game state and exception will be written to exceptions/game_state_42.txt and "
                                "exceptions/current.txt."))
      << run.out;
  EXPECT_TRUE(starts_with(dump, "# * EXCEPTION: broke at forty-two\n# ** Backtrace:\n# *** app/main.rb:3")) << dump;
  EXPECT_TRUE(contains(dump, "\n\nGame State:\n{")) << dump;
  EXPECT_TRUE(contains(dump, ":hero=>\"kept\"")) << dump;
  EXPECT_EQ(current, dump);
  // The runtime's log goes to standard output and the console.
  EXPECT_TRUE(contains(run.out, "* EXCEPTION: broke at forty-two\n** Backtrace:\n")) << run.out;
}

// Saves that are not a state, or whose tick could stop or overflow the game,
// are refused with one message and args.state stays as it was; a plain Hash
// becomes the state's properties and the game goes on.
TEST(StateFiles, BadSavesAreRefusedAndThePlainHashIsLoaded) {
  std::string game = make_game(fixture_text("state_files/bad_saves.rb"));
  game_run run = run_in(game);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const char *refused_as_not_a_state[] = {"1", "[1]", "\"str\""};
  for (const char *text : refused_as_not_a_state) {
    EXPECT_TRUE(contains(run.out, std::string(text) + " refused (2 lines, kept=true, same tick=true): "
                                  "~load_state~ refused game_state.txt: it holds "))
        << text << "\n" << run.out;
  }
  EXPECT_TRUE(contains(run.out, "{:entity_id=>1, :tick_count=>-1000000000} refused (4 lines, kept=true, same "
                                "tick=true): The save's :tick_count is -1000000000; it must be a whole number "
                                "from 0 to 1099511627776."))
      << run.out;
  EXPECT_TRUE(contains(run.out, "{:entity_id=>1, :tick_count=>4611686018427387904} refused (4 lines, kept=true, "
                                "same tick=true)"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "{:score=>5} loaded: score=5")) << run.out;
  EXPECT_TRUE(contains(run.out, "next tick score=5")) << run.out;
  EXPECT_EQ(count_of(run.out, "* EXCEPTION"), 0u) << run.out;
}

// A legal file name of 255 characters takes a save and a written file; a
// name that cannot be a file fails, leaves no folder behind and says so in
// the log.
TEST(StateFiles, TheLongestFileNamesAreWrittenAndAFailedWriteLeavesNothing) {
  std::string game = make_game(R"RB(def tick args
  long = "s" * 251 + ".txt"
  args.state.score = 12.5
  $velk.serialize_state long, args.state
  puts "loaded: #{$velk.deserialize_state(long).score}"
  $velk.write_file "w" * 251 + ".txt", "written"
  puts "written: #{$velk.ffi_file.write("v" * 251 + ".txt", "x")}"
  puts "folder name: #{$velk.ffi_file.write("ts.txt/", "x")}"
  $velk.request_quit
end
)RB");
  game_run run = run_in(game);
  std::vector<std::string> saves = files_starting_with(game, "sss");
  std::string written = read_text_file(game + "/" + std::string(251, 'w') + ".txt");
  std::vector<std::string> partial = files_starting_with(game, ".");
  bool folder_left = file_exists_at(game + "/ts.txt");
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(reported_line(run.out, "loaded"), "12.5") << run.out;
  EXPECT_EQ(reported_line(run.out, "written"), "true") << run.out;
  EXPECT_EQ(reported_line(run.out, "folder name"), "false") << run.out;
  // A failed write is an error, not news.
  EXPECT_TRUE(contains(run.out + run.err, "ERROR: FILES: writing ts.txt/ failed")) << run.out << run.err;
  EXPECT_EQ(saves.size(), 1u);
  EXPECT_EQ(written, "written");
  EXPECT_EQ(partial.size(), 2u);  // "." and ".."
  EXPECT_FALSE(folder_left);
}

namespace {

// Every file under `dir`, as paths relative to it, sorted.
std::vector<std::string> files_under(const std::string &dir) {
  std::vector<std::string> paths;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) paths.push_back(std::filesystem::relative(it->path(), dir).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A production run of `game` from `install` with its per-user folder under
// `data_home`.
game_run run_in_production(const std::string &game, const std::string &install, const std::string &data_home) {
  game_run_options options;
  options.args = {game, "--production"};
  options.install_dir = install;
  options.env = {"XDG_DATA_HOME=" + data_home};
  options.timeout_seconds = 20;
  return run_game(options);
}

}  // namespace

// By itself a production run writes only the log's header, an empty puts
// log, the backup folder's fixed pages and boot time and, at quit, the
// console history: nothing a game printed, and nothing beside the
// executable or in the game folder.
TEST(StateFiles, AProductionRunWritesOnlyItsFixedFilesIntoThePerUserFolder) {
  std::string install = make_install_copy();
  std::string data_home = make_temp_dir("lumen-data-");
  std::string game = make_game(R"RB(def tick args
  puts "printed by the game" if args.tick_count == 1
  log "logged by the game" if args.tick_count == 1
  $velk.request_quit if args.tick_count == 5
end
)RB");
  std::vector<std::string> install_before = files_under(install);
  game_run run = run_in_production(game, install, data_home);
  std::vector<std::string> written = files_under(data_home);
  std::string user = data_home + "/Hello SDL/";
  std::string log = read_text_file(user + "logs/log.txt");
  std::string puts_log = read_text_file(user + "logs/puts.txt");
  std::vector<std::string> install_after = files_under(install);
  std::vector<std::string> game_files = files_under(game);
  remove_tree(install);
  remove_tree(data_home);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "printed by the game\n")) << run.out;
  EXPECT_EQ(written, (std::vector<std::string>{"Hello SDL/console_history.txt", "Hello SDL/logs/log.txt",
                                                "Hello SDL/logs/puts.txt", "Hello SDL/tmp/src_backup/boot.txt",
                                                "Hello SDL/tmp/src_backup/src_backup.css",
                                                "Hello SDL/tmp/src_backup/src_backup_index.html"}));
  EXPECT_EQ(log,
            "Lumenforge Velk Log Messages. Set $velk.log_level = :off to disable logging to the Console/HUD (log "
            "messages will still be written here). Log options are: :on, :off.\n");
  EXPECT_EQ(puts_log, "");
  EXPECT_EQ(install_after, install_before);
  EXPECT_EQ(game_files, (std::vector<std::string>{"app/main.rb"}));
}

// Files are read through the search path, so what development left beside
// the executable and in the game folder reaches a production run: the
// console history fills the player's console (and is copied into the
// per-user folder at quit), and load_state reads the developer's save.
TEST(StateFiles, DevelopmentLeftoversReachAProductionRun) {
  std::string install = make_install_copy();
  std::string data_home = make_temp_dir("lumen-data-");
  write_text_file(install + "/console_history.txt", "$velk.args.state.cheat = true\nputs :left_behind");
  std::string game = make_game(R"RB(def tick args
  unless $loaded
    $loaded = true
    puts "history: #{$velk.console.instance_variable_get(:@command_history).inspect}"
    $velk.load_state
    puts "loaded: #{args.state.secret.inspect}"
  end
  $velk.request_quit if args.tick_count == 20
end
)RB");
  write_text_file(game + "/game_state.txt", "{:entity_id=>2, :tick_count=>5, :secret=>\"the developer's save\"}");
  game_run run = run_in_production(game, install, data_home);
  std::string kept = read_text_file(data_home + "/Hello SDL/console_history.txt");
  remove_tree(install);
  remove_tree(data_home);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "history: [\"puts :left_behind\", \"$velk.args.state.cheat = true\"]\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "loaded: \"the developer's save\"\n")) << run.out;
  EXPECT_EQ(kept, "$velk.args.state.cheat = true\nputs :left_behind");
}
