// The runtime's construction at start-up: an exception raised by the
// framework's constructor ends the process with its inspect text on standard
// output and the exit code -1.
#include <gtest/gtest.h>

#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <physfs.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/host_state.h"
#include "host/startup.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs create_runtime on an interpreter whose TopLevelView is the given
// Ruby, standard output going to out_path.
void create_runtime_with(const char *top_level_view, const std::string &out_path) {
  // The metadata the constructor is given is read through the file system.
  PHYSFS_init(nullptr);
  mrb_state *mrb = mrb_open();
  mrb_load_string(mrb, top_level_view);
  host_state state{};
  state.mrb = mrb;
  state.logical_width = 1280;
  state.logical_height = 720;
  state.argv_string = mrb_str_new_cstr(mrb, "lumenforge ");
  state.argv0 = mrb_str_new_cstr(mrb, "lumenforge");
  if (!freopen(out_path.c_str(), "w", stdout)) return;
  create_runtime(&state, 0, nullptr);
  fflush(stdout);
  _exit(0);
}

}  // namespace

TEST(CreateRuntimeDeathTest, AConstructorExceptionPrintsItsInspectAndExitsWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string out_path = ::testing::TempDir() + "create_runtime_out.txt";
  EXPECT_EXIT(create_runtime_with("class TopLevelView\n"
                                  "  def initialize(*args) = raise(ArgumentError, 'no runtime today')\n"
                                  "end\n",
                                  out_path),
              ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(read_file(out_path), "no runtime today (ArgumentError)\n");
}

TEST(CreateRuntimeDeathTest, ARuntimeThatIsMadeGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string out_path = ::testing::TempDir() + "create_runtime_ok.txt";
  EXPECT_EXIT(create_runtime_with("class TopLevelView\n"
                                  "  def initialize(*args) = (puts \"made with #{args.size}\")\n"
                                  "end\n",
                                  out_path),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(out_path), "made with 6\n");
}
