// The host's log lines: the subsystem's tag and the words as they stand, the
// category handed to SDL's output function, debug lines hidden per category.
#include <gtest/gtest.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "base/log.h"

namespace {

// One call that reached the output function: SDL's category number, the priority and the final
// text.
struct logged {
  int category;
  SDL_LogPriority priority;
  std::string text;
};

class HostLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous output function and its data are saved so TearDown can put them back; otherwise
    // SDL would go on writing into this fixture's `lines` after the fixture is gone.
    SDL_LogGetOutputFunction(&saved_output, &saved_data);
    SDL_LogSetOutputFunction(keep, &lines);
  }
  void TearDown() override {
    SDL_LogSetOutputFunction(saved_output, saved_data);
    // Resets every category's priority, so a SDL_LogSetPriority made by one test cannot unhide
    // debug lines in the next.
    SDL_LogResetPriorities();
  }
  // Static so it fits SDL's plain function pointer; `userdata` is the `lines` vector handed over
  // in SetUp.
  static void keep(void *userdata, int category, SDL_LogPriority priority, const char *message) {
    static_cast<std::vector<logged> *>(userdata)->push_back({category, priority, message});
  }
  std::vector<logged> lines;
  SDL_LogOutputFunction saved_output = nullptr;
  void *saved_data = nullptr;
};

TEST_F(HostLog, InfoLinesCarryTheTagAndTheirCategory) {
  const struct {
    host_log_category category;
    const char *expected;
  } cases[] = {
      {HOST_LOG_HOST, "HOST: one 1"},           {HOST_LOG_AUDIO, "AUDIO: one 1"}, {HOST_LOG_RENDER, "RENDER: one 1"},
      {HOST_LOG_INPUT, "INPUT: one 1"},         {HOST_LOG_DRAW, "DRAW: one 1"},   {HOST_LOG_FILES, "FILES: one 1"},
      {HOST_LOG_HTTP, "HTTP: one 1"},           {HOST_LOG_JSON, "JSON: one 1"},   {HOST_LOG_XML, "XML: one 1"},
      {HOST_LOG_HTTP_SERVER, "HTTP SERVER: one 1"},
  };
  // `lines` is cleared per case so the single-line assertion checks this call alone; the category
  // number that reaches SDL is the host_log_category value itself, and the tag before ": " may
  // hold a space, as in "HTTP SERVER".
  for (const auto &c : cases) {
    lines.clear();
    host_log(SDL_LOG_PRIORITY_INFO, c.category, "%s %d", "one", 1);
    ASSERT_EQ(lines.size(), 1u) << c.expected;
    EXPECT_EQ(lines[0].text, c.expected);
    EXPECT_EQ(lines[0].category, c.category);
    EXPECT_EQ(lines[0].priority, SDL_LOG_PRIORITY_INFO);
  }
}

TEST_F(HostLog, DebugLinesAreHiddenUntilTheirCategoryAsks) {
  // With the priorities SDL starts with, neither debug line reaches the output.
  host_log(SDL_LOG_PRIORITY_DEBUG, HOST_LOG_DRAW, "walk %d", 1);
  host_log(SDL_LOG_PRIORITY_DEBUG, HOST_LOG_HOST, "start %d", 1);
  EXPECT_TRUE(lines.empty());

  // Only DRAW is lowered to debug: HOST's debug line stays hidden, and VERBOSE, below DEBUG, stays
  // hidden even for DRAW, leaving exactly one line.
  SDL_LogSetPriority(HOST_LOG_DRAW, SDL_LOG_PRIORITY_DEBUG);
  host_log(SDL_LOG_PRIORITY_DEBUG, HOST_LOG_DRAW, "walk %d", 2);
  host_log(SDL_LOG_PRIORITY_DEBUG, HOST_LOG_HOST, "start %d", 2);
  host_log(SDL_LOG_PRIORITY_VERBOSE, HOST_LOG_DRAW, "step %d", 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "DRAW: walk 2");
  EXPECT_EQ(lines[0].priority, SDL_LOG_PRIORITY_DEBUG);

  // Warnings and errors are written whatever the category's priority says.
  SDL_LogSetPriority(HOST_LOG_XML, SDL_LOG_PRIORITY_CRITICAL);
  host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_XML, "odd");
  // The warning is the second line, after the DRAW debug line, even though XML was raised to
  // CRITICAL.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "XML: odd");
}

TEST_F(HostLog, AMessageKeepsItsBytesUpToTheLimitAndLosesItsLineEnding) {
  // 2000 bytes is past the limit: the text keeps 1023 of them after the tag, so the tag "FILES: "
  // does not count against the limit.
  std::string long_text(2000, 'x');
  host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_FILES, "%s", long_text.c_str());
  // Both characters of the trailing "\r\n" are removed.
  host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_FILES, "ends\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "FILES: " + std::string(1023, 'x'));
  EXPECT_EQ(lines[1].text, "FILES: ends");
}

}  // namespace
