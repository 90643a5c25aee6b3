// Shared set-up for tests that need the virtual file system: a fresh
// temporary folder mounted as the search path and set as the write directory.
#pragma once
#include <gtest/gtest.h>
#include <physfs.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string slurp(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void spit(const std::filesystem::path &path, const std::string &text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class TempFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumenforge_fs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    ASSERT_NE(PHYSFS_mount(root.c_str(), nullptr, 1), 0);
    ASSERT_NE(PHYSFS_setWriteDir(root.c_str()), 0);
  }
  void TearDown() override {
    PHYSFS_deinit();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};
