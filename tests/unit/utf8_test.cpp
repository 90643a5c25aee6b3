// UTF-8 decoding: one code point per call, malformed input never read past.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "render/utf8.h"

namespace {

struct utf8_case {
  const char *bytes;
  std::vector<uint32_t> codepoints;  // decoded until the terminating 0
  std::vector<int> consumed;         // bytes consumed by each call
};

TEST(Utf8Test, DecodesTable) {
  const uint32_t X = UTF8_INVALID;
  const std::vector<utf8_case> cases = {
      {"", {}, {}},
      {"A", {0x41}, {1}},
      {"\x7F", {0x7F}, {1}},
      {"\xC3\xA9", {0xE9}, {2}},
      {"\xC0\xAF", {X}, {2}},  // overlong slash
      {"\x80" "A", {X, 0x41}, {1, 1}},  // stray continuation
      {"\xE2\x82\xAC", {0x20AC}, {3}},
      {"\xE2\x28\xA1", {X, 0x28, X}, {1, 1, 1}},
      {"\xE0\x80\xAF", {X}, {3}},  // overlong three-byte
      {"\xED\xA0\x80", {X}, {3}},  // 0xD800
      {"\xED\xA0\x81", {0xD801}, {3}},
      {"\xED\xBF\xBF", {X}, {3}},  // 0xDFFF
      {"\xEF\xBF\xBE", {X}, {3}},  // 0xFFFE
      {"\xEF\xBF\xBF", {X}, {3}},  // 0xFFFF
      {"\xF0\x9F\x98\x80", {0x1F600}, {4}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}, {4}},
      {"\xF4\x90\x80\x80", {X}, {4}},  // above U+10FFFF
      {"\xF0\x80\x80\x80", {X}, {4}},  // overlong four-byte
      {"\xF8\x88\x80\x80\x80" "A", {X, 0x41}, {5, 1}},
      {"\xFC\x84\x80\x80\x80\x80" "A", {X, 0x41}, {6, 1}},
  };
  for (const utf8_case &c : cases) {
    const char *cursor = c.bytes;
    std::vector<uint32_t> got;
    std::vector<int> used;
    for (;;) {
      const char *before = cursor;
      uint32_t cp = utf8codepoint(&cursor);
      if (cp == 0) {
        EXPECT_EQ(cursor, before) << "the end is not consumed";
        break;
      }
      got.push_back(cp);
      used.push_back(static_cast<int>(cursor - before));
    }
    EXPECT_EQ(got, c.codepoints) << "bytes: " << c.bytes;
    EXPECT_EQ(used, c.consumed) << "bytes: " << c.bytes;
  }
}

// A sequence cut short by the end of the text stops at the first byte that
// is no continuation (the NUL), so nothing beyond the text is read.
TEST(Utf8Test, TruncatedSequencesStopAtTheEnd) {
  const char *truncated[] = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF8\x88\x80", "\xFB", "\xFC\x80\x80\x80",
                             "\xFF"};
  for (const char *text : truncated) {
    // The text is followed by bytes that would look like continuations.
    std::string padded = std::string(text) + std::string(1, '\0') + "\x80\x80\x80\x80\x80";
    const char *cursor = padded.c_str();
    EXPECT_EQ(utf8codepoint(&cursor), UTF8_INVALID);
    EXPECT_EQ(cursor, padded.c_str() + 1);
    size_t rest = std::string(text).size() - 1;
    for (size_t i = 0; i < rest; i++) EXPECT_EQ(utf8codepoint(&cursor), UTF8_INVALID);
    EXPECT_EQ(utf8codepoint(&cursor), 0u);
    EXPECT_EQ(cursor, padded.c_str() + std::string(text).size());
  }
}

}  // namespace
