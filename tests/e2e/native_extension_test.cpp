// Native extensions as a game loads them: from a real folder (in place) and
// from the archive appended to the executable (through an in-memory file,
// nothing written to disk), twice in one tick, and the silent nil for a
// missing library or one without the entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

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

// The interpreter's configuration defines, "NAME" or "NAME=value" each.
std::vector<std::string> interpreter_defines() {
  std::vector<std::string> list;
  std::string defines = MRUBY_DEFINES;
  for (size_t start = 0; start < defines.size();) {
    size_t end = defines.find('|', start);
    if (end == std::string::npos) end = defines.size();
    list.push_back(defines.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

std::string define_name(const std::string &define) { return define.substr(0, define.find('=')); }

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

// The executable shows extensions the interpreter's API and its entry
// points only: an extension's own global function or variable that shares a
// name with one of the host's (here a lookup, a hash table routine, a flag)
// binds to the extension's definition, not the host's.
TEST(NativeExtensions, AnExtensionsOwnGlobalsAreItsOwn) {
  std::string game = make_game(std::string(REPORT_RB) + R"RB(
def tick args
  return unless Kernel.tick_count == 1
  report("load") { $velk.ffi_misc.velk_dlopen("own_names") }
  report("check") { FFI::OwnNames.check }
  $velk.request_quit
end
)RB");
  std::string command = "mkdir -p '" + game + "/native/linux-amd64' && cp '" NATIVE_EXTENSION_DIR "/own_names.so' '" +
                        game + "/native/linux-amd64/'";
  ASSERT_EQ(system(command.c_str()), 0);
  game_run_options options;
  options.args = {game};
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_EQ(reported_line(run.out, "load"), "nil") << run.out << run.err;
  EXPECT_EQ(reported_line(run.out, "check"), "\"own\"") << run.out << run.err;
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
  std::string check = "#include <mruby.h>\n";
  for (const std::string &define : interpreter_defines()) {
    std::string name = define_name(define);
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

namespace {

struct compile_result {
  int status;
  std::string errors;
};

// The shipped-headers extension checked by the compiler alone, with `flags`.
compile_result compile_extension_with(const std::string &flags, const std::string &scratch) {
  std::string errors = scratch + "/errors.txt";
  std::string command = "cc -fsyntax-only " + flags + " -I '" DIST_DIR "/include' '" FIXTURES_DIR
                        "/native_extension/shipped_headers.c' 2>'" + errors + "'";
  int status = system(command.c_str());
  return {status, read_text_file(errors)};
}

}  // namespace

// An extension compiled with a define that changes a value's layout, a
// struct's fields or an array's size from the interpreter's own build
// would load and then read the interpreter's values wrongly (NaN boxing
// crashed at its second call, 32-bit Integers summed [1, 2, 3] to garbage):
// the installed headers stop its compile and name the define.
TEST(NativeExtensions, LayoutDefinesThatDifferFromTheInterpretersDoNotCompile) {
  std::string scratch = make_temp_dir("lumen-layout-");
  std::vector<std::string> built_with = interpreter_defines();
  auto in_build = [&](const std::string &name) {
    return std::any_of(built_with.begin(), built_with.end(),
                       [&](const std::string &define) { return define_name(define) == name; });
  };
  struct refused {
    const char *flag;
    const char *named;
  } refused_cases[] = {
      {"-DMRB_NAN_BOXING", "MRB_NAN_BOXING"},
      {"-DMRB_WORD_BOXING", "MRB_WORD_BOXING"},
      {"-DMRB_NO_BOXING", "MRB_NO_BOXING"},
      {"-DMRB_WORDBOX_NO_FLOAT_TRUNCATE", "MRB_WORDBOX_NO_FLOAT_TRUNCATE"},
      {"-DMRB_USE_FLOAT32", "MRB_USE_FLOAT32"},
      {"-DMRB_USE_FLOAT", "MRB_USE_FLOAT"},
      {"-DMRB_NO_FLOAT", "MRB_NO_FLOAT"},
      {"-DMRB_INT32", "MRB_INT32"},
      {"-DMRB_32BIT", "MRB_32BIT"},
      {"-DMRB_ENDIAN_BIG", "MRB_ENDIAN_BIG"},
      {"-DMRB_USE_METHOD_T_STRUCT", "MRB_USE_METHOD_T_STRUCT"},
      {"-DMRB_NO_METHOD_CACHE", "MRB_NO_METHOD_CACHE"},
      {"-DMRB_METHOD_CACHE_SIZE=1024", "MRB_METHOD_CACHE_SIZE"},
      {"-DMRB_MAIN_PROFILE", "MRB_MAIN_PROFILE"},
      {"-DMRB_GC_FIXED_ARENA", "MRB_GC_FIXED_ARENA"},
      {"-DMRB_FIXED_STATE_ATEXIT_STACK", "MRB_FIXED_STATE_ATEXIT_STACK"},
      {"-DMRB_USE_DEBUG_HOOK", "MRB_USE_DEBUG_HOOK"},
      {"-DMRB_USE_ALL_SYMBOLS", "MRB_USE_ALL_SYMBOLS"},
      {"-DMRB_BYTECODE_DECODE_OPTION", "MRB_BYTECODE_DECODE_OPTION"},
      {"-DMRB_ARY_NO_EMBED", "MRB_ARY_NO_EMBED"},
      {"-DMRB_RANGE_EMBED", "MRB_RANGE_EMBED"},
      {"-DMRB_USE_CXX_EXCEPTION", "MRB_USE_CXX_EXCEPTION"},
  };
  for (const refused &c : refused_cases) {
    // A define the build itself uses is the build's own layout.
    if (in_build(c.named)) continue;
    compile_result result = compile_extension_with(c.flag, scratch);
    EXPECT_NE(result.status, 0) << c.flag << " compiled";
    std::string message = std::string("#error \"") + c.named + " ";
    EXPECT_TRUE(contains(result.errors, message)) << c.flag << "\n" << result.errors;
    EXPECT_TRUE(contains(result.errors, "this build uses ")) << c.flag << "\n" << result.errors;
  }

  // What leaves the layout as the build has it still compiles: the build's
  // own defines (given again, or taken away: the shipped configuration sets
  // them anyway), what mrbconf.h derives the same way, and defines that only
  // change limits, spellings or checks.
  std::vector<std::string> accepted = {"",
                                       "-DMRB_64BIT",
                                       "-DMRB_INT64",
                                       "-DMRB_UTF8_STRING",
                                       "-DMRB_DEBUG",
                                       "-DMRB_NO_PRESYM",
                                       "-DMRB_ARY_LENGTH_MAX=5",
                                       "-DMRB_STR_LENGTH_MAX=100",
                                       "-DMRB_HEAP_PAGE_SIZE=64"};
  for (const std::string &define : built_with) {
    accepted.push_back("-D" + define);
    accepted.push_back("-U" + define_name(define));
  }
  for (const std::string &flags : accepted) {
    compile_result result = compile_extension_with(flags, scratch);
    EXPECT_EQ(result.status, 0) << flags << "\n" << result.errors;
  }
  remove_tree(scratch);
}

namespace {

// The line of `text` that begins (after its indentation) with `start`,
// without the indentation; empty when there is none.
std::string line_starting(const std::string &text, const std::string &start) {
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, start.size(), start) == 0) return line.substr(first);
    from = end + 1;
  }
  return "";
}

}  // namespace

// The example the installation folder ships, built and run as its
// README.txt says, in a copy of the folder: its one compile command works
// with nothing but what was shipped, and the game loads the library.
TEST(NativeExtensions, TheShippedExampleBuildsAndRunsAsItsReadmeSays) {
  std::string install = make_temp_dir("lumen-example-");
  {
    std::lock_guard<std::mutex> hold(fork_lock());
    std::string copy = "cp -a '" DIST_DIR "/.' '" + install + "/'";
    ASSERT_EQ(system(copy.c_str()), 0);
  }
  std::string example = install + "/native-extension-example";
  std::string readme = read_text_file(example + "/README.txt");
  std::string compile = line_starting(readme, "mkdir -p native/linux-amd64 && cc ");
  ASSERT_FALSE(compile.empty()) << readme;
  EXPECT_EQ(line_starting(readme, "../lumenforge"), "../lumenforge .") << readme;
  // The source names the same command at its top, and so does the README,
  // whose lookup lines are the source's own.
  std::string source = read_text_file(example + "/hello_native.c");
  EXPECT_TRUE(contains(source, " *   " + compile + "\n")) << compile;
  std::string project_readme = read_text_file(SOURCE_DIR "/README.md");
  EXPECT_TRUE(contains(project_readme, "\n    " + compile + "\n")) << compile;
  int lookups = 0;
  for (size_t at = project_readme.find(")lookup(\""); at != std::string::npos;
       at = project_readme.find(")lookup(\"", at + 1)) {
    size_t start = project_readme.rfind('\n', at) + 1;
    std::string line = project_readme.substr(start, project_readme.find('\n', at) - start);
    EXPECT_TRUE(contains(source, "\n  " + line.substr(line.find_first_not_of(' ')) + "\n")) << line;
    lookups++;
  }
  EXPECT_GE(lookups, 2);
  {
    std::lock_guard<std::mutex> hold(fork_lock());
    std::string build = "cd '" + example + "' && " + compile;
    ASSERT_EQ(system(build.c_str()), 0) << build;
  }

  game_run_options options;
  options.install_dir = install;
  options.working_dir = example;
  options.args = {"."};
  options.sigterm_when_output_has = "hello hello hello \n";
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_TRUE(contains(run.out, "\nhello hello hello \n")) << run.out << run.err;

  // The same library answers the error paths through the looked-up raise.
  std::string game = make_game(std::string(REPORT_RB) + R"RB(
def tick args
  return unless Kernel.tick_count == 1
  report("load") { $velk.ffi_misc.velk_dlopen("hello_native") }
  report("none") { FFI::HelloNative.repeat("ab", 0) }
  report("negative") { FFI::HelloNative.repeat("ab", -1) }
  report("too long") { FFI::HelloNative.repeat("ab", 128) }
  report("longest") { FFI::HelloNative.repeat("a", 255).length }
  $velk.request_quit
end
)RB");
  {
    std::lock_guard<std::mutex> hold(fork_lock());
    std::string place = "mkdir -p '" + game + "/native' && cp -a '" + example + "/native/linux-amd64' '" + game + "/native/'";
    ASSERT_EQ(system(place.c_str()), 0);
  }
  game_run_options checks;
  checks.install_dir = install;
  checks.args = {game};
  game_run answers = run_game(checks);
  remove_tree(game);
  remove_tree(install);
  EXPECT_EQ(answers.exit_code, 0) << answers.err << answers.out;
  EXPECT_EQ(reported_line(answers.out, "load"), "nil") << answers.out << answers.err;
  EXPECT_EQ(reported_line(answers.out, "none"), "\"\"");
  EXPECT_EQ(reported_line(answers.out, "negative"), "raised ArgumentError \"count below 0\"");
  EXPECT_EQ(reported_line(answers.out, "too long"), "raised ArgumentError \"answer longer than 255 bytes\"");
  EXPECT_EQ(reported_line(answers.out, "longest"), "255");
}
