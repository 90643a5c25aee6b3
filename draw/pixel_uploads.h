// Pixel-array uploads queued into the frame being built. Simulation thread.
#pragma once
#include <cstdint>

extern "C" {
// Queues the width x height RGBA pixels as a texture named `name` into the
// current frame. Nothing outside a tick.
void lmf_upload_pixel_array(const char *name, int width, int height, const uint32_t *pixels);
}
