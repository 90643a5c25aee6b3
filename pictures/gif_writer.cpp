// Build tool: the GIF89a writer of gif_writer.h (one thread).
#include "gif_writer.h"

#include <cstddef>
#include <map>

namespace {

void put16(std::vector<uint8_t> &out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

// Codes packed least significant bit first, cut into sub-blocks of at most
// 255 bytes each.
class code_packer {
 public:
  void put(int code, int width) {
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(bits_ & 0xff));
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  void finish_into(std::vector<uint8_t> &out) {
    if (count_ > 0) bytes_.push_back(static_cast<uint8_t>(bits_ & 0xff));
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      size_t size = bytes_.size() - at < 255 ? bytes_.size() - at : 255;
      out.push_back(static_cast<uint8_t>(size));
      out.insert(out.end(), bytes_.begin() + at, bytes_.begin() + at + size);
    }
    out.push_back(0);
  }

 private:
  uint32_t bits_ = 0;
  int count_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> encode_gif(const std::vector<uint8_t> &rgba, int width, int height) {
  if (width <= 0 || height <= 0 || width > 0xffff || height > 0xffff ||
      rgba.size() != static_cast<size_t>(width) * height * 4) {
    return {};
  }
  std::map<uint32_t, int> palette;
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(width) * height);
  for (size_t at = 0; at < rgba.size(); at += 4) {
    uint32_t key = (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2];
    auto found = palette.find(key);
    if (found == palette.end()) {
      if (palette.size() == 256) return {};
      found = palette.emplace(key, static_cast<int>(palette.size())).first;
    }
    indices.push_back(found->second);
  }

  // The table holds 2^(size_field + 1) colours; the smallest code size a
  // GIF allows is 2.
  int size_field = 0;
  while ((2 << size_field) < static_cast<int>(palette.size())) size_field++;
  int min_code_size = size_field + 1 < 2 ? 2 : size_field + 1;

  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width);
  put16(out, height);
  out.push_back(static_cast<uint8_t>(0x80 | (size_field << 4) | size_field));
  out.push_back(0);  // background colour index
  out.push_back(0);  // pixel aspect ratio: not given
  std::vector<uint8_t> table(static_cast<size_t>(3) << (size_field + 1), 0);
  for (const auto &entry : palette) {
    table[entry.second * 3] = static_cast<uint8_t>(entry.first >> 16);
    table[entry.second * 3 + 1] = static_cast<uint8_t>(entry.first >> 8);
    table[entry.second * 3 + 2] = static_cast<uint8_t>(entry.first);
  }
  out.insert(out.end(), table.begin(), table.end());

  out.push_back(0x2c);  // image descriptor: the whole screen, no local table
  put16(out, 0);
  put16(out, 0);
  put16(out, width);
  put16(out, height);
  out.push_back(0);

  // A decoder adds a table entry for every code after the first that
  // follows a clear, starting at clear + 2, and widens its codes once the
  // entry 2^width - 1 exists. Clearing after 2^min_code_size - 3 literals
  // keeps the newest entry two below that, so decoders that widen one code
  // early read the same.
  const int clear = 1 << min_code_size;
  const int end_of_information = clear + 1;
  const int code_width = min_code_size + 1;
  const int literals_per_clear = clear - 3 > 1 ? clear - 3 : 1;
  out.push_back(static_cast<uint8_t>(min_code_size));
  code_packer codes;
  int since_clear = literals_per_clear;
  for (int index : indices) {
    if (since_clear == literals_per_clear) {
      codes.put(clear, code_width);
      since_clear = 0;
    }
    codes.put(index, code_width);
    since_clear++;
  }
  codes.put(end_of_information, code_width);
  codes.finish_into(out);
  out.push_back(0x3b);  // trailer
  return out;
}
