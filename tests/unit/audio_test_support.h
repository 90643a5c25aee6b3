// The audio engine opened on a loopback device: nothing plays in real time,
// the test renders the mix itself, so every measurement is deterministic.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/audio_source.h"
#include "tests/support/wav_bytes.h"
#include "fs_test_support.h"

constexpr int LOOPBACK_RATE = 44100;

class LoopbackAudioTest : public TempFileSystemTest {
 protected:
  void SetUp() override {
    TempFileSystemTest::SetUp();
    auto open_loopback = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(NULL, "alcLoopbackOpenDeviceSOFT");
    render_samples = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(NULL, "alcRenderSamplesSOFT");
    ASSERT_NE(open_loopback, nullptr);
    ASSERT_NE(render_samples, nullptr);
    const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                             ALC_FREQUENCY, LOOPBACK_RATE, 0};
    ASSERT_EQ(audio_init_device(open_loopback(NULL), format), 1);
    SDL_LogGetOutputFunction(&saved_log, &saved_log_data);
    SDL_LogSetOutputFunction(capture_log, this);
  }

  void TearDown() override {
    audio_quit();
    SDL_LogSetOutputFunction(saved_log, saved_log_data);
    TempFileSystemTest::TearDown();
  }

  // Mixes the next `seconds` of output (mono floats).
  std::vector<float> render(double seconds) {
    std::vector<float> out((size_t)(seconds * LOOPBACK_RATE));
    ALCdevice *device = alcGetContextsDevice(alcGetCurrentContext());
    // In slices, as a device would pull them, so the mixer sees its updates.
    for (size_t at = 0; at < out.size(); at += 1024) {
      size_t count = std::min<size_t>(1024, out.size() - at);
      render_samples(device, out.data() + at, (ALCsizei)count);
    }
    return out;
  }

  double rms_next(double seconds) {
    std::vector<float> mix = render(seconds);
    return rms_of(mix, 0, mix.size());
  }

  void write_file(const std::string &name, const std::string &bytes) { spit(root / name, bytes); }

  static ALint state_of(const audio_source *source) {
    ALint state = 0;
    alGetSourcei(source->al_source, AL_SOURCE_STATE, &state);
    return state;
  }

  std::string log_text;

 private:
  static void capture_log(void *self, int, SDL_LogPriority priority, const char *message) {
    if (priority >= SDL_LOG_PRIORITY_INFO) static_cast<LoopbackAudioTest *>(self)->log_text += std::string(message) + "\n";
  }

  LPALCRENDERSAMPLESSOFT render_samples = nullptr;
  SDL_LogOutputFunction saved_log = nullptr;
  void *saved_log_data = nullptr;
};

inline size_t count_in(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
  return count;
}

// A zeroed request with the defaults an entry would give.
inline audio_source audio_request(int kind) {
  audio_source request;
  SDL_zero(request);
  request.kind = kind;
  request.gain = 1.0f;
  request.pitch = 1.0f;
  return request;
}
