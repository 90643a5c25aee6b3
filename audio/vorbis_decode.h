// Decodes a whole Ogg Vorbis file with stb_vorbis. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

// Interleaved 16-bit samples of the whole file: the number of frames (0 when
// the file is refused), with the channel count, the rate and the samples
// (free() them) filled in.
int vorbis_decode(const uint8_t *bytes, size_t length, int *channels, int *rate, short **samples);
