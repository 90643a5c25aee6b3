// UTF-8 decoding for label drawing and text measuring. Pure; any thread.
#pragma once
#include <cstdint>

// Code point of a malformed sequence; it has no glyph.
constexpr uint32_t UTF8_INVALID = 0xFFFFFFFFu;

// Decodes one code point at *cursor and advances it past the bytes used.
// Returns 0 at the terminating NUL (without advancing). A malformed
// sequence gives UTF8_INVALID; when a continuation byte is missing only the
// lead byte is consumed, so the NUL is never read past.
uint32_t utf8codepoint(const char **cursor);
