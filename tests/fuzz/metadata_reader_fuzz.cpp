// Fuzz target: the game metadata reader over any file text.
#include <cstdint>
#include "fuzz_files.h"
#include "base/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_put_file("game_metadata.txt", data, size);
  game_metadata record;
  parse_game_metadata("game_metadata.txt", &record);
  return 0;
}
