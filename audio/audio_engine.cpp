// Opens and closes the playback device and its context, and learns which
// optional library features (float samples, trace hooks) exist. Main thread.
#include "audio/audio_engine.h"

#include <SDL.h>

#include <cstddef>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/audio_state.h"
#include "base/log.h"

static void trace_noop_label(void *, const char *) {}
static void trace_noop_scope(const char *) {}
static void trace_noop_pop(void) {}
static void trace_noop_buffer_label(ALuint, const char *) {}

// Without a trace extension the engine's diagnostics are debug lines of the
// audio log category: hidden unless SDL's log priorities ask for them.
static void trace_to_debug_log(const char *text) {
  host_log(SDL_LOG_PRIORITY_DEBUG, HOST_LOG_AUDIO, "%s", text);
}

audio_engine_state g_audio = {
    NULL, NULL, 0, 0, 0,
    trace_noop_label, trace_noop_label, trace_noop_scope, trace_noop_pop, trace_to_debug_log,
    trace_noop_buffer_label,
    NULL, NULL, NULL,
};

// Every hook is reset first, so a device opened after an earlier one never keeps entry points
// fetched from the earlier one. A hook is then replaced only when its extension is present and the
// library resolves the name. The AL checks act on the current context, so this must run after
// alcMakeContextCurrent.
static void fetch_trace_hooks(ALCdevice *device) {
  g_audio.trace_device_label = trace_noop_label;
  g_audio.trace_context_label = trace_noop_label;
  g_audio.trace_push_scope = trace_noop_scope;
  g_audio.trace_pop_scope = trace_noop_pop;
  g_audio.trace_message = trace_to_debug_log;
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

bool audio_init_device(ALCdevice *device, const ALCint *format_attributes) {
  if (!device) return false;
  // The library's default of 256 sources is too few for busy games; the
  // split between mono and stereo is only a hint, any source plays either.
  const int stereo_sources = 32;
  // Key/value pairs ended by 0: with AUDIO_MAX_SOURCES at 1024 this asks for 992 mono and 32
  // stereo sources.
  ALCint attributes[32] = {ALC_MONO_SOURCES, AUDIO_MAX_SOURCES - stereo_sources, ALC_STEREO_SOURCES,
                           stereo_sources};
  size_t used = 4;
  // Copies caller pairs until their 0 key; `used + 3 < 32` keeps room for a pair plus the
  // terminator, so at most 13 pairs are taken (used goes 4 to 30) and any more are dropped.
  for (size_t i = 0; format_attributes && format_attributes[i] && used + 3 < SDL_arraysize(attributes); i += 2) {
    attributes[used++] = format_attributes[i];
    attributes[used++] = format_attributes[i + 1];
  }
  attributes[used] = 0;
  ALCcontext *context = alcCreateContext(device, attributes);
  // The device is closed here, so a caller must not close it again after a false return.
  if (!context) {
    alcCloseDevice(device);
    return false;
  }
  // The context must be current before the alIsExtensionPresent and alGetEnumValue calls below,
  // which act on the current context.
  alcMakeContextCurrent(context);
  g_audio.device = device;
  g_audio.context = context;
  if (alIsExtensionPresent("AL_EXT_FLOAT32")) {
    g_audio.has_float32 = 1;
    g_audio.format_mono_float32 = alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
    g_audio.format_stereo_float32 = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
  }
  fetch_trace_hooks(device);
  // Labels are set after fetch_trace_hooks so they reach the real entry points when present.
  g_audio.trace_device_label(device, "Main output device");
  g_audio.trace_context_label(context, "Main output context");
  return true;
}

// A failed open passes NULL, which audio_init_device refuses.
bool audio_init(void) { return audio_init_device(alcOpenDevice(NULL), NULL); }

void audio_quit(void) {
  // A NULL device means never opened or already closed, so a second call does nothing.
  if (!g_audio.device) return;
  {
    // The inner braces make `scope` end while the context is still current.
    audio_trace_scope scope("audio_quit");
    alListenerf(AL_GAIN, 0.0f);
    while (g_audio.playing_sources) audio_stop_source(g_audio.playing_sources);
    // The cache is emptied only after every source is stopped, since file sources play on cached
    // buffers.
    audio_cache_clear();
  }
  alcMakeContextCurrent(NULL);
  alcDestroyContext(g_audio.context);
  alcCloseDevice(g_audio.device);
  // Cleared so a later audio_init starts fresh and a repeated audio_quit returns early.
  g_audio.context = NULL;
  g_audio.device = NULL;
  g_audio.has_float32 = 0;
  g_audio.format_mono_float32 = 0;
  g_audio.format_stereo_float32 = 0;
}
