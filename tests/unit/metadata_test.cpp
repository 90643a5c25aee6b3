// Reading "metadata/game_metadata.txt": keys, limits, messages and defaults.
#include "base/metadata.h"

#include <gtest/gtest.h>

#include "fs_test_support.h"
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char *METADATA_PATH = "metadata/game_metadata.txt";

class MetadataTest : public TempFileSystemTest {
 protected:

  // Creates the metadata directory first, since an ofstream does not create missing directories.
  // Binary mode keeps "\r\n" bytes exactly as written, which the carriage-return case relies on.
  void write_metadata(const std::string &text) {
    fs::create_directories(root / "metadata");
    std::ofstream(root / METADATA_PATH, std::ios::binary) << text;
  }

  // Parses the file, keeping what was written to standard error.
  int parse(const std::string &text) {
    // Capture starts only after the file is written and ends right after parsing, so errors holds
    // just the parser's messages.
    write_metadata(text);
    testing::internal::CaptureStderr();
    int result = parse_game_metadata(METADATA_PATH, &record);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }

  // Reused across parse calls within one test. The 32-byte devid case expects an empty devid even
  // though the previous call stored 31 bytes, so the parser itself must reset the record.
  game_metadata record;
  std::string errors;
};

// The five keys that must all be present. Drop any one and parse returns 0 and prints INCOMPLETE.
const std::string COMPLETE =
    "devid=dev\n"
    "devtitle=Dev Title\n"
    "gameid=game\n"
    "gametitle=Game Title\n"
    "version=1.2\n";

const char *const INCOMPLETE = "Metadata file does not have all required fields!\n";

TEST_F(MetadataTest, ReadsKeysInAnyCaseAndTrims) {
  // Keys match in any letter case, and spaces and tabs around keys and values are trimmed. The
  // last line needs no line ending.
  ASSERT_EQ(parse("DEVID = dev\nDevTitle=\tDev Title  \nGAMEID=game\nGAMETITLE=Game Title\nVERSION=1.2\n"
                  "ICON=sprites/icon.png\nCOMPILE_RUBY=true"),
            1);
  EXPECT_EQ(errors, "");
  EXPECT_STREQ(record.devid, "dev");
  EXPECT_STREQ(record.devtitle, "Dev Title");
  EXPECT_STREQ(record.gameid, "game");
  EXPECT_STREQ(record.gametitle, "Game Title");
  EXPECT_STREQ(record.version, "1.2");
  EXPECT_STREQ(record.icon, "sprites/icon.png");
  EXPECT_EQ(record.compile_ruby, 1u);
  // Has no key in the file here, so it stays 0.
  EXPECT_EQ(record.production_flag, 0u);
}

TEST_F(MetadataTest, IconDefaultsWhenNotGiven) {
  ASSERT_EQ(parse(COMPLETE), 1);
  // Without an icon key, parse fills in this path.
  EXPECT_STREQ(record.icon, "metadata/icon.png");
  EXPECT_EQ(record.compile_ruby, 0u);
}

TEST_F(MetadataTest, ReportsInvalidLinesWithTheirNumbers) {
  struct line_case {
    const char *name;
    std::string text;
    std::string expected_errors;
  };
  const line_case cases[] = {
      {"line feeds", "devid=dev\n  # a note\nhello\n\n   \t\n# more\n" + COMPLETE,
       "Invalid metadata on line 3, ignored\n"},
      {"carriage return and line feed", "devid=dev\r\n  # a note\r\nhello\r\n" + COMPLETE,
       "Invalid metadata on line 5, ignored\n"},
      {"text before a comment", "ok  # why\n" + COMPLETE, "Invalid metadata on line 1, ignored\n"},
      {"last line without an ending", COMPLETE + "\nstray", "Invalid metadata on line 7, ignored\n"},
  };
  for (const line_case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.text), 1);
    EXPECT_EQ(errors, c.expected_errors);
    EXPECT_STREQ(record.devid, "dev");
  }
}

TEST_F(MetadataTest, ReportsUnknownKeys) {
  // A line holding '=' is read as a key even when it starts with '#'. A blank key is reported as
  // ''.
  ASSERT_EQ(parse("#devid=x\nauthor = me\n = nothing\n" + COMPLETE), 1);
  EXPECT_EQ(errors,
            "Unknown game metadata key '#devid', ignoring\n"
            "Unknown game metadata key 'author', ignoring\n"
            "Unknown game metadata key '', ignoring\n");
  EXPECT_STREQ(record.devid, "dev");
}

TEST_F(MetadataTest, ValueKeepsLaterEqualsSigns) {
  // The line splits at its first '=' only, so the value keeps the rest.
  ASSERT_EQ(parse(COMPLETE + "devid = abc = d\n"), 1);
  EXPECT_STREQ(record.devid, "abc = d");
}

TEST_F(MetadataTest, DevidOf31BytesFitsAnd32DoesNot) {
  const std::string fits(31, 'a');
  const std::string too_long(32, 'b');
  const std::string others = "devtitle=t\ngameid=g\ngametitle=G\nversion=1\n";

  EXPECT_EQ(parse("devid=" + fits + "\n" + others), 1);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(std::string(record.devid), fits);

  // The rejected devid counts as absent, so both messages appear in this order and the result is
  // 0.
  EXPECT_EQ(parse("devid=" + too_long + "\n" + others), 0);
  EXPECT_EQ(errors, std::string("Metadata for key 'devid' is too large, ignoring!\n") + INCOMPLETE);
  EXPECT_STREQ(record.devid, "");
}

TEST_F(MetadataTest, EmptyValueCountsAsPresent) {
  // A key counts as present even when its value is empty.
  ASSERT_EQ(parse("devid=\ndevtitle=t\ngameid=g\ngametitle=G\nversion=1\n"), 1);
  EXPECT_STREQ(record.devid, "");
}

TEST_F(MetadataTest, LaterDuplicateWinsEvenWhenTooLarge) {
  ASSERT_EQ(parse(COMPLETE + "gametitle=Second\n"), 1);
  EXPECT_STREQ(record.gametitle, "Second");

  // The later, too-large devid still clears the earlier value. The key stays counted as present,
  // so the result is 1.
  ASSERT_EQ(parse(COMPLETE + "DevId=" + std::string(40, 'x') + "\n"), 1);
  EXPECT_EQ(errors, "Metadata for key 'devid' is too large, ignoring!\n");
  EXPECT_STREQ(record.devid, "");
}

TEST_F(MetadataTest, CompileRubyWords) {
  struct word_case {
    const char *value;
    uint32_t expected;
    bool complains;
  };
  // The words match in any letter case. Unknown or empty words give 0 with a message.
  const word_case cases[] = {
      {"Yes", 1, false}, {"y", 1, false},  {"1", 1, false},    {"TRUE", 1, false},
      {"No", 0, false},  {"n", 0, false},  {"0", 0, false},    {"False", 0, false},
      {"maybe", 0, true}, {"", 0, true},
  };
  for (const word_case &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parse(COMPLETE + "compile_ruby = " + c.value + "\n"), 1);
    EXPECT_EQ(record.compile_ruby, c.expected);
    EXPECT_EQ(errors, c.complains ? "Metadata for key 'compile_ruby' isn't true or false, setting to false!\n" : "");
  }
}

TEST_F(MetadataTest, MissingVersionGivesAllDefaultsButKeepsIconAndCompileRuby) {
  write_metadata("devid=dev\ndevtitle=Dev\ngameid=game\ngametitle=Game\nicon=art/i.png\ncompile_ruby=yes\n");
  game_metadata loaded;
  testing::internal::CaptureStderr();
  // An incomplete file makes every required field take its default. The icon and compile_ruby keep
  // what was read.
  EXPECT_EQ(load_game_metadata(METADATA_PATH, &loaded), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), INCOMPLETE);
  EXPECT_STREQ(loaded.devid, "lumenforge");
  EXPECT_STREQ(loaded.devtitle, "Lumenforge");
  EXPECT_STREQ(loaded.gameid, "hello-SDL");
  EXPECT_STREQ(loaded.gametitle, "Hello SDL");
  EXPECT_STREQ(loaded.version, "0.0.0.0.1");
  EXPECT_STREQ(loaded.icon, "art/i.png");
  EXPECT_EQ(loaded.compile_ruby, 1u);
  EXPECT_EQ(loaded.production_flag, 0u);
}

TEST_F(MetadataTest, NoFileGivesDefaultsAndNoIconSilently) {
  game_metadata loaded;
  testing::internal::CaptureStderr();
  // A missing file gives defaults with no message, and the icon stays empty instead of taking
  // parse's default path.
  EXPECT_EQ(load_game_metadata(METADATA_PATH, &loaded), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(loaded.devid, "lumenforge");
  EXPECT_STREQ(loaded.version, "0.0.0.0.1");
  EXPECT_STREQ(loaded.icon, "");
  EXPECT_EQ(loaded.compile_ruby, 0u);
}

TEST_F(MetadataTest, CompleteFileIsLoadedAsWritten) {
  write_metadata(COMPLETE);
  game_metadata loaded;
  EXPECT_EQ(load_game_metadata(METADATA_PATH, &loaded), 1);
  EXPECT_STREQ(loaded.devid, "dev");
  EXPECT_STREQ(loaded.gametitle, "Game Title");
}

TEST_F(MetadataTest, GlobalRecordIsLoadedOnce) {
  write_metadata(COMPLETE);
  game_metadata *first = get_game_metadata();
  ASSERT_NE(first, nullptr);
  std::string title = first->gametitle;
  // Rewriting the file after the first call must not change the record, so later calls return the
  // same pointer without reading again.
  write_metadata("devid=changed\n");
  EXPECT_EQ(get_game_metadata(), first);
  EXPECT_EQ(std::string(get_game_metadata()->gametitle), title);
}

}  // namespace
