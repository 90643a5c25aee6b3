// Replay event lines in the recording's own form (see replay_line.h).
// Any thread.
#include "formats/replay_line.h"

namespace {

bool name_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// A whole number as Ruby's inspect writes it, from `at`; moves `at` past it.
bool whole_number(const char *line, size_t length, size_t *at, int64_t *value) {
  size_t i = *at;
  bool negative = i < length && line[i] == '-';
  if (negative) i++;
  size_t first = i;
  uint64_t magnitude = 0;
  while (i < length && line[i] >= '0' && line[i] <= '9' && i - first < 19) {
    magnitude = magnitude * 10 + (uint64_t)(line[i] - '0');
    i++;
  }
  size_t digits = i - first;
  if (digits == 0 || digits > 18) return false;
  if (line[first] == '0' && (digits > 1 || negative)) return false;  // "01", "-0"
  *value = negative ? -(int64_t)magnitude : (int64_t)magnitude;
  *at = i;
  return true;
}

}  // namespace

bool read_written_replay_line(const char *line, size_t length, replay_line_fields *out) {
  if (length < 4 || line[0] != '[' || line[1] != ':' || line[length - 1] != ']') return false;
  size_t at = 2;
  while (at < length && name_byte(line[at])) at++;
  if (at == 2) return false;
  out->name = line + 2;
  out->name_length = at - 2;
  for (int64_t &value : out->values) {
    if (at + 2 > length || line[at] != ',' || line[at + 1] != ' ') return false;
    at += 2;
    if (!whole_number(line, length, &at, &value)) return false;
  }
  return at == length - 1;
}
