// Native extensions as a game loads them: from a real folder (in place) and
// from the archive appended to the executable (through an in-memory file,
// nothing written to disk), twice in one tick, and the silent nil for a
// missing library or one without the entry point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_runner.h"

namespace {

const char *const EXTENSION_GAME = R"RB(
def tick args
  return unless Kernel.tick_count == 1
  misc = $velk.ffi_misc
  report("first load") { misc.velk_dlopen("greeter") }
  report("greet") { FFI::NativeGreeter.greet("game") }
  report("second load") { misc.velk_dlopen("greeter") }
  report("greet again") { FFI::NativeGreeter.greet("game") }
  report("native raise") { FFI::NativeGreeter.fail }
  report("missing") { misc.velk_dlopen("nothing_here") }
  report("no entry") { misc.velk_dlopen("no_entry") }
  report("outside") { misc.velk_dlopen("../../app/main") }
  $velk.request_quit
end
)RB";

void add_extensions(const std::string &game) {
  std::string command = "mkdir -p '" + game + "/native/linux-amd64' && cp '" NATIVE_EXTENSION_DIR "/greeter.so' '" +
                        NATIVE_EXTENSION_DIR "/no_entry.so' '" + game + "/native/linux-amd64/'";
  ASSERT_EQ(system(command.c_str()), 0);
}

void expect_common_answers(const game_run &run) {
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_EQ(reported_line(run.out, "first load"), "nil") << run.out << run.err;
  EXPECT_EQ(reported_line(run.out, "greet"), "\"hello game from registration 1\"");
  EXPECT_EQ(reported_line(run.out, "second load"), "nil");
  EXPECT_EQ(reported_line(run.out, "native raise"), "raised ArgumentError \"raised in native code\"");
  EXPECT_EQ(reported_line(run.out, "missing"), "nil");
  EXPECT_EQ(reported_line(run.out, "no entry"), "nil");
  EXPECT_EQ(reported_line(run.out, "outside"), "nil");
  // Failed loads say nothing.
  for (const char *quiet : {"nothing_here", "no_entry.so", "lmf_register_c_extensions", "dlopen"}) {
    EXPECT_FALSE(contains(run.out + run.err, quiet)) << quiet << "\n" << run.out << run.err;
  }
}

}  // namespace

TEST(NativeExtensions, LoadInPlaceFromTheGameFolder) {
  std::string game = make_game(std::string(REPORT_RB) + EXTENSION_GAME);
  add_extensions(game);
  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  expect_common_answers(run);
  // The same library loaded again is the same copy, registered again.
  EXPECT_EQ(reported_line(run.out, "greet again"), "\"hello game from registration 2\"");
  remove_tree(game);
}

TEST(NativeExtensions, LoadFromTheAppendedArchiveWithoutACopyOnDisk) {
  std::string install = make_install_copy();
  std::string data = make_temp_dir("lumenforge_native_data");
  std::string game = make_game(std::string(REPORT_RB) + EXTENSION_GAME);
  add_extensions(game);
  std::string zip = install + "/game.zip";
  std::string command = "cd '" + game + "' && zip -q -r '" + zip + "' app native && cat '" + zip + "' >> '" + install +
                        "/lumenforge' && rm '" + zip + "'";
  ASSERT_EQ(system(command.c_str()), 0);

  game_run_options options;
  options.install_dir = install;
  options.working_dir = "/";
  options.env = {"XDG_DATA_HOME=" + data};
  game_run run = run_game(options);
  expect_common_answers(run);
  // Each load from the archive is a copy of its own, both in one second.
  EXPECT_EQ(reported_line(run.out, "greet again"), "\"hello game from registration 1\"");
  std::string found = "find '" + install + "' '" + data + "' -name '*.so' -o -name 'lumenforge-sharedobjs' | grep -q .";
  EXPECT_NE(system(found.c_str()), 0) << "a copy of the library was written to disk";
  remove_tree(game);
  remove_tree(data);
  remove_tree(install);
}

// A game developer's extension, compiled outside the build with the
// installation folder's include/ alone (copied elsewhere first: the folder
// is relocatable), loads and answers through the interpreter's own layouts.
TEST(NativeExtensions, BuiltWithTheInstalledHeadersAlone) {
  std::string headers = make_temp_dir("lumen-headers-");
  std::string game = make_game(std::string(REPORT_RB) + R"RB(
def tick args
  return unless Kernel.tick_count == 1
  report("load") { $velk.ffi_misc.velk_dlopen("shipped") }
  report("measure") { FFI::ShippedHeaders.measure([1, 2, 39, :x], "hello", 2.5) }
  report("refuse") { FFI::ShippedHeaders.refuse }
  $velk.request_quit
end
)RB");
  std::string copy = "cp -a '" DIST_DIR "/include' '" + headers + "/'";
  ASSERT_EQ(system(copy.c_str()), 0);
  std::string compile = "mkdir -p '" + game + "/native/linux-amd64' && cd '" + headers +
                        "' && cc -shared -fPIC -I include '" FIXTURES_DIR "/native_extension/shipped_headers.c' -o '" +
                        game + "/native/linux-amd64/shipped.so'";
  ASSERT_EQ(system(compile.c_str()), 0) << compile;

  // Every configuration define of the interpreter reaches the extension
  // without a flag, whatever the list holds.
  std::string defines = MRUBY_DEFINES;
  std::string check = "#include <mruby.h>\n";
  for (size_t start = 0; start < defines.size();) {
    size_t end = defines.find('|', start);
    if (end == std::string::npos) end = defines.size();
    std::string define = defines.substr(start, end - start);
    start = end + 1;
    std::string name = define.substr(0, define.find('='));
    check += "#ifndef " + name + "\n#error " + name + " is not defined\n#endif\n";
    std::string value = define.find('=') == std::string::npos ? "" : " " + define.substr(define.find('=') + 1);
    EXPECT_TRUE(contains(read_text_file(headers + "/include/lumenforge_mruby_config.h"), "#define " + name + value + "\n"))
        << define;
  }
  write_text_file(headers + "/check.c", check);
  std::string syntax = "cd '" + headers + "' && cc -fsyntax-only -I include check.c";
  EXPECT_EQ(system(syntax.c_str()), 0) << check;

  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  remove_tree(game);
  remove_tree(headers);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_EQ(reported_line(run.out, "load"), "nil") << run.out << run.err;
  EXPECT_EQ(reported_line(run.out, "measure"), "\"4 items, sum 42, text hello (5 bytes), half 1.25\"") << run.out;
  EXPECT_EQ(reported_line(run.out, "refuse"), "raised ArgumentError \"no picture, as expected\"") << run.out;
}
