// Whole-file access through PhysicsFS, the write-directory lock and str_printf.
#include "base/file_utils.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fs_test_support.h"
#include <physfs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {



class FileUtilsTest : public TempFileSystemTest {
 protected:
};

// The names in a folder, sorted, each followed by a line end.
std::string names_in(const fs::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string &name : names) text += name + "\n";
  return text;
}

TEST_F(FileUtilsTest, ReadFileReturnsWholeFilePlusNul) {
  spit(root / "data.bin", std::string("hello\0world", 11));
  uint64_t length = 0;
  char *text = lumen_read_file("data.bin", &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 11u);
  EXPECT_EQ(std::string(text, 11), std::string("hello\0world", 11));
  EXPECT_EQ(text[11], '\0');
  SDL_free(text);
}

TEST_F(FileUtilsTest, ReadFileOfEmptyFileIsNotNull) {
  spit(root / "empty.txt", "");
  uint64_t length = 99;
  char *text = lumen_read_file("empty.txt", &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(length, 0u);
  SDL_free(text);
}

TEST_F(FileUtilsTest, ReadFileOfMissingFileFails) {
  uint64_t length = 99;
  EXPECT_EQ(lumen_read_file("missing.txt", &length), nullptr);
  EXPECT_EQ(length, 0u);
  // A directory is not a file with no bytes.
  fs::create_directories(root / "a_folder");
  EXPECT_EQ(lumen_read_file("a_folder", &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(lumen_read_file("../outside.txt", &length), nullptr);
}

TEST_F(FileUtilsTest, WriteFileCreatesNestedDirectoriesAndTruncates) {
  ASSERT_EQ(lumen_write_file(0, "a/b/c.txt", "first text", 10), 1);
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  EXPECT_EQ(slurp(root / "a/b/c.txt"), "first text");
  ASSERT_EQ(lumen_write_file(0, "a/b/c.txt", "2nd", 3), 1);
  EXPECT_EQ(slurp(root / "a/b/c.txt"), "2nd");
  ASSERT_EQ(lumen_write_file(0, "a/b/c.txt", "", 0), 1);
  EXPECT_TRUE(fs::exists(root / "a/b/c.txt"));
  EXPECT_EQ(fs::file_size(root / "a/b/c.txt"), 0u);

  ASSERT_EQ(lumen_write_file(0, "top.txt", "x", 1), 1);
  EXPECT_EQ(slurp(root / "top.txt"), "x");
  EXPECT_EQ(lumen_write_file(0, "../escape.txt", "x", 1), 0);
}

TEST_F(FileUtilsTest, AppendCreatesThenAppends) {
  ASSERT_EQ(lumen_write_file(1, "logs/puts.txt", "one\n", 4), 1);
  ASSERT_EQ(lumen_write_file(1, "logs/puts.txt", "two\n", 4), 1);
  EXPECT_EQ(slurp(root / "logs/puts.txt"), "one\ntwo\n");
}

// Sets the process umask for one test and puts the old one back.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
  ~UmaskScope() { umask(old_); }

 private:
  mode_t old_;
};

mode_t mode_of(const fs::path &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Files and folders the game or the runtime creates are as shared as the
// user's umask says, through every writer: replace, append and plain write.
TEST_F(FileUtilsTest, NewFilesAndFoldersFollowTheUmask) {
  const mode_t masks[] = {022, 027, 002, 077};
  for (mode_t mask : masks) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
    fs::path folder = root / ("umask" + std::to_string(mask));
    fs::create_directories(folder);
    UmaskScope scope(mask);
    ASSERT_EQ(write_file_in(folder.c_str(), "data/score.txt", "10", 2), 1);
    ASSERT_EQ(append_file_in(folder.c_str(), "logs/log.txt", "line\n", 5), 1);
    ASSERT_EQ(write_file_in(folder.c_str(), "app/mailbox-processed/mailbox-7.rb", "1", 1), 1);
    ASSERT_EQ(lumen_write_file(0, "plain/a/b/new.txt", "x", 1), 1);
    ASSERT_EQ(lumen_write_file(1, "plain/appended.txt", "x", 1), 1);
    for (const char *file : {"data/score.txt", "logs/log.txt", "app/mailbox-processed/mailbox-7.rb",
                             "plain/a/b/new.txt", "plain/appended.txt"}) {
      EXPECT_EQ(mode_of(folder / file), 0666 & ~mask) << file;
    }
    for (const char *dir : {"data", "logs", "app", "app/mailbox-processed", "plain", "plain/a", "plain/a/b"}) {
      EXPECT_EQ(mode_of(folder / dir), 0777 & ~mask) << dir;
    }
    fs::remove_all(folder / "plain");
  }
}

// Replacing a file whole keeps the mode its owner gave it, whatever the umask;
// appending leaves the mode alone too.
TEST_F(FileUtilsTest, ReplacedFileKeepsItsMode) {
  const mode_t modes[] = {0640, 0600, 0604, 0664};
  for (mode_t mode : modes) {
    SCOPED_TRACE(testing::Message() << "mode 0" << std::oct << mode);
    spit(root / "app/main.rb", "def tick args; end\n");
    ASSERT_EQ(chmod((root / "app/main.rb").c_str(), mode), 0);
    ASSERT_EQ(chmod((root / "app").c_str(), 0750), 0);
    UmaskScope scope(022);
    ASSERT_EQ(write_file_in(root.c_str(), "app/main.rb", "# edited\n", 9), 1);
    EXPECT_EQ(slurp(root / "app/main.rb"), "# edited\n");
    EXPECT_EQ(mode_of(root / "app/main.rb"), mode);
    EXPECT_EQ(mode_of(root / "app"), 0750u);
    ASSERT_EQ(append_file_in(root.c_str(), "app/main.rb", "#\n", 2), 1);
    EXPECT_EQ(mode_of(root / "app/main.rb"), mode);
  }
}

TEST_F(FileUtilsTest, WriteFileInSwitchesDirectory) {
  fs::create_directories(root / "other");
  std::string other = (root / "other").string();
  ASSERT_EQ(write_file_in(other.c_str(), "x/in.txt", "abc", 3), 1);
  ASSERT_EQ(append_file_in(other.c_str(), "x/in.txt", "def", 3), 1);
  EXPECT_EQ(slurp(root / "other/x/in.txt"), "abcdef");
  EXPECT_STREQ(PHYSFS_getWriteDir(), other.c_str());
}

TEST_F(FileUtilsTest, WriteFileInRefusesMissingDirectory) {
  std::string missing = (root / "no_such_dir").string();
  EXPECT_EQ(write_file_in(missing.c_str(), "f.txt", "abc", 3), 0);
  EXPECT_EQ(append_file_in(missing.c_str(), "f.txt", "abc", 3), 0);
  EXPECT_FALSE(fs::exists(root / "no_such_dir"));
  EXPECT_FALSE(fs::exists(root / "f.txt"));
}

// While a write handle is open the switch fails and the old write directory
// stays selected: the write must not land there.
TEST_F(FileUtilsTest, WriteFileInRefusesWhenSwitchFails) {
  fs::create_directories(root / "other");
  std::string other = (root / "other").string();
  PHYSFS_File *open_handle = PHYSFS_openWrite("held.txt");
  ASSERT_NE(open_handle, nullptr);
  EXPECT_EQ(write_file_in(other.c_str(), "f.txt", "abc", 3), 0);
  EXPECT_EQ(append_file_in(other.c_str(), "f.txt", "abc", 3), 0);
  PHYSFS_close(open_handle);
  EXPECT_FALSE(fs::exists(root / "f.txt"));
  EXPECT_FALSE(fs::exists(root / "other/f.txt"));
}

TEST_F(FileUtilsTest, SelectUnderLockAllowsSeveralWrites) {
  fs::create_directories(root / "other");
  std::string other = (root / "other").string();
  write_dir_lock();
  EXPECT_EQ(write_dir_select((root / "missing").string().c_str()), 0);
  EXPECT_EQ(write_dir_select(nullptr), 0);
  ASSERT_EQ(write_dir_select(other.c_str()), 1);
  EXPECT_EQ(lumen_write_file(0, "one.txt", "1", 1), 1);
  EXPECT_EQ(lumen_write_file(0, "two.txt", "2", 1), 1);
  write_dir_unlock();
  EXPECT_EQ(slurp(root / "other/one.txt"), "1");
  EXPECT_EQ(slurp(root / "other/two.txt"), "2");
}

// Two threads append to files in two directories: every line must land in its
// own thread's directory and none may be refused.
TEST_F(FileUtilsTest, ConcurrentWritersNeverInterleaveSwitchAndWrite) {
  constexpr int ROUNDS = 150;
  fs::create_directories(root / "left");
  fs::create_directories(root / "right");
  int refused[2] = {0, 0};
  auto writer = [&](int side) {
    std::string dir = (root / (side ? "right" : "left")).string();
    std::string line = side ? "R\n" : "L\n";
    for (int i = 0; i < ROUNDS; i++) {
      if (!append_file_in(dir.c_str(), "log.txt", line.data(), line.size())) refused[side]++;
      if (!write_file_in(dir.c_str(), "last.txt", line.data(), line.size())) refused[side]++;
    }
  };
  std::thread left(writer, 0);
  std::thread right(writer, 1);
  left.join();
  right.join();
  EXPECT_EQ(refused[0], 0);
  EXPECT_EQ(refused[1], 0);
  std::string expected_left, expected_right;
  for (int i = 0; i < ROUNDS; i++) expected_left += "L\n", expected_right += "R\n";
  EXPECT_EQ(slurp(root / "left/log.txt"), expected_left);
  EXPECT_EQ(slurp(root / "right/log.txt"), expected_right);
  EXPECT_EQ(slurp(root / "left/last.txt"), "L\n");
  EXPECT_EQ(slurp(root / "right/last.txt"), "R\n");
}

TEST_F(FileUtilsTest, ExistsAndModifiedTime) {
  spit(root / "here.txt", "x");
  EXPECT_EQ(file_exists("here.txt"), 1);
  EXPECT_EQ(file_exists("gone.txt"), 0);
  EXPECT_EQ(file_modified_time("gone.txt"), -1);
  // Five hours before a moment between the two readings of the clock (whole
  // seconds, hence the second's slack on either side).
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  fs::last_write_time(root / "here.txt", fs::file_time_type::clock::now() - std::chrono::hours(5));
  int64_t then = file_modified_time("here.txt");
  int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(then, before - 5 * 3600 - 1);
  EXPECT_LE(then, after - 5 * 3600 + 1);
}

TEST(StrPrintfTest, FormatsIntoANewText) {
  char *path = lumen_str_printf("%s/mygame", "/opt/lumenforge/");
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "/opt/lumenforge//mygame");
  SDL_free(path);

  std::string long_text(5000, 'z');
  char *text = lumen_str_printf("%d:%s:%.2f", -12, long_text.c_str(), 0.5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "-12:" + long_text + ":0.50");
  SDL_free(text);

  char *empty = lumen_str_printf("%s", "");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  SDL_free(empty);
}

}  // namespace

namespace {

// A child process that replaces "save.txt" again and again with one of two
// large texts until it is killed; the file is then always one of them whole.
TEST_F(FileUtilsTest, ReplacedFileIsWholeWhenTheWriterIsKilledMidWrite) {
  const std::string first(4 << 20, 'a');
  const std::string second(3 << 20, 'b');
  ASSERT_EQ(write_file_in(root.c_str(), "save.txt", first.data(), first.size()), 1);
  for (int round = 0; round < 3; round++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; i++) {
        const std::string &text = i % 2 ? first : second;
        write_file_in(root.c_str(), "save.txt", text.data(), text.size());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string saved = slurp(root / "save.txt");
    EXPECT_TRUE(saved == first || saved == second) << "round " << round << ": " << saved.size() << " bytes";
  }
}

// A full disk, played by a file-size limit: the failed save leaves the old
// file as it was and no partial file behind.
TEST_F(FileUtilsTest, FailedReplaceLeavesTheOldFileUntouched) {
  ASSERT_EQ(write_file_in(root.c_str(), "game_state.txt", "{:good=>1}", 10), 1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string big(1 << 20, 'x');
    _exit(write_file_in(root.c_str(), "game_state.txt", big.data(), big.size()) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(slurp(root / "game_state.txt"), "{:good=>1}");
  EXPECT_FALSE(fs::exists(root / "game_state.txt.partial"));
  EXPECT_EQ(names_in(root), "game_state.txt\n");
}

// A legal name of up to 255 bytes is written and replaced whole (the
// partial file's name does not grow with it), and nothing else stays beside.
TEST_F(FileUtilsTest, TheLongestLegalNamesAreWritten) {
  std::string expected;
  for (size_t length : {247u, 248u, 251u, 255u}) {
    std::string name = std::string(length - 4, 'n') + ".txt";
    ASSERT_EQ(name.size(), length);
    ASSERT_EQ(write_file_in(root.c_str(), name.c_str(), "first", 5), 1) << length;
    ASSERT_EQ(write_file_in(root.c_str(), name.c_str(), "second", 6), 1) << length;
    ASSERT_EQ(write_file_in(root.c_str(), ("deep/" + name).c_str(), "x", 1), 1) << length;
    EXPECT_EQ(slurp(root / name), "second");
    EXPECT_EQ(slurp(root / "deep" / name), "x");
    expected += name + "\n";
  }
  EXPECT_EQ(names_in(root), "deep\n" + expected);
  EXPECT_EQ(names_in(root / "deep"), expected);
}

// Log lines SDL is given while the object lives.
class log_capture {
 public:
  log_capture() {
    SDL_LogGetOutputFunction(&previous, &previous_data);
    SDL_LogSetOutputFunction(collect, this);
  }
  ~log_capture() { SDL_LogSetOutputFunction(previous, previous_data); }
  std::string text;

 private:
  static void collect(void *self, int, SDL_LogPriority, const char *message) {
    static_cast<log_capture *>(self)->text += std::string(message) + "\n";
  }
  SDL_LogOutputFunction previous = nullptr;
  void *previous_data = nullptr;
};

// A write that fails leaves nothing behind: no folder made for it, no
// file, no partial file; and it says so in the log.
TEST_F(FileUtilsTest, AFailedWriteLeavesNothingAndIsLogged) {
  const std::string too_long(256, 'n');
  const std::string paths[] = {"ts.txt/", "new/dir/", "new/dir/" + too_long, "made/" + too_long, too_long, ""};
  for (const std::string &path : paths) {
    for (int append : {0, 1}) {
      log_capture log;
      int ok = append ? append_file_in(root.c_str(), path.c_str(), "x", 1)
                      : write_file_in(root.c_str(), path.c_str(), "x", 1);
      EXPECT_EQ(ok, 0) << path;
      EXPECT_EQ(names_in(root), "") << path << (append ? " (append)" : "");
      EXPECT_EQ(log.text.rfind("FILES: writing " + path + " failed", 0), 0u) << log.text;
    }
  }
  // Folders that were there before stay.
  fs::create_directories(root / "kept");
  EXPECT_EQ(write_file_in(root.c_str(), ("kept/new/" + too_long).c_str(), "x", 1), 0);
  EXPECT_EQ(names_in(root), "kept\n");
  EXPECT_EQ(names_in(root / "kept"), "");
}

}  // namespace
