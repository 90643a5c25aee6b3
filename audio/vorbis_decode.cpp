// Decodes Ogg Vorbis with stb_vorbis (Debian's libstb), in the memory model
// that leaves it nothing to lose: the decoder takes its tables and its
// scratch memory from one block we allocate and free. On a broken setup
// header it returns without freeing a sparse codebook's lengths (up to 16 MB
// a load: one 4 KB file left 12 MB behind at each attempt); in our block
// they go with the block.
#include "audio/vorbis_decode.h"

// The decoder itself is in libstb, which the build links: the header only declares it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>
#include <cstdlib>

#include "audio/vorbis_check.h"

namespace {

// Files from libvorbis need 110 to 220 KB of tables (measured from quality
// -1 to 10, mono 8 kHz to stereo 48 kHz). The decoder cannot say how much it
// needs before it has it: the block doubles until it suffices, up to a size
// far beyond what any encoder writes.
constexpr int FIRST_BLOCK = 256 * 1024;
constexpr int LAST_BLOCK = 16 * 1024 * 1024;

int decode_frames(stb_vorbis *decoder, int channels, short **samples) {
  // Room for a few frames more than the decoder can give at once.
  const int margin = channels * 4096;
  int capacity = margin, used = 0;
  short *data = (short *)malloc(sizeof(short) * (size_t)capacity);
  if (!data) return 0;
  for (;;) {
    int frames = stb_vorbis_get_frame_short_interleaved(decoder, channels, data + used, capacity - used);
    if (frames == 0) break;
    used += frames * channels;
    if (used + margin > capacity) {
      // Past INT_MAX bytes the sound is refused anyway.
      if (capacity > INT_MAX / 4) {
        free(data);
        return 0;
      }
      short *grown = (short *)realloc(data, sizeof(short) * (size_t)capacity * 2);
      if (!grown) {
        free(data);
        return 0;
      }
      data = grown;
      capacity *= 2;
    }
  }
  *samples = data;
  return used / channels;
}

}  // namespace

int vorbis_decode(const uint8_t *bytes, size_t length, int *channels, int *rate, short **samples) {
  *samples = NULL;
  // Lengths in the comment header that the file does not hold would have
  // the decoder allocate and fill them, or free what it never wrote.
  if (length == 0 || length > (size_t)INT_MAX || !vorbis_comments_fit(bytes, length)) return 0;
  for (int size = FIRST_BLOCK; size <= LAST_BLOCK; size *= 2) {
    char *block = (char *)malloc((size_t)size);
    if (!block) return 0;
    stb_vorbis_alloc alloc = {block, size};
    int error = 0;
    stb_vorbis *decoder = stb_vorbis_open_memory(bytes, (int)length, &error, &alloc);
    int frames = 0;
    if (decoder) {
      stb_vorbis_info info = stb_vorbis_get_info(decoder);
      *channels = info.channels;
      *rate = (int)info.sample_rate;
      frames = decode_frames(decoder, info.channels, samples);
      stb_vorbis_close(decoder);
    }
    free(block);
    if (decoder || error != VORBIS_outofmem) return frames;
  }
  return 0;
}
