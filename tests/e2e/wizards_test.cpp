// The wizards in the real executable: the packaging tool beside the
// executable is run with an argument list, so folder and game names with
// blanks, quotes and "$(...)" reach it whole and run nothing else; a tool
// that fails or is missing fails the step; the mobile wizard's zip script
// runs under dash in such a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "e2e/game_runner.h"

namespace fs = std::filesystem;

namespace {

const char *const NASTY = " 'q' \"d\" $(touch pwned)";

// Answers every question, then reports how the packaging step ended.
const char *const WIZARD_GAME = R"RB(
def tick args
  return unless Kernel.global_tick_count == 2
  wizard = $wizards.itch
  wizard.start
  wizard.set_dev_id "hero-maker"
  wizard.set_dev_title "Hero Maker"
  wizard.set_game_id "space-hero"
  wizard.set_game_title "Space Hero's \"Quest\" $(touch pwned)"
  wizard.set_version "1.0"
  wizard.set_icon "icon.png"
  puts "deploy result: #{wizard.wizard_status[:deploy][:result].inspect}"
  $velk.request_quit
end
)RB";

struct wizard_setup {
  std::string root, install, game;
};

wizard_setup make_setup() {
  wizard_setup setup;
  setup.root = make_temp_dir("wizards_e2e_");
  setup.install = setup.root + "/install" + NASTY;
  setup.game = setup.root + "/my game" + NASTY;
  fs::copy(DIST_DIR, setup.install, fs::copy_options::recursive);
  write_text_file(setup.game + "/app/main.rb", WIZARD_GAME);
  return setup;
}

// A stand-in for the packaging tool that writes its arguments, one a line,
// beside itself and ends with the given status.
void put_stand_in_tool(const wizard_setup &setup, int exit_status) {
  std::string tool = setup.install + "/lumenforge-publish";
  write_text_file(tool, "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > \"${0%/*}/publish_args.txt\"\n"
                        "echo packaged by the stand-in\n"
                        "exit " + std::to_string(exit_status) + "\n");
  chmod(tool.c_str(), 0755);
}

game_run run_wizard(const wizard_setup &setup) {
  game_run_options options;
  options.args = {setup.game};
  options.install_dir = setup.install;
  options.working_dir = setup.root;
  options.timeout_seconds = 30;
  return run_game(options);
}

bool pwned_anywhere(const wizard_setup &setup) {
  for (const std::string &dir : {setup.root, setup.install, setup.game}) {
    if (file_exists_at(dir + "/pwned")) return true;
  }
  return false;
}

}  // namespace

TEST(ItchWizard, RunsThePackagingToolWithTheGameFolderAndNothingElse) {
  wizard_setup setup = make_setup();
  put_stand_in_tool(setup, 0);
  game_run run = run_wizard(setup);
  std::string recorded = read_text_file(setup.install + "/publish_args.txt");
  std::string metadata = read_text_file(setup.game + "/metadata/game_metadata.txt");
  bool pwned = pwned_anywhere(setup);
  fs::remove_all(setup.root);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(reported_line(run.out, "deploy result"), ":success") << run.out;
  EXPECT_EQ(recorded, setup.game + "\n");
  EXPECT_FALSE(pwned);
  EXPECT_TRUE(contains(run.out, "packaged by the stand-in")) << run.out;
  EXPECT_EQ(metadata,
            "devid=hero-maker\ndevtitle=Hero Maker\ngameid=space-hero\n"
            "gametitle=Space Hero's \"Quest\" $(touch pwned)\nversion=1.0\nicon=metadata/icon.png\n");
}

TEST(ItchWizard, AFailingOrMissingPackagingToolFailsTheStep) {
  wizard_setup failing = make_setup();
  put_stand_in_tool(failing, 3);
  game_run failed = run_wizard(failing);
  fs::remove_all(failing.root);
  EXPECT_EQ(failed.exit_code, 0) << failed.err;
  EXPECT_EQ(reported_line(failed.out, "deploy result"), ":packaging_failed") << failed.out;
  EXPECT_TRUE(contains(failed.out, "* ERROR: lumenforge-publish failed with exit status 3.")) << failed.out;
  EXPECT_TRUE(contains(failed.out, "* INFO: Exiting wizard. :packaging_failed")) << failed.out;

  wizard_setup missing = make_setup();
  game_run absent = run_wizard(missing);
  bool pwned = pwned_anywhere(missing);
  fs::remove_all(missing.root);
  EXPECT_EQ(absent.exit_code, 0) << absent.err;
  EXPECT_EQ(reported_line(absent.out, "deploy result"), ":packaging_tool_missing") << absent.out;
  EXPECT_TRUE(contains(absent.out, "lumenforge-publish is not installed: " + missing.install + "/lumenforge-publish"))
      << absent.out;
  EXPECT_FALSE(pwned);
}

// The zip step of the mobile wizard on a staged Payload: its script changes
// folder with cd (dash has no pushd) and its paths are quoted.
TEST(IOSWizard, ZipStepPackagesThePayloadInAFolderWithQuotesAndBlanks) {
  wizard_setup setup = make_setup();
  write_text_file(setup.game + "/app/main.rb", R"RB(
def tick args
  return unless Kernel.global_tick_count == 2
  wizard = $wizards.ios
  wizard.app_name = "Space Hero's \"Quest\""
  $velk.write_file_root "tmp/ios/ipa_root/Payload/#{wizard.app_name}.app/Runtime", "runtime bytes"
  report("create_ipa") { wizard.create_ipa }
  $velk.request_quit
end
)RB" + std::string(REPORT_RB));
  game_run run = run_wizard(setup);
  std::string ipa = setup.install + "/tmp/ios/Space Hero's \"Quest\".ipa";
  bool packaged = file_exists_at(ipa);
  bool pwned = pwned_anywhere(setup);
  std::string script = read_text_file(setup.install + "/tmp/ios/do_zip.sh");
  fs::remove_all(setup.root);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(reported_line(run.out, "create_ipa"), ":success") << run.out;
  EXPECT_TRUE(packaged) << run.out;
  EXPECT_FALSE(pwned);
  std::string quoted = "'";
  for (char c : setup.install + "/tmp/ios/ipa_root/") quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  EXPECT_EQ(script, "cd " + quoted + "' || exit 1\nzip -q -r archive.zip Payload\n");
}
