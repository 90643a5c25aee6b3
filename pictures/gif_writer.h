// Build tool: writes a still picture as a GIF89a file (used only by the
// build-time picture maker; one thread).
#pragma once
#include <cstdint>
#include <vector>

// The picture's colours become the palette (at most 256 of them; alpha is
// ignored). The image data uses only literal codes, with a clear code often
// enough that the code width never grows, so no dictionary is needed and
// every decoder reads it the same way. Empty on more than 256 colours or an
// empty picture.
std::vector<uint8_t> encode_gif(const std::vector<uint8_t> &rgba, int width, int height);
