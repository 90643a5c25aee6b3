// Build tool: the .ico wrapper of ico_writer.h (one thread).
#include "ico_writer.h"

namespace {

void put_le(std::vector<uint8_t> &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::vector<uint8_t> wrap_png_as_ico(const std::vector<uint8_t> &png, int width, int height) {
  if (png.empty() || width <= 0 || height <= 0 || width > 256 || height > 256) return {};
  const uint32_t header_size = 6 + 16;
  std::vector<uint8_t> out;
  put_le(out, 0, 2);  // reserved
  put_le(out, 1, 2);  // type: icon
  put_le(out, 1, 2);  // one image
  out.push_back(static_cast<uint8_t>(width == 256 ? 0 : width));
  out.push_back(static_cast<uint8_t>(height == 256 ? 0 : height));
  out.push_back(0);   // no palette
  out.push_back(0);   // reserved
  put_le(out, 1, 2);  // colour planes
  put_le(out, 32, 2); // bits per pixel
  put_le(out, static_cast<uint32_t>(png.size()), 4);
  put_le(out, header_size, 4);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}
