// One event line of a replay file in the form the recording writes it,
// when every value is a whole number: "[:mouse_move, 320, 180, 2, 7, 42]".
// Reading it here spares the framework a dozen calls a line on files of
// hundreds of thousands of lines. No interpreter; any thread.
#pragma once
#include <cstddef>
#include <cstdint>

struct replay_line_fields {
  const char *name;  // into the line, after the ":"
  size_t name_length;
  int64_t values[5];  // value 1, value 2, value count, id, tick
};

// True when the line is exactly "[:" name, then five times ", " and a whole
// number as Ruby writes it ("0", or an optional "-" and at most 18 digits
// without a leading zero), then "]"; the name is lower-case letters,
// digits and "_". False for any other line, which the framework then reads
// itself.
bool read_written_replay_line(const char *line, size_t length, replay_line_fields *out);
