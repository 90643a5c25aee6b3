// Checks a TrueType file's bytes before stb_truetype reads them. Any thread.
#pragma once
#include <cstdint>

// True when every offset and count stb_truetype follows for this font (its
// table directory, the cmap subtable it picks, hmtx, loca and glyf with each
// glyph's outline, kern and GPOS pair kerning) stays inside the bytes, and no
// composite glyph refers to itself. Fonts with CFF outlines are refused: the
// library's CFF reader aborts on malformed data.
bool font_bytes_sound(const uint8_t *bytes, uint64_t length);
