// Fuzz target: image decoding through the loader the renderer and
// FFI::File#load_image use.
#include <cstdint>
#include "fuzz_files.h"
#include "render/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_put_file("image.png", data, size);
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
