// Image decoding (any thread), PNG encoding (main thread) and pixel-array
// uploads queued into the frame being built (simulation thread).
#pragma once
#include <cstdint>
#include <cstddef>

extern "C" {
// Decodes an image of the mounted file system into RGBA rows from the top.
// Free with lmf_free_image. NULL when it cannot be opened or decoded.
uint8_t *lmf_load_image(const char *path, int *width_out, int *height_out);
void lmf_free_image(void *pixels);

// Queues the width x height RGBA pixels as a texture named `name` into the
// current frame. Nothing outside a tick. Simulation thread.
void lmf_upload_pixel_array(const char *name, int width, int height, const uint32_t *pixels);
}

// A complete PNG file of the width x height RGBA pixels, malloc'd (free with
// free), or NULL; refuses an empty image.
uint8_t *encode_png(const uint8_t *pixels, int width, int height, size_t *length_out);
