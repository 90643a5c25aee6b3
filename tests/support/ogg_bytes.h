// Ogg Vorbis files for the audio tests: pages around packets a test builds
// (a comment header whose lengths can lie), put together with the real
// identification header, setup header and audio of a small encoded file.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/wav_bytes.h"

inline uint32_t ogg_crc(const std::string &page) {
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= (uint32_t)byte << 24;
    for (int bit = 0; bit < 8; bit++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The packet alone on as many pages as it needs (255 segments a page), the
// pages after the first marked as continuing it.
inline std::string ogg_pages(const std::string &packet, uint32_t sequence, uint8_t first_flags = 0) {
  std::vector<uint8_t> lacing;
  for (size_t left = packet.size();; left -= 255) {
    lacing.push_back((uint8_t)(left < 255 ? left : 255));
    if (left < 255) break;
  }
  std::string out;
  size_t at = 0;
  for (size_t first = 0; first < lacing.size(); first += 255, sequence++) {
    size_t count = std::min<size_t>(255, lacing.size() - first);
    std::string page = "OggS";
    page.push_back(0);
    page.push_back((char)(first == 0 ? first_flags : 1));
    page.append(8, '\0');  // granule position
    wav_put_u32(page, 0x4C554D45);
    wav_put_u32(page, sequence);
    wav_put_u32(page, 0);  // CRC, filled below
    page.push_back((char)count);
    size_t body = 0;
    for (size_t i = first; i < first + count; i++) {
      page.push_back((char)lacing[i]);
      body += lacing[i];
    }
    page += packet.substr(at, body);
    at += body;
    uint32_t crc = ogg_crc(page);
    for (int i = 0; i < 4; i++) page[22 + i] = (char)(crc >> (8 * i));
    out += page;
  }
  return out;
}

// A comment with the length it claims (-1: its real length).
struct vorbis_comment {
  std::string text;
  int64_t length_claim = -1;
};

inline std::string vorbis_comment_packet(const std::string &vendor, const std::vector<vorbis_comment> &comments,
                                         int64_t vendor_claim = -1, int64_t count_claim = -1) {
  std::string out = "\x03vorbis";
  wav_put_u32(out, (uint32_t)(vendor_claim < 0 ? vendor.size() : vendor_claim));
  out += vendor;
  wav_put_u32(out, (uint32_t)(count_claim < 0 ? comments.size() : count_claim));
  for (const vorbis_comment &c : comments) {
    wav_put_u32(out, (uint32_t)(c.length_claim < 0 ? c.text.size() : c.length_claim));
    out += c.text;
  }
  out.push_back(1);  // framing bit
  return out;
}

// The parts of a file whose first page holds the identification header alone
// and whose second page begins with the comment header, then the setup header.
struct vorbis_file_parts {
  std::string identification_page;
  std::string setup_packet;
  std::string audio_pages;
};

inline vorbis_file_parts vorbis_split(const std::string &file) {
  auto page_size = [&](size_t at) {
    size_t segments = (unsigned char)file[at + 26];
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; i++) size += (unsigned char)file[at + 27 + i];
    return size;
  };
  vorbis_file_parts parts;
  size_t second = page_size(0);
  parts.identification_page = file.substr(0, second);
  size_t segments = (unsigned char)file[second + 26];
  size_t comment_length = (unsigned char)file[second + 27];
  size_t body = second + 27 + segments;
  parts.setup_packet = file.substr(body + comment_length, page_size(second) - 27 - segments - comment_length);
  parts.audio_pages = file.substr(second + page_size(second));
  return parts;
}

// The identification header, then the given comment header; with
// `playable`, the setup header and the audio follow.
inline std::string vorbis_with_comments(const vorbis_file_parts &parts, const std::string &comment_packet,
                                        bool playable) {
  std::string out = parts.identification_page + ogg_pages(comment_packet, 1);
  if (playable) out += ogg_pages(parts.setup_packet, 100) + parts.audio_pages;
  return out;
}
