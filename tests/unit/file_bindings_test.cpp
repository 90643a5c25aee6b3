// FFI::File against a bare interpreter and a real PhysicsFS search path:
// reads, writes in the game and base directories, refused paths and images.
#include <gtest/gtest.h>

#include "fs_test_support.h"
#include <lodepng.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/host_state.h"
#include "host/ffi_module.h"

namespace fs = std::filesystem;

namespace {



// Laid out as outside production: the base (installation) directory is the
// write directory at start, the game directory is mounted in front of it.
class FileBindingsTest : public ::testing::Test {
 protected:
  // The base directory is mounted before the game directory, and both mounts use PHYSFS_mount's
  // prepend mode (append flag 0). The later mount therefore goes to the front, so lookups try the
  // game directory first. The write directory starts at base, so any write the tests expect in the
  // game directory has to be switched there by the binding.
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so each run gets a fresh root that is later
    // removed whole.
    char pattern[] = "/tmp/lumenforge_ffi_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    game = (root / "game").string();
    base = (root / "base").string();
    fs::create_directories(game);
    fs::create_directories(base);
    // "outside" sits beside both mounted directories and is the target for every path that tries
    // to escape them.
    fs::create_directories(root / "outside");
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    ASSERT_NE(PHYSFS_mount(base.c_str(), nullptr, 0), 0);
    ASSERT_NE(PHYSFS_mount(game.c_str(), nullptr, 0), 0);
    ASSERT_NE(PHYSFS_setWriteDir(base.c_str()), 0);

    mrb = mrb_open();
    state = host_state{};
    state.mrb = mrb;
    // The host_state keeps raw pointers into the fixture's own strings, so game and base must
    // outlive every ruby() call.
    state.game_dir = const_cast<char *>(game.c_str());
    state.base_dir = const_cast<char *>(base.c_str());
    bind_ffi_module(&state);
    // A global keeps one FFI::File instance shared by every later ruby() call in the test.
    ruby("$f = FFI::File.new");
  }
  void TearDown() override {
    // The interpreter is closed before PhysicsFS is shut down, and only then is the temporary tree
    // deleted.
    mrb_close(mrb);
    PHYSFS_deinit();
    fs::remove_all(root);
  }

  // The inspect text of the result, or the class of what it raised.
  std::string ruby(const std::string &source) {
    mrb_value result = mrb_load_nstring(mrb, source.data(), source.size());
    // A raised exception is left in mrb->exc. It is cleared here so the next evaluation does not
    // start with a stale error, and its class name becomes the result.
    if (mrb->exc) {
      std::string name = mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
      mrb->exc = nullptr;
      return name;
    }
    // mrb_inspect returns Ruby's inspect form, so the expected texts show strings quoted and
    // escaped, nil as "nil" and arrays in brackets.
    mrb_value text = mrb_inspect(mrb, result);
    return std::string(RSTRING_PTR(text), RSTRING_LEN(text));
  }

  fs::path root;
  std::string game, base;
  mrb_state *mrb = nullptr;
  host_state state{};
};

TEST_F(FileBindingsTest, WriteCreatesFoldersInTheGameDirectoryAndReadsBack) {
  EXPECT_EQ(ruby("$f.write('saves/slot1.txt', 'level 3')"), "true");
  EXPECT_TRUE(fs::is_directory(fs::path(game) / "saves"));
  EXPECT_EQ(slurp(fs::path(game) / "saves/slot1.txt"), "level 3");
  // The write landed only in the game directory, even though base is the write directory at start.
  EXPECT_FALSE(fs::exists(fs::path(base) / "saves"));
  EXPECT_EQ(ruby("$f.read('saves/slot1.txt')"), "\"level 3\"");
  EXPECT_EQ(ruby("$f.write('saves/slot1.txt', 'level 4')"), "true");
  EXPECT_EQ(ruby("$f.append('saves/slot1.txt', \"\\nmore\")"), "true");
  EXPECT_EQ(ruby("$f.read('saves/slot1.txt')"), "\"level 4\\nmore\"");
  // Append creates a missing file and its folders the same way write does.
  EXPECT_EQ(ruby("$f.append('logs/new.txt', 'first')"), "true");
  EXPECT_EQ(slurp(fs::path(game) / "logs/new.txt"), "first");
}

TEST_F(FileBindingsTest, RootWritesGoToTheBaseDirectory) {
  EXPECT_EQ(ruby("$f.write_root('logs/puts.txt', 'a')"), "true");
  EXPECT_EQ(ruby("$f.append_root('logs/puts.txt', 'b')"), "true");
  EXPECT_EQ(slurp(fs::path(base) / "logs/puts.txt"), "ab");
  // Root writes do not touch the game directory.
  EXPECT_FALSE(fs::exists(fs::path(game) / "logs"));
  EXPECT_EQ(ruby("$f.read('logs/puts.txt')"), "\"ab\"");
  // The game directory comes first in the search path.
  spit(fs::path(game) / "logs/puts.txt", "game's own");
  // The game's copy shadows the base copy because the game directory is mounted in front.
  EXPECT_EQ(ruby("$f.read('logs/puts.txt')"), "\"game's own\"");
}

TEST_F(FileBindingsTest, ReadGivesExactBytesEmptyTextOrNil) {
  spit(fs::path(game) / "empty.txt", "");
  // The length argument keeps the embedded NUL, so the file holds exactly four bytes.
  spit(fs::path(game) / "binary.bin", std::string("a\0b\xff", 4));
  EXPECT_EQ(ruby("$f.read('empty.txt')"), "\"\"");
  EXPECT_EQ(ruby("$f.read('missing.txt')"), "nil");
  // Listing the bytes shows that the NUL and the 255 survive the read unchanged.
  EXPECT_EQ(ruby("$f.read('binary.bin').bytes"), "[97, 0, 98, 255]");
  EXPECT_EQ(ruby("$f.write('copy.bin', $f.read('binary.bin'))"), "true");
  EXPECT_EQ(slurp(fs::path(game) / "copy.bin"), std::string("a\0b\xff", 4));
  EXPECT_EQ(ruby("$f.write('empty_too.txt', '')"), "true");
  EXPECT_EQ(ruby("$f.read('empty_too.txt')"), "\"\"");
}

TEST_F(FileBindingsTest, ExistsAndModificationTime) {
  spit(fs::path(game) / "dir/here.txt", "x");
  EXPECT_EQ(ruby("$f.path_exists('dir/here.txt')"), "true");
  EXPECT_EQ(ruby("$f.path_exists('dir')"), "true");
  EXPECT_EQ(ruby("$f.path_exists('nope.txt')"), "false");
  EXPECT_EQ(ruby("$f.mtime('nope.txt')"), "-1");
  EXPECT_EQ(ruby("$f.mtime('dir/here.txt') > 1_000_000_000"), "true");
}

TEST_F(FileBindingsTest, DirectoriesAsStrings) {
  EXPECT_EQ(ruby("$f.get_game_dir"), "\"" + game + "\"");
  EXPECT_EQ(ruby("$f.get_base_dir"), "\"" + base + "\"");
}

// Paths stay PhysicsFS paths: nothing escapes the directories.
TEST_F(FileBindingsTest, PathsOutsideTheDirectoriesAreRefused) {
  spit(root / "outside/secret.txt", "secret");
  // The C++ literal for the fourth path holds two backslashes, which the single-quoted Ruby
  // literal turns into one.
  const char *escapes[] = {"../outside/secret.txt", "saves/../../outside/secret.txt", "./x.txt", "a\\\\b.txt",
                           "c:x.txt"};
  for (const char *path : escapes) {
    // Each path is wrapped in single quotes to form a Ruby string literal.
    std::string p = std::string("'") + path + "'";
    EXPECT_EQ(ruby("$f.read(" + p + ")"), "nil") << path;
    EXPECT_EQ(ruby("$f.path_exists(" + p + ")"), "false") << path;
    EXPECT_EQ(ruby("$f.mtime(" + p + ")"), "-1") << path;
    EXPECT_EQ(ruby("$f.write(" + p + ", 'x')"), "false") << path;
    EXPECT_EQ(ruby("$f.append_root(" + p + ", 'x')"), "false") << path;
    EXPECT_EQ(ruby("$f.load_image(" + p + ")"), "nil") << path;
  }
  EXPECT_EQ(slurp(root / "outside/secret.txt"), "secret");
  // A count of one proves that no refused write created anything beside the secret.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "outside"), fs::directory_iterator()), 1);
}

TEST_F(FileBindingsTest, SymbolicLinksAreRefused) {
  spit(root / "outside/secret.txt", "secret");
  // Both links sit inside the game directory but point outside it, one to a file and one to a
  // folder.
  fs::create_symlink(root / "outside/secret.txt", fs::path(game) / "link.txt");
  fs::create_directory_symlink(root / "outside", fs::path(game) / "linkdir");
  EXPECT_EQ(ruby("$f.read('link.txt')"), "nil");
  EXPECT_EQ(ruby("$f.read('linkdir/secret.txt')"), "nil");
  EXPECT_EQ(ruby("$f.write('link.txt', 'overwritten')"), "false");
  EXPECT_EQ(ruby("$f.write('linkdir/new.txt', 'x')"), "false");
  EXPECT_EQ(slurp(root / "outside/secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(root / "outside/new.txt"));
}

// A write whose directory cannot be selected answers false and lands nowhere.
TEST_F(FileBindingsTest, WriteAnswersFalseWhenTheDirectoryCannotBeSelected) {
  // This directory is never created, so selecting it as the write directory fails.
  std::string missing = (root / "gone").string();
  state.game_dir = const_cast<char *>(missing.c_str());
  EXPECT_EQ(ruby("$f.write('a.txt', 'x')"), "false");
  EXPECT_EQ(ruby("$f.append('a.txt', 'x')"), "false");
  EXPECT_FALSE(fs::exists(root / "gone"));

  // An open write handle makes the switch fail: the write must not go into
  // the directory that stayed selected.
  state.game_dir = const_cast<char *>(game.c_str());
  ASSERT_NE(PHYSFS_setWriteDir(base.c_str()), 0);
  PHYSFS_File *held = PHYSFS_openWrite("held.txt");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ruby("$f.write('b.txt', 'x')"), "false");
  PHYSFS_close(held);
  // The failed write must land in neither the game directory nor the base directory that stayed
  // selected.
  EXPECT_FALSE(fs::exists(fs::path(base) / "b.txt"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "b.txt"));
  // Once the handle is closed, the switch succeeds and the same write goes through.
  EXPECT_EQ(ruby("$f.write('b.txt', 'x')"), "true");

  // With both directories unset, writes answer false and the getters give nil instead of raising.
  state.game_dir = nullptr;
  state.base_dir = nullptr;
  EXPECT_EQ(ruby("$f.write('c.txt', 'x')"), "false");
  EXPECT_EQ(ruby("$f.write_root('c.txt', 'x')"), "false");
  EXPECT_EQ(ruby("[$f.get_game_dir, $f.get_base_dir]"), "[nil, nil]");
}

TEST_F(FileBindingsTest, WrongArgumentTypesRaise) {
  EXPECT_EQ(ruby("$f.write(1, 'x')"), "TypeError");
  EXPECT_EQ(ruby("$f.write('a.txt', nil)"), "TypeError");
  EXPECT_EQ(ruby("$f.read(:a)"), "TypeError");
  // A path with an embedded NUL raises ArgumentError instead of being cut short at the NUL.
  EXPECT_EQ(ruby("$f.read(\"a\\0b\")"), "ArgumentError");
  EXPECT_FALSE(fs::exists(fs::path(game) / "a.txt"));
}

TEST_F(FileBindingsTest, LoadImageGivesPixelWordsRowsFromTheTop) {
  // 2 x 1: opaque red, then half-transparent blue.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
  unsigned char *png = nullptr;
  size_t length = 0;
  // lodepng_encode32 takes 8-bit RGBA pixels, returns 0 on success and allocates the PNG buffer,
  // which is freed with free().
  ASSERT_EQ(lodepng_encode32(&png, &length, pixels, 2, 1), 0u);
  spit(fs::path(game) / "sprites/two.png", std::string(reinterpret_cast<char *>(png), length));
  free(png);
  // Each pixel becomes one word with R in the low byte: 255,0,0,255 gives 0xFF0000FF = 4278190335,
  // and 0,0,255,128 gives 0x80FF0000 = 2164195328.
  EXPECT_EQ(ruby("$f.load_image('sprites/two.png')"), "[[4278190335, 2164195328], 2, 1]");

  // 1 x 2: rows from the top.
  const unsigned char column[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(lodepng_encode32(&png, &length, column, 1, 2), 0u);
  spit(fs::path(game) / "column.png", std::string(reinterpret_cast<char *>(png), length));
  free(png);
  // The top row comes first: bytes 1,2,3,4 give 0x04030201 = 67305985, then bytes 5,6,7,8 give
  // 134678021.
  EXPECT_EQ(ruby("$f.load_image('column.png')"), "[[67305985, 134678021], 1, 2]");

  spit(fs::path(game) / "broken.png", "not an image");
  // Undecodable data answers nil, the same as a missing file.
  EXPECT_EQ(ruby("$f.load_image('broken.png')"), "nil");
  EXPECT_EQ(ruby("$f.load_image('missing.png')"), "nil");
}

}  // namespace
