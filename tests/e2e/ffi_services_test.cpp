// The FFI services as a game reaches them in the real executable: files in
// the game and base directories, refused paths, images, eval and parse.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>

#include "e2e/game_runner.h"

namespace {

// The game runs its checks once, at tick 1, then asks to quit. Each report prints, under its
// label, what its block returned or what it raised, and the test reads that back by label. The
// first group of checks goes through ffi_file and ffi_mrb; the second goes through the runtime's
// own wrappers.
const char *const SERVICES_GAME = R"RB(
def tick args
  return unless Kernel.tick_count == 1
  f = $velk.ffi_file
  report("write") { f.write("saves/slot1.txt", "slot one") }
  report("read back") { f.read("saves/slot1.txt") }
  report("append") { [f.append("saves/slot1.txt", "+"), f.read("saves/slot1.txt")] }
  report("write_root") { f.write_root("logs/ffi_root.txt", "root text") }
  report("read root file") { f.read("logs/ffi_root.txt") }
  report("escape") { [f.write("../escape.txt", "x"), f.read("../escape.txt"), f.path_exists("..")] }
  report("dirs") { [f.get_game_dir == $game_dir, f.get_base_dir == $base_dir] }
  report("image") { f.load_image("sprites/two.png") }
  report("parse") { $velk.ffi_mrb.parse("def x") }
  report("eval") { $velk.ffi_mrb.eval("raise 'x'") }
  report("after eval") { $velk.ffi_mrb.eval("$evaluated = 1"); $evaluated }

  report("runtime write_file") { $velk.write_file("notes/a.txt", "A"); $velk.read_file("notes/a.txt") }
  report("runtime append_file") { $velk.append_file("notes/a.txt", "B"); $velk.read_file("notes/a.txt") }
  report("runtime write_file_root") { $velk.write_file_root("logs/r.txt", "R"); $velk.append_file_root("logs/r.txt", "S"); $velk.read_file("logs/r.txt") }
  report("runtime read_file of a missing file") { $velk.read_file("missing.txt") }
  report("runtime read_file error") { $velk.read_file(5) }
  report("runtime write_file error") { $velk.write_file("notes/b.txt", nil) }
  report("runtime dirs") { [$velk.get_game_dir == $game_dir, $velk.get_base_dir == $base_dir] }
  report("runtime load_image") { $velk.load_image("sprites/two.png")[1..2] }
  report("game_directory") { [$velk.game_directory("app/main.rb") == File.join($game_dir, "app/main.rb"), $velk.game_directory("/app/main.rb") == $velk.game_directory("app/main.rb")] }
  report("exec") { $velk.exec("echo from the shell") }
  report("system") { $velk.system("echo printed by system") }
  report("set_window_title") { $velk.set_window_title("New title") }
  $velk.request_quit
end
)RB";

TEST(FfiServices, GameReadsAndWritesThroughTheBindings) {
  std::string install = make_install_copy();
  // The game folder's path is known only once make_game has made it, so $game_dir and $base_dir
  // start as the placeholders GAME and BASE, and the next lines put the real paths into main.rb.
  std::string game = make_game(std::string("$game_dir = ") + "'GAME'\n$base_dir = 'BASE'\n" + REPORT_RB + SERVICES_GAME);
  // The directories the host was given, as the game should see them.
  std::string main_rb = read_text_file(game + "/app/main.rb");
  // find takes the first occurrence, which is the assignment written at the top of main.rb. The
  // base directory gains a trailing slash, so get_base_dir must report the install path ending in
  // "/".
  main_rb.replace(main_rb.find("GAME"), 4, game);
  main_rb.replace(main_rb.find("BASE"), 4, install + "/");
  write_text_file(game + "/app/main.rb", main_rb);

  // Two RGBA pixels in a 2 by 1 image: opaque red, then blue at alpha 128. The "image" report
  // expects each pixel packed with alpha in the top byte, then blue, green and red. Opaque red is
  // 0xFF0000FF (4278190335) and the half-alpha blue is 0x80FF0000 (2164195328).
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
  unsigned char *png = nullptr;
  size_t length = 0;
  // lodepng allocates the encoded buffer, and it is released with free once its bytes are written
  // out.
  ASSERT_EQ(lodepng_encode32(&png, &length, pixels, 2, 1), 0u);
  // Building the string with an explicit length keeps any zero bytes in the PNG data.
  write_text_file(game + "/sprites/two.png", std::string(reinterpret_cast<char *>(png), length));
  free(png);

  game_run_options options;
  options.install_dir = install;
  options.args = {game};
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;

  EXPECT_EQ(reported_line(run.out, "write"), "true") << run.out;
  EXPECT_EQ(reported_line(run.out, "read back"), "\"slot one\"");
  EXPECT_EQ(reported_line(run.out, "append"), "[true, \"slot one+\"]");
  // append adds "+" after what write left, so the file on disk is "slot one+".
  EXPECT_EQ(read_text_file(game + "/saves/slot1.txt"), "slot one+");
  EXPECT_EQ(reported_line(run.out, "write_root"), "true");
  EXPECT_EQ(reported_line(run.out, "read root file"), "\"root text\"");
  // write_root writes under the install directory given as the base, not under the game folder, as
  // the next check confirms.
  EXPECT_EQ(read_text_file(install + "/logs/ffi_root.txt"), "root text");
  EXPECT_FALSE(file_exists_at(game + "/logs/ffi_root.txt"));
  // Going above the game folder is refused without raising: the write gives false, the read gives
  // nil and path_exists gives false.
  EXPECT_EQ(reported_line(run.out, "escape"), "[false, nil, false]");
  EXPECT_EQ(reported_line(run.out, "dirs"), "[true, true]");
  EXPECT_EQ(reported_line(run.out, "image"), "[[4278190335, 2164195328], 2, 1]");
  // A syntax error from parse comes back as a string message rather than being raised.
  EXPECT_EQ(reported_line(run.out, "parse"), "\"line 1:5: syntax error, unexpected end of file\\n\"");
  EXPECT_EQ(reported_line(run.out, "eval"), "raised RuntimeError \"x\"");
  // An eval that raised does not stop the next one: a later eval sets a global the game can read.
  EXPECT_EQ(reported_line(run.out, "after eval"), "1");

  EXPECT_EQ(reported_line(run.out, "runtime write_file"), "\"A\"");
  EXPECT_EQ(reported_line(run.out, "runtime append_file"), "\"AB\"");
  EXPECT_EQ(reported_line(run.out, "runtime write_file_root"), "\"RS\"");
  EXPECT_EQ(read_text_file(install + "/logs/r.txt"), "RS");
  EXPECT_EQ(reported_line(run.out, "runtime read_file of a missing file"), "nil");
  // The binding's TypeError keeps its class and gains the wrapper's message.
  EXPECT_EQ(reported_line(run.out, "runtime read_file error").rfind(
                "raised TypeError \"* ERROR:\\n~$velk.read_file~ for 5 failed.\\nInteger ", 0),
            0u)
      << run.out;
  EXPECT_EQ(reported_line(run.out, "runtime write_file error").rfind(
                "raised TypeError \"* ERROR:\\n~$velk.write_file~ for notes/b.txt failed.\\nnil ", 0),
            0u)
      << run.out;
  EXPECT_EQ(reported_line(run.out, "runtime dirs"), "[true, true]");
  EXPECT_EQ(reported_line(run.out, "runtime load_image"), "[2, 1]");
  EXPECT_EQ(reported_line(run.out, "game_directory"), "[true, true]");
  EXPECT_EQ(reported_line(run.out, "exec"), "\"from the shell\\n\"");
  // system prints straight to standard output, so its text appears on its own line rather than as
  // a report value.
  EXPECT_NE(run.out.find("\nprinted by system\n"), std::string::npos) << run.out;
  EXPECT_EQ(reported_line(run.out, "set_window_title"), "nil");
  remove_tree(game);
  remove_tree(install);
}

}  // namespace
