// The audio engine's module state, shared by its files. Main thread at
// start-up and shutdown, simulation thread in between.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include "audio/audio_source.h"

typedef void (*audio_trace_label_fn)(void *object, const char *label);
typedef void (*audio_trace_scope_fn)(const char *name);
typedef void (*audio_trace_pop_fn)(void);
typedef void (*audio_trace_message_fn)(const char *text);
typedef void (*audio_trace_buffer_label_fn)(ALuint buffer, const char *label);

struct audio_engine_state {
  ALCdevice *device;
  ALCcontext *context;
  int has_float32;
  ALenum format_mono_float32;
  ALenum format_stereo_float32;
  audio_trace_label_fn trace_device_label;
  audio_trace_label_fn trace_context_label;
  audio_trace_scope_fn trace_push_scope;
  audio_trace_pop_fn trace_pop_scope;
  audio_trace_message_fn trace_message;
  audio_trace_buffer_label_fn trace_buffer_label;
  cached_audio_buffer *audio_buffer_cache;  // newest first
  audio_source *playing_sources;            // newest first
  audio_source_release_hook release_hook;
};

extern audio_engine_state g_audio;

// Opens a trace scope for the lifetime of the guard, so every way out of an
// operation closes it.
struct audio_trace_scope {
  explicit audio_trace_scope(const char *name) { g_audio.trace_push_scope(name); }
  ~audio_trace_scope() { g_audio.trace_pop_scope(); }
  audio_trace_scope(const audio_trace_scope &) = delete;
  audio_trace_scope &operator=(const audio_trace_scope &) = delete;
};

// Loads `path` into the cache on first use; NULL when it cannot be played.
cached_audio_buffer *audio_cache_get(const char *path);

// Deletes every cache entry and its buffer.
void audio_cache_clear(void);
