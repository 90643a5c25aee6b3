// Replay event lines in the recording's own form: exactly the lines whose
// values are whole numbers written as Ruby writes them are read; anything
// else is left to the framework's reading.
#include "formats/replay_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ReplayLine, ReadsTheRecordingsOwnFormOnly) {
  const struct {
    const char *line;
    bool read;
    const char *name;
    int64_t values[5];
  } cases[] = {
      {"[:mouse_move, 320, 180, 2, 7, 42]", true, "mouse_move", {320, 180, 2, 7, 42}},
      {"[:left_analog_x_player_1, -32768, 0, 1, 1, 0]", true, "left_analog_x_player_1", {-32768, 0, 1, 1, 0}},
      {"[:key_down_raw, 999999999999999999, -999999999999999999, 2, 1, 0]", true, "key_down_raw",
       {999999999999999999, -999999999999999999, 2, 1, 0}},
      {"[:x, 0, 0, 0, 0, 0]", true, "x", {0, 0, 0, 0, 0}},
      // Not the writer's form, or not whole numbers: the framework reads these.
      {"[:mouse_move, 320.5, 180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 1000000000000000000, 0, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 01, 0, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, -0, 0, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, +1, 0, 2, 7, 42]", false, "", {}},
      {"[:mouse_move,320, 180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 320,  180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7, 42] ", false, "", {}},
      {" [:mouse_move, 320, 180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7, 42]\r", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7]", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7, 42, 1]", false, "", {}},
      {"[mouse_move, 320, 180, 2, 7, 42]", false, "", {}},
      {"[:Mouse_move, 320, 180, 2, 7, 42]", false, "", {}},
      {"[:\"a b\", 320, 180, 2, 7, 42]", false, "", {}},
      {"[:, 320, 180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7, 42]]", false, "", {}},
      {"[:mouse_move, 3[2]0, 180, 2, 7, 42]", false, "", {}},
      {"[:mouse_move, 320, 180, 2, 7, ]", false, "", {}},
      {"[:]", false, "", {}},
      {"", false, "", {}},
      {"seed 7", false, "", {}},
  };
  for (const auto &c : cases) {
    replay_line_fields fields = {};
    ASSERT_EQ(read_written_replay_line(c.line, std::strlen(c.line), &fields), c.read) << c.line;
    if (!c.read) continue;
    EXPECT_EQ(std::string(fields.name, fields.name_length), c.name) << c.line;
    for (int i = 0; i < 5; i++) EXPECT_EQ(fields.values[i], c.values[i]) << c.line << " value " << i;
  }
  // The length counts, not a terminating NUL.
  replay_line_fields fields = {};
  const char *longer = "[:a, 1, 2, 1, 1, 0]tail";
  EXPECT_TRUE(read_written_replay_line(longer, std::strlen(longer) - 4, &fields));
  EXPECT_FALSE(read_written_replay_line("[:a, 1, 2, 1, 1, 0]", 18, &fields));
}

}  // namespace
