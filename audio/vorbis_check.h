// Checks an Ogg Vorbis file's comment header before stb_vorbis reads it.
// Any thread; pure computation.
#pragma once
#include <cstddef>
#include <cstdint>

// True when the comment header (the second packet, from the second page on)
// is whole and its vendor length, comment count and each comment's length
// fit in the bytes the packet holds. The decoder trusts those lengths: it
// allocates what they claim before reading, fills it byte by byte past the
// packet's end, and on a failed comment frees list entries it never wrote.
bool vorbis_comments_fit(const uint8_t *bytes, size_t length);
