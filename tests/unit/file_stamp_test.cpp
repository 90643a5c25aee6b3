// Change stamps: sub-second saves differ, refused and missing paths are -1,
// and nothing is stamped outside the mounted folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "fs_test_support.h"
#include "base/file_stamp.h"

namespace {

class FileStampTest : public TempFileSystemTest {
 protected:
  // Sets the file's modification time to whole seconds plus nanoseconds.
  void touch_at(const std::string &name, time_t seconds, long nanos) {
    // The first entry sets the access time and the second the modification time. Flag 0 follows
    // symlinks.
    struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / name).c_str(), times, 0), 0);
  }
};

TEST_F(FileStampTest, TwoSavesWithinOneSecondDiffer) {
  spit(root / "app/main.rb", "one");
  touch_at("app/main.rb", 1700000000, 100);
  int64_t first = file_change_stamp("app/main.rb");
  touch_at("app/main.rb", 1700000000, 900000000);
  int64_t second = file_change_stamp("app/main.rb");
  // The stamp is seconds times 1e9 plus nanoseconds, so 1700000000 s and 100 ns give
  // 1700000000000000100.
  EXPECT_EQ(first, 1700000000LL * 1000000000LL + 100);
  EXPECT_EQ(second, 1700000000LL * 1000000000LL + 900000000);
}

TEST_F(FileStampTest, MissingRefusedAndLinkedPathsHaveNoStamp) {
  spit(root / "app/main.rb", "one");
  // This path lies beside root rather than under it, so the link made below points out of the
  // tree.
  std::string outside = root.string() + "_outside";
  spit(outside, "secret");
  ASSERT_EQ(symlink(outside.c_str(), (root / "app/link.rb").c_str()), 0);
  // The cases are a missing file, a parent escape, ".." inside the path, a symlink and a
  // backslash, and each must give -1.
  for (const char *path : {"app/missing.rb", "../x", "app/../app/main.rb", "app/link.rb", "app\\main.rb"}) {
    EXPECT_EQ(file_change_stamp(path), -1) << path;
  }
  EXPECT_EQ(file_change_stamp(nullptr), -1);
  std::filesystem::remove(outside);
}

TEST_F(FileStampTest, ADirectoryHasTheSecondsPhysicsFsGives) {
  std::filesystem::create_directories(root / "app");
  int64_t stamp = file_change_stamp("app");
  EXPECT_GT(stamp, 0);
  // A directory gets only whole seconds, so its nanosecond part is zero.
  EXPECT_EQ(stamp % 1000000000LL, 0);
}

}  // namespace
