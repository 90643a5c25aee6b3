// Fuzz target: sound files (WAV through SDL, Ogg Vorbis through the comment
// check and stb_vorbis) through the audio file cache, uploaded to OpenAL on
// its loopback device and mixed for a moment, as a game's sound entry plays
// them.
#include <AL/alc.h>
#include <AL/alext.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/audio_engine.h"
#include "audio/audio_state.h"
#include "fuzz_files.h"

namespace {

LPALCRENDERSAMPLESSOFT render_samples;

// The engine on a loopback device, opened once: nothing plays in real time.
void open_loopback_engine() {
  auto open_loopback = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(NULL, "alcLoopbackOpenDeviceSOFT");
  render_samples = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(NULL, "alcRenderSamplesSOFT");
  const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, 44100, 0};
  if (!open_loopback || !render_samples || !audio_init_device(open_loopback(NULL), format)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool opened = (open_loopback_engine(), true);
  (void)opened;
  fuzz_put_file("sound", data, size);
  audio_source request;
  std::memset(&request, 0, sizeof request);
  request.kind = AUDIO_SOURCE_FILE;
  request.path = "sound";
  request.gain = 1.0f;
  request.pitch = 1.0f;
  if (audio_source *source = audio_play_source(&request)) {
    if (source->channels != 1 && source->channels != 2) abort();
    float mix[2 * 256];
    render_samples(alcGetContextsDevice(alcGetCurrentContext()), mix, 256);
    audio_update_source(source);
    audio_stop_source(source);
  }
  // Each input is decoded afresh: the cache keeps a file by its path.
  audio_cache_clear();
  return 0;
}
