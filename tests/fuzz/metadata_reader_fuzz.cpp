// Fuzz target: the game metadata reader over any file text.
#include <physfs.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "host/metadata.h"

namespace {

std::string fuzz_directory() {
  char pattern[] = "/tmp/lumenforge_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  PHYSFS_init(nullptr);
  PHYSFS_mount(pattern, nullptr, 1);
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string directory = fuzz_directory();
  std::string file = directory + "/game_metadata.txt";
  FILE *out = fopen(file.c_str(), "wb");
  if (!out) abort();
  fwrite(data, 1, size, out);
  fclose(out);
  game_metadata record;
  parse_game_metadata("game_metadata.txt", &record);
  return 0;
}
