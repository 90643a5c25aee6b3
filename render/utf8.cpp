// UTF-8 decoding for label drawing and text measuring. Pure; any thread.
#include "render/utf8.h"

namespace {

// Number of bytes a sequence with this lead byte claims to have.
int sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;  // stray continuation
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

bool is_continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

bool is_rejected_surrogate(uint32_t cp) {
  return cp == 0xD800 || cp == 0xDB7F || cp == 0xDB80 || cp == 0xDBFF || cp == 0xDC00 ||
         cp == 0xDF80 || cp == 0xDFFF;
}

}  // namespace

uint32_t utf8codepoint(const char **cursor) {
  const uint8_t *s = reinterpret_cast<const uint8_t *>(*cursor);
  uint8_t lead = s[0];
  if (lead == 0) return 0;

  int length = sequence_length(lead);
  if (length == 1) {
    *cursor += 1;
    return lead;
  }
  if (length == 0) {
    *cursor += 1;
    return UTF8_INVALID;
  }

  // One byte at a time: a NUL is not a continuation byte, so the check stops
  // at the end of the text.
  for (int i = 1; i < length; i++) {
    if (!is_continuation(s[i])) {
      *cursor += 1;
      return UTF8_INVALID;
    }
  }
  *cursor += length;

  uint32_t cp;
  switch (length) {
    case 2:
      cp = (static_cast<uint32_t>(lead & 0x1F) << 6) | (s[1] & 0x3F);
      return cp < 0x80 ? UTF8_INVALID : cp;
    case 3:
      cp = (static_cast<uint32_t>(lead & 0x0F) << 12) | (static_cast<uint32_t>(s[1] & 0x3F) << 6) |
           (s[2] & 0x3F);
      if (cp < 0x800 || cp == 0xFFFE || cp == 0xFFFF || is_rejected_surrogate(cp)) return UTF8_INVALID;
      return cp;
    case 4:
      cp = (static_cast<uint32_t>(lead & 0x07) << 18) | (static_cast<uint32_t>(s[1] & 0x3F) << 12) |
           (static_cast<uint32_t>(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
      return (cp >= 0x10000 && cp <= 0x10FFFF) ? cp : UTF8_INVALID;
    default:
      // Five- and six-byte forms are never valid.
      return UTF8_INVALID;
  }
}
