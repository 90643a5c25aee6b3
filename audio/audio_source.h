// Playing sounds: one record per source (a whole file, a block of float
// samples, or a stream of float blocks pulled from a callback) and the
// operations that start, update and stop them. Simulation thread only.
#pragma once
#include <AL/al.h>

enum audio_source_kind {
  AUDIO_SOURCE_FILE = 0,
  AUDIO_SOURCE_STATIC_PROCEDURAL = 1,
  AUDIO_SOURCE_DYNAMIC_PROCEDURAL = 2,
};

// Returns a new SDL_malloc'd array of float samples and stores their number
// in `count`, or NULL when the stream has ended. The engine frees the array.
typedef float *(*procedural_audio_callback)(void *userdata, int *count);

// One decoded file, shared by every source of the same path.
struct cached_audio_buffer {
  char *path;
  ALuint al_buffer;
  int ref_count;  // file sources made on it and not yet stopped
  int channels;
  int rate;
  cached_audio_buffer *next;
};

struct audio_source {
  int kind;
  // File sources.
  const char *path;
  cached_audio_buffer *cache_entry;
  // Static sources. The samples are uploaded when the source starts; the
  // record never keeps the caller's array (the pointer is cleared).
  const float *samples;
  int sample_count;
  ALuint static_buffer;
  // Streamed sources.
  procedural_audio_callback callback;
  void *userdata;
  int draining;
  ALuint stream_buffers[2];

  int channels;
  int rate;
  float x, y, z;  // z is carried, never sent
  float gain, pitch;
  int looping, paused, finished;
  ALuint al_source;
  // Whoever started the source keeps its own data here; the engine never
  // reads it and hands it back to the release hook.
  void *owner;
  audio_source *prev, *next;
};

// Starts a source from a zeroed request filled by the caller. The new record
// is at the front of the playing list and plays unless paused; NULL when the
// request is refused.
audio_source *audio_play_source(const audio_source *request);

// Applies the record's parameters, refills a stream and detects the end.
void audio_update_source(audio_source *source);

// Stops the source, unlinks and frees the record and its own buffers. NULL
// does nothing.
void audio_stop_source(audio_source *source);

// True when the callback gave a block, now in `buffer` and queued.
bool fill_procedural_buffer(audio_source *source, ALuint buffer);

// The playing list, newest first.
audio_source *audio_playing_sources(void);

// True when `pointer` is a record of the playing list. Lets a caller check a
// pointer it got from outside before it uses it as a record.
bool audio_source_is_playing(const void *pointer);

// Moves a record of the playing list to the front of `kept`.
void audio_keep_source(audio_source *source, audio_source **kept);

// Stops every record still in the playing list, then makes `kept` the
// playing list.
void audio_replace_playing_sources(audio_source *kept);

// Called with each record just before it is freed, whoever stops it.
typedef void (*audio_source_release_hook)(audio_source *source);
void audio_set_source_release_hook(audio_source_release_hook hook);

// The file cache entry of `path`, or NULL (for tests and diagnostics).
cached_audio_buffer *audio_cached_buffer(const char *path);
