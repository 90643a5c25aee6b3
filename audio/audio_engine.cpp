// Opens and closes the playback device and its context, and learns which
// optional library features (float samples, trace labels) exist.
#include "audio/audio_engine.h"

#include <cstddef>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/audio_state.h"

audio_engine_state g_audio;

static void trace_noop_label(void *, const char *) {}
static void trace_noop_scope(const char *) {}
static void trace_noop_pop(void) {}
static void trace_noop_message(const char *) {}
static void trace_noop_buffer_label(ALuint, const char *) {}

static void fetch_trace_hooks(ALCdevice *device) {
  g_audio.trace_device_label = (audio_trace_label_fn)trace_noop_label;
  g_audio.trace_context_label = (audio_trace_label_fn)trace_noop_label;
  g_audio.trace_push_scope = trace_noop_scope;
  g_audio.trace_pop_scope = trace_noop_pop;
  g_audio.trace_message = trace_noop_message;
  g_audio.trace_buffer_label = trace_noop_buffer_label;
  if (alcIsExtensionPresent(device, "ALC_EXT_trace_info")) {
    if (void *fn = alcGetProcAddress(device, "alcTraceDeviceLabel")) {
      g_audio.trace_device_label = (audio_trace_label_fn)fn;
    }
    if (void *fn = alcGetProcAddress(device, "alcTraceContextLabel")) {
      g_audio.trace_context_label = (audio_trace_label_fn)fn;
    }
  }
  if (alIsExtensionPresent("AL_EXT_trace_info")) {
    if (void *fn = alGetProcAddress("alTracePushScope")) g_audio.trace_push_scope = (audio_trace_scope_fn)fn;
    if (void *fn = alGetProcAddress("alTracePopScope")) g_audio.trace_pop_scope = (audio_trace_pop_fn)fn;
    if (void *fn = alGetProcAddress("alTraceMessage")) g_audio.trace_message = (audio_trace_message_fn)fn;
    if (void *fn = alGetProcAddress("alTraceBufferLabel")) {
      g_audio.trace_buffer_label = (audio_trace_buffer_label_fn)fn;
    }
  }
}

int audio_init(void) {
  ALCdevice *device = alcOpenDevice(NULL);
  if (!device) return 0;
  ALCcontext *context = alcCreateContext(device, NULL);
  if (!context) {
    alcCloseDevice(device);
    return 0;
  }
  alcMakeContextCurrent(context);
  g_audio.device = device;
  g_audio.context = context;
  if (alIsExtensionPresent("AL_EXT_FLOAT32")) {
    g_audio.has_float32 = 1;
    g_audio.format_mono_float32 = alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
    g_audio.format_stereo_float32 = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
  }
  fetch_trace_hooks(device);
  g_audio.trace_device_label(device, "Main output device");
  g_audio.trace_context_label(context, "Main output context");
  return 1;
}

void audio_quit(void) {
  if (!g_audio.device) return;
  g_audio.trace_push_scope("audio_quit");
  alListenerf(AL_GAIN, 0.0f);
  g_audio.trace_pop_scope();
  alcMakeContextCurrent(NULL);
  alcDestroyContext(g_audio.context);
  alcCloseDevice(g_audio.device);
  g_audio.context = NULL;
  g_audio.device = NULL;
  g_audio.has_float32 = 0;
  g_audio.format_mono_float32 = 0;
  g_audio.format_stereo_float32 = 0;
}
