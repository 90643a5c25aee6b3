// Build tool: wraps a PNG picture into a one-image .ico file, as browsers
// take for a favicon (used only by the build-time picture maker).
#pragma once
#include <cstdint>
#include <vector>

// width and height at most 256; empty otherwise.
std::vector<uint8_t> wrap_png_as_ico(const std::vector<uint8_t> &png, int width, int height);
