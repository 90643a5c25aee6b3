// Hot reload and the mailbox, seen through games that edit their own files
// while they run: the runtime's poll must find each save and load it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/game_runner.h"

namespace {

using game_files = std::vector<std::pair<std::string, std::string>>;

struct hotload_run {
  game_run run;
  std::string game;  // removed by the caller
};

hotload_run run_editing_game(const std::string &main_rb, const game_files &files, double timeout = 20) {
  hotload_run result;
  result.game = make_game(main_rb);
  for (const auto &file : files) write_text_file(result.game + "/" + file.first, file.second);
  game_run_options options;
  options.args = {result.game};
  options.timeout_seconds = timeout;
  result.run = run_game(options);
  return result;
}

// The names in a folder, sorted, each followed by a line end.
std::string names_in(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string &name : names) text += name + "\n";
  return text;
}

// The number after `prefix` in the output, or -1.
long number_after(const std::string &out, const std::string &prefix) {
  size_t at = out.find(prefix);
  if (at == std::string::npos) return -1;
  return std::stol(out.substr(at + prefix.size()));
}

// Version 1 saves version 2 a few ticks before the source poll (once the
// first load is more than a second old); version 2
// saves version 3 on its first tick, well within the same second and right
// after its own reload; version 3 saves a broken file and, once the game is
// paused by it, a good version 4, which quits.
TEST(Hotload, SavesLoadInTurnAndABrokenSavePausesUntilTheNextGoodOne) {
  const game_files versions = {
      {"versions/v2.rb", fixture_text("hotload/saves_in_turn/v2.rb")},
      {"versions/v3.rb", fixture_text("hotload/saves_in_turn/v3.rb")},
      {"versions/v4.rb", fixture_text("hotload/saves_in_turn/v4.rb")},
  };
  hotload_run r = run_editing_game(fixture_text("hotload/saves_in_turn/main.rb"), versions, 30);
  const std::string &out = r.run.out;
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  long v2_saved = number_after(out, "v2 saved at ");
  long v2 = number_after(out, "v2 loaded at ");
  long v3 = number_after(out, "v3 loaded at ");
  ASSERT_GE(v2_saved, 0) << out;
  ASSERT_GE(v2, 0) << out;
  ASSERT_GE(v3, 0) << out;
  EXPECT_LE(v2 - v2_saved, 10) << out;
  // Saved right after v2's reload: turned away once, loaded on the next look.
  EXPECT_LE(v3 - v2, 130) << out;
  EXPECT_TRUE(contains(out, "** Failed to reload app/main.rb.")) << out;
  EXPECT_GE(number_after(out, "paused at "), v3) << out;
  EXPECT_TRUE(contains(out, "v4 loaded, game tick ")) << out;
  // The game's clock went on from where it was: state is kept.
  EXPECT_GT(number_after(out, "v4 loaded, game tick "), 100) << out;
  EXPECT_TRUE(contains(out, "paused=false\n")) << out;
  EXPECT_EQ(count_of(out, "v2 loaded at "), 1u) << out;
  EXPECT_EQ(count_of(out, "v3 loaded at "), 1u) << out;
  remove_tree(r.game);
}

// A required file deleted while the game runs is skipped, not reported;
// once written again it is loaded again.
TEST(Hotload, ADeletedFileWaitsUntilItComesBack) {
  hotload_run r = run_editing_game(
      R"RB(require 'app/lib.rb'
def tick args
  t = Kernel.tick_count
  `rm '#{$velk.get_game_dir}/app/lib.rb'` if t == 5
  $velk.write_file 'app/lib.rb', "puts \"lib back, paused=#{$velk.paused?}\"\n" if t == 70
  $velk.request_quit if t == 140
end
)RB",
      {{"app/lib.rb", "puts 'lib first'\n"}});
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(count_of(r.run.out, "lib first\n"), 1u) << r.run.out;
  EXPECT_FALSE(contains(r.run.out, "EXCEPTION")) << r.run.out;
  EXPECT_FALSE(contains(r.run.out, "Failed to reload")) << r.run.out;
  EXPECT_TRUE(contains(r.run.out, "lib back, paused=false\n")) << r.run.out;
  remove_tree(r.game);
}

// Code saved into the mailbox by an outside tool runs within about a second,
// once; a save through the runtime's writer runs on the next tick.
TEST(Hotload, MailboxCodeRunsOnceAndMovesBesideIt) {
  hotload_run r = run_editing_game(fixture_text("hotload/mailbox.rb"), {});
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  const std::string &out = r.run.out;
  EXPECT_EQ(count_of(out, "first mailbox ran\n"), 1u) << out;
  EXPECT_EQ(count_of(out, "second mailbox ran\n"), 1u) << out;
  EXPECT_LE(number_after(out, "first after "), 62) << out;
  EXPECT_LE(number_after(out, "second after "), 3) << out;
  EXPECT_EQ(read_text_file(r.game + "/app/mailbox.rb"), "");
  std::string names = names_in(r.game + "/app/mailbox-processed");
  EXPECT_EQ(count_of(names, "mailbox-"), 2u) << names;
  EXPECT_EQ(count_of(names, ".rb\n"), 2u) << names;
  remove_tree(r.game);
}

// Where the copy cannot be written, the mailbox keeps its code.
TEST(Hotload, AMailboxThatCannotBeCopiedIsLeftAsItWas) {
  hotload_run r = run_editing_game(
      R"RB(def tick args
  $velk.write_file 'app/mailbox.rb', "puts 'mailbox ran'\n" if Kernel.tick_count == 3
  $velk.request_quit if Kernel.tick_count == 20
end
)RB",
      {{"app/mailbox-processed", "a file where the folder would go\n"}});
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_FALSE(contains(r.run.out, "mailbox ran\n")) << r.run.out;
  EXPECT_TRUE(contains(r.run.out, "The mailbox could not be copied to =app/mailbox-processed/mailbox-")) << r.run.out;
  EXPECT_EQ(read_text_file(r.game + "/app/mailbox.rb"), "puts 'mailbox ran'\n");
  remove_tree(r.game);
}

// Every file the reload loads is copied under tmp/src_backup of the base
// directory: a latest copy, an archive copy per load, the changes list.
TEST(Hotload, LoadedFilesAreBackedUp) {
  std::string install = make_install_copy();
  std::string game = make_game(
      R"RB(require 'app/src_backup_probe.rb'
def tick args
  if !$saved && Kernel.global_tick_count > 70
    $saved = true
    $velk.write_file 'app/main.rb', "def tick args\n  $velk.request_quit\nend\n"
  end
end
)RB");
  // Loaded, but never backed up: its path names the backup itself.
  write_text_file(game + "/app/src_backup_probe.rb", "puts 'probe loaded'\n");
  game_run_options options;
  options.args = {game};
  options.install_dir = install;
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  std::string dir = install + "/tmp/src_backup/";
  std::string changes = read_text_file(dir + "src_backup_changes.txt");
  std::string latest = read_text_file(dir + "src_backup_app_main.rb");
  std::string html = read_text_file(dir + "src_backup_changes.html");
  std::string archived = names_in(dir + "archived");
  bool has_index = file_exists_at(dir + "src_backup_index.html") && file_exists_at(dir + "src_backup.css");
  remove_tree(game);
  remove_tree(install);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "probe loaded\n")) << run.out;
  EXPECT_FALSE(contains(changes + archived, "probe")) << changes << archived;
  EXPECT_EQ(changes.rfind("tmp/src_backup/src_backup_app_main.rb, ", 0), 0u) << changes;
  EXPECT_TRUE(changes.size() > 40 && changes.substr(changes.size() - 13) == ", app/main.rb") << changes;
  EXPECT_EQ(count_of(changes, "\n"), 0u) << changes;
  EXPECT_EQ(latest, "def tick args\n  $velk.request_quit\nend\n");
  // The first load and the edit, more than a second apart.
  EXPECT_EQ(count_of(archived, "src_backup_app_main_"), 2u) << archived;
  EXPECT_TRUE(contains(html, "<li><a href=\"/src_backup_app_main.rb\">app/main.rb</a></li>")) << html;
  EXPECT_TRUE(has_index);
}

// The framework's sources as the image loads them, from lumen/load_order.txt.
std::vector<std::string> framework_load_order() {
  std::vector<std::string> files;
  std::string text = read_text_file(std::string(SOURCE_DIR) + "/lumen/load_order.txt");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    line.erase(0, line.find_first_not_of(" \t\r"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (!line.empty() && line[0] != '#') files.push_back(line);
  }
  return files;
}

// A development run where the framework's sources are present (the game
// folder holds lumen/top_level.rb), so the framework's own files are watched.
hotload_run run_with_framework_sources(const std::string &main_rb, const game_files &files) {
  game_files with_sources = files;
  with_sources.push_back({"lumen/top_level.rb", "# The framework's sources are here.\n"});
  return run_editing_game(main_rb, with_sources, 30);
}

// The watched framework files are the ones the image loads, in its order,
// wherever they lie: a file moved or added there is watched without more ado.
TEST(Hotload, WatchedFrameworkFilesAreTheLoadOrder) {
  hotload_run r = run_with_framework_sources(
      R"RB(def tick args
  puts "watched: #{$velk.files_to_reload.join(',')}."
  $velk.request_quit
end
)RB",
      {});
  std::string expected;
  for (const std::string &file : framework_load_order()) expected += file + ",";
  expected += "repl.rb,app/main.rb,app/repl.rb,app/tests.rb,app/test.rb,app/stdin.rb";
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(reported_line(r.run.out, "watched"), expected + ".");
  EXPECT_GT(framework_load_order().size(), 60u);
  remove_tree(r.game);
}

// Editing a framework file in a subfolder reloads it in a development run.
TEST(Hotload, AnEditedFrameworkFileInASubfolderIsReloaded) {
  hotload_run r = run_with_framework_sources(
      "def tick args\n"
      "  t = Kernel.tick_count\n"
      "  $velk.write_file 'lumen/outputs/primitive/sprite.rb', \"puts 'sprite.rb reloaded'\\n$sprite_reloaded = true\\n\" if t == 5\n"
      "  $velk.request_quit if $sprite_reloaded || t == 400\n"
      "end\n",
      {{"lumen/outputs/primitive/sprite.rb", "# As shipped.\n"}});
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_TRUE(contains(r.run.out, "Marked lumen/outputs/primitive/sprite.rb for reload.")) << r.run.out;
  EXPECT_EQ(count_of(r.run.out, "sprite.rb reloaded\n"), 1u) << r.run.out;
  remove_tree(r.game);
}

// Only app/mailbox.rb is the mailbox: the game's own files whose names merely
// end in "mailbox.rb" are loaded like any other and keep their code, through
// more than one mailbox poll and a write of each.
TEST(Hotload, FilesNamedLikeTheMailboxAreTheGamesOwn) {
  const std::string ui = "$ui_loads = ($ui_loads || 0) + 1\n";
  const std::string player = "$player_loads = ($player_loads || 0) + 1\n";
  hotload_run r = run_editing_game(
      R"RB(require 'app/ui/mailbox.rb'
require 'app/player_mailbox.rb'
def tick args
  t = Kernel.tick_count
  $velk.write_file 'app/notes/mailbox.rb.txt', "not code\n" if t == 10
  $velk.write_file 'app/ui/mailbox.rb', "$ui_loads = ($ui_loads || 0) + 1\n" if t == 20
  if t == 150
    puts "loads: #{$ui_loads.inspect} #{$player_loads.inspect}"
    $velk.request_quit
  end
end
)RB",
      {{"app/ui/mailbox.rb", ui}, {"app/player_mailbox.rb", player}});
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(read_text_file(r.game + "/app/ui/mailbox.rb"), ui);
  EXPECT_EQ(read_text_file(r.game + "/app/player_mailbox.rb"), player);
  EXPECT_FALSE(file_exists_at(r.game + "/app/ui/mailbox-processed")) << names_in(r.game + "/app/ui");
  EXPECT_TRUE(names_in(r.game + "/app").find("mailbox-processed") == std::string::npos) << names_in(r.game + "/app");
  // Each loaded at start; the rewritten one once more.
  EXPECT_EQ(reported_line(r.run.out, "loads"), "2 1") << r.run.out;
  remove_tree(r.game);
}

}  // namespace

// A tick that raises shows the console for the exception and pauses the
// game; once the fixed file has reloaded, the game runs again and the
// console hides by itself instead of staying open and taking every key.
TEST(Hotload, TheConsoleAnExceptionOpenedHidesOnceTheFixIsLoaded) {
  const game_files versions = {{"versions/fixed.rb", R"RB(puts "fixed loaded"
def tick args
  $fixed_ticks = ($fixed_ticks || 0) + 1
  if $fixed_ticks == 3
    console = $velk.console
    puts "after the fix: visible=#{console.visible?} reason=#{console.show_reason.inspect} paused=#{$velk.paused?}"
    $velk.request_quit
  end
end
)RB"}};
  hotload_run r = run_editing_game(R"RB(def tick args
  poll = $velk.instance_variable_get(:@hotload_if_needed)
  if !$broken && Kernel.global_tick_count > 60 && poll == 55
    $broken = true
    $velk.write_file 'app/main.rb', $velk.read_file('versions/fixed.rb')
    raise "broken on purpose"
  end
end
)RB",
                                   versions, 30);
  const std::string &out = r.run.out;
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err << out;
  EXPECT_TRUE(contains(out, "broken on purpose")) << out;
  EXPECT_TRUE(contains(out, "fixed loaded\n")) << out;
  EXPECT_TRUE(contains(out, "after the fix: visible=false reason=nil paused=false\n")) << out;
  remove_tree(r.game);
}
