// Fuzz target: image decoding through the loader the renderer and
// FFI::File#load_image use.
#include <physfs.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "render/images.h"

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
  std::string file = directory + "/image.png";
  FILE *out = fopen(file.c_str(), "wb");
  if (!out) abort();
  fwrite(data, 1, size, out);
  fclose(out);
  int width = 0, height = 0;
  uint8_t *pixels = lmf_load_image("image.png", &width, &height);
  if (pixels) {
    // Every pixel the loader claims is there.
    volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 4 - 1];
    (void)last;
    lmf_free_image(pixels);
  }
  return 0;
}
