// Image decoding (any thread).
#pragma once
#include <cstdint>
#include <cstddef>

extern "C" {
// Decodes an image of the mounted file system into RGBA rows from the top.
// Free with lmf_free_image. NULL when it cannot be opened or decoded.
uint8_t *lmf_load_image(const char *path, int *width_out, int *height_out);
void lmf_free_image(void *pixels);
}
