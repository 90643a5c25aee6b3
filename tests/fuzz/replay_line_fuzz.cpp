// Fuzz target: any bytes as a replay line through the reader behind
// FFI::Misc#replay_event_line. A line it reads must be exactly the line the
// recording writes for the fields it answers, with a name of lower-case
// letters, digits and "_" and numbers of at most 18 digits.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/replay_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Exactly the input's bytes, so a read past them is caught.
  std::vector<char> line(data, data + size);
  replay_line_fields fields;
  if (!read_written_replay_line(line.data(), line.size(), &fields)) return 0;
  if (fields.name < line.data() || fields.name + fields.name_length > line.data() + line.size()) __builtin_trap();
  for (size_t i = 0; i < fields.name_length; i++) {
    char c = fields.name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) __builtin_trap();
  }
  std::string written = "[:" + std::string(fields.name, fields.name_length);
  for (int64_t value : fields.values) {
    if (value <= -1000000000000000000 || value >= 1000000000000000000) __builtin_trap();
    char number[32];
    snprintf(number, sizeof number, ", %" PRId64, value);
    written += number;
  }
  written += "]";
  if (written != std::string(line.begin(), line.end())) __builtin_trap();
  return 0;
}
