// Where a game is found when the command line names none: a zip appended to
// the executable, or the folder "mygame" beside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/game_runner.h"

namespace {

const char *const QUITTING_GAME =
    R"RB(def tick args
  if Kernel.tick_count == 2
    puts "game ran from #{$velk.class}"
    $velk.request_quit
  end
end
)RB";

}  // namespace

TEST(GameLocation, ZipAppendedToTheExecutableRuns) {
  std::string install = make_install_copy();
  std::string game = make_game(QUITTING_GAME);
  std::string zip = install + "/game.zip";
  std::string command = "cd '" + game + "' && zip -q -r '" + zip + "' app && cat '" + zip + "' >> '" + install +
                        "/lumenforge' && rm '" + zip + "'";
  ASSERT_EQ(system(command.c_str()), 0);

  game_run_options options;
  options.install_dir = install;
  options.working_dir = "/";  // argv[0] alone must not be what finds the archive
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "game ran from Velk::Runtime")) << run.out << run.err;
  remove_tree(game);
  remove_tree(install);
}

TEST(GameLocation, MygameBesideTheExecutableRuns) {
  std::string install = make_install_copy();
  write_text_file(install + "/mygame/app/main.rb", QUITTING_GAME);
  game_run_options options;
  options.install_dir = install;
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "game ran from Velk::Runtime")) << run.out << run.err;
  remove_tree(install);
}
