// Walks the Ogg pages the way stb_vorbis does up to the end of the comment
// header: the first page holds the identification header alone, the comment
// header starts the second page and runs on through pages that continue it.
#include "audio/vorbis_check.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t PAGE_HEADER_SIZE = 27;
constexpr uint8_t CONTINUED_PACKET = 1;

struct ogg_page {
  uint8_t flags;
  const uint8_t *lacing;  // one length per segment
  int segments;
  size_t body;  // where the segments' bytes start
  size_t end;   // where the next page starts
};

// The page at `at`, whole inside the bytes.
bool read_page(const uint8_t *bytes, size_t length, size_t at, ogg_page *page) {
  if (at > length || length - at < PAGE_HEADER_SIZE) return false;
  const uint8_t *header = bytes + at;
  if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return false;
  page->flags = header[5];
  page->segments = header[26];
  if (length - at - PAGE_HEADER_SIZE < (size_t)page->segments) return false;
  page->lacing = header + PAGE_HEADER_SIZE;
  page->body = at + PAGE_HEADER_SIZE + (size_t)page->segments;
  size_t body_length = 0;
  for (int i = 0; i < page->segments; i++) body_length += page->lacing[i];
  if (length - page->body < body_length) return false;
  page->end = page->body + body_length;
  return true;
}

// The comment header's bytes, gathered across pages.
bool comment_packet(const uint8_t *bytes, size_t length, std::vector<uint8_t> *packet) {
  ogg_page page;
  if (!read_page(bytes, length, 0, &page)) return false;
  size_t at = page.end;
  for (bool first = true;; first = false) {
    if (!read_page(bytes, length, at, &page)) return false;
    // A page that goes on with the packet says so; one without segments
    // would have the decoder read a length left from the page before.
    if (!first && !(page.flags & CONTINUED_PACKET)) return false;
    if (page.segments == 0) return false;
    size_t offset = page.body;
    for (int i = 0; i < page.segments; i++) {
      packet->insert(packet->end(), bytes + offset, bytes + offset + page.lacing[i]);
      offset += page.lacing[i];
      if (page.lacing[i] < 255) return true;
    }
    at = page.end;
  }
}

struct packet_reader {
  const std::vector<uint8_t> &bytes;
  size_t at;

  size_t left() const { return bytes.size() - at; }
  bool u32(uint32_t *value) {
    if (left() < 4) return false;
    *value = (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
             (uint32_t)bytes[at + 3] << 24;
    at += 4;
    return true;
  }
  bool skip(uint32_t count) {
    if (count > left()) return false;
    at += count;
    return true;
  }
};

}  // namespace

bool vorbis_comments_fit(const uint8_t *bytes, size_t length) {
  std::vector<uint8_t> packet;
  if (!comment_packet(bytes, length, &packet)) return false;
  static const uint8_t KIND[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  if (packet.size() < sizeof KIND || std::memcmp(packet.data(), KIND, sizeof KIND) != 0) return false;
  packet_reader reader{packet, sizeof KIND};
  uint32_t vendor = 0, count = 0;
  if (!reader.u32(&vendor) || !reader.skip(vendor) || !reader.u32(&count)) return false;
  // Each comment takes at least its four length bytes.
  if (count > reader.left() / 4) return false;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t comment = 0;
    if (!reader.u32(&comment) || !reader.skip(comment)) return false;
  }
  return true;
}
