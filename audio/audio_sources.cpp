// Starting, updating and stopping sources, refilling streams, and the list
// of playing records. Simulation thread (stopped on the main thread at
// shutdown); the library mixes on its own thread.
#include <SDL.h>

#include <climits>

#include "audio/audio_state.h"
#include "base/log.h"

namespace {

// The library ran out of sources: said once until one can be made again.
bool source_shortage_reported = false;

// Only meaningful when has_float32 is set; every caller checks it first. Any channel count but 2
// gets the mono format.
ALenum float_format(int channels) {
  return channels == 2 ? g_audio.format_stereo_float32 : g_audio.format_mono_float32;
}

// Generates `count` library names of one kind; false (nothing made) when the
// library reports an error, which it does past its limits.
bool generate(void (*gen)(ALsizei, ALuint *), ALsizei count, ALuint *names) {
  // Clears any earlier error so the check after `gen` sees only this call; zeroing the names first
  // keeps a failed call from leaving stale values.
  alGetError();
  for (ALsizei i = 0; i < count; i++) names[i] = 0;
  gen(count, names);
  return alGetError() == AL_NO_ERROR;
}

// Wrappers give alGenSources and alGenBuffers the one signature `generate` takes.
void gen_sources(ALsizei count, ALuint *names) { alGenSources(count, names); }
void gen_buffers(ALsizei count, ALuint *names) { alGenBuffers(count, names); }

bool valid_procedural_request(const audio_source *request) {
  if (!g_audio.has_float32) return false;
  if (request->channels != 1 && request->channels != 2) return false;
  if (request->rate < 1) return false;
  if (request->kind == AUDIO_SOURCE_DYNAMIC_PROCEDURAL) return request->callback != NULL;
  // The INT_MAX / 4 bound keeps `sample_count * sizeof(float)` within the int size alBufferData
  // takes: 536870911 samples give 2147483644 bytes.
  return request->samples != NULL && request->sample_count >= 0 && request->sample_count <= INT_MAX / 4;
}

// A record without `prev` is relinked as the list head only when g_audio.playing_sources points at
// it. Clearing both links lets the record be pushed onto another list.
void unlink_playing(audio_source *source) {
  if (source->prev) {
    source->prev->next = source->next;
  } else if (g_audio.playing_sources == source) {
    g_audio.playing_sources = source->next;
  }
  if (source->next) source->next->prev = source->prev;
  source->prev = NULL;
  source->next = NULL;
}

void apply_parameters(const audio_source *source) {
  // The game's y goes to the library's z axis and height stays 0, so sounds lie in the library's
  // x–z plane.
  alSource3f(source->al_source, AL_POSITION, source->x, 0.0f, source->y);
  alSourcef(source->al_source, AL_GAIN, source->gain);
  alSourcef(source->al_source, AL_PITCH, source->pitch);
}

// Uploads the caller's samples into the record's own buffer; the record
// keeps no pointer to them.
bool start_static(audio_source *source) {
  if (!generate(gen_buffers, 1, &source->static_buffer)) return false;
  // Only whole frames: the library refuses a stereo block with half a frame.
  int count = source->sample_count - source->sample_count % source->channels;
  alBufferData(source->static_buffer, float_format(source->channels), source->samples,
               (ALsizei)(count * (int)sizeof(float)), source->rate);
  // The caller frees its array once audio_play_source returns, so no pointer to it may stay in the
  // record.
  source->samples = NULL;
  alSourcei(source->al_source, AL_BUFFER, (ALint)source->static_buffer);
  alSourcei(source->al_source, AL_LOOPING, source->looping ? AL_TRUE : AL_FALSE);
  return true;
}

// Two buffers take turns: one plays while the other is refilled. If the first fill gives nothing,
// `finished` makes the passage drop the record and `paused` keeps an empty queue from being
// played. If only the second fill fails, the single queued block plays out and then the update
// marks it finished. Returns true in both cases because the buffers exist.
bool start_stream(audio_source *source) {
  if (!generate(gen_buffers, 2, source->stream_buffers)) return false;
  source->draining = 0;
  if (!fill_procedural_buffer(source, source->stream_buffers[0])) {
    g_audio.trace_message("Failed to fill first procedural buffer!");
    source->finished = 1;
    source->paused = 1;
  } else if (!fill_procedural_buffer(source, source->stream_buffers[1])) {
    g_audio.trace_message("Failed to fill second procedural buffer!");
    source->draining = 1;
  }
  return true;
}

void start_file(audio_source *source, cached_audio_buffer *entry) {
  source->path = entry->path;
  // The count of file sources on this entry; audio_stop_source lowers it. `path` points at the
  // cache's own copy, not the caller's string.
  entry->ref_count++;
  source->cache_entry = entry;
  alSourcei(source->al_source, AL_BUFFER, (ALint)entry->al_buffer);
  alSourcei(source->al_source, AL_LOOPING, source->looping ? AL_TRUE : AL_FALSE);
  // A file source takes its channels and rate from the decoded file, replacing whatever the
  // request held.
  source->channels = entry->channels;
  source->rate = entry->rate;
}

}  // namespace

// Checks the request and fetches any cache entry before anything is allocated, then makes the
// record, then the library source, then the kind's buffers. Each failure frees only what exists by
// then, and no release hook is called, so the caller keeps its `owner` data.
audio_source *audio_play_source(const audio_source *request) {
  audio_trace_scope scope("audio_play_source");
  if (!request) return NULL;
  cached_audio_buffer *entry = NULL;
  switch (request->kind) {
    case AUDIO_SOURCE_DYNAMIC_PROCEDURAL:
    case AUDIO_SOURCE_STATIC_PROCEDURAL:
      g_audio.trace_message(request->kind == AUDIO_SOURCE_DYNAMIC_PROCEDURAL ? "dynamic procedural audio"
                                                                             : "static procedural audio");
      if (!valid_procedural_request(request)) {
        g_audio.trace_message("bogus params supplied");
        return NULL;
      }
      break;
    case AUDIO_SOURCE_FILE:
      g_audio.trace_message("audio from a file");
      // The first request for a path decodes the file; later ones reuse the entry.
      entry = audio_cache_get(request->path);
      if (!entry) {
        g_audio.trace_message("get_buffer failed!");
        return NULL;
      }
      break;
    default:
      g_audio.trace_message("unkown audio source input type?!");
      return NULL;
  }

  audio_source *source = (audio_source *)SDL_malloc(sizeof(audio_source));
  if (!source) {
    g_audio.trace_message("Out of memory!");
    return NULL;
  }
  *source = *request;
  // The request's list links are cleared so the new record belongs to no list until it is pushed
  // below.
  source->prev = NULL;
  source->next = NULL;
  source->finished = 0;
  source->static_buffer = 0;
  source->stream_buffers[0] = source->stream_buffers[1] = 0;
  // Source 0 is no source: a record without its own must never play on one.
  if (!generate(gen_sources, 1, &source->al_source)) {
    // Warned once per shortage: the flag clears as soon as a source can be made again.
    if (!source_shortage_reported) {
      host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_AUDIO, "No audio source left; new sounds are refused until others end.");
      source_shortage_reported = true;
    }
    SDL_free(source);
    return NULL;
  }
  source_shortage_reported = false;

  bool started = true;
  switch (source->kind) {
    case AUDIO_SOURCE_FILE:
      start_file(source, entry);
      break;
    case AUDIO_SOURCE_STATIC_PROCEDURAL:
      started = start_static(source);
      break;
    default:
      started = start_stream(source);
      break;
  }
  // Only static and stream starts can fail, when buffers cannot be generated; start_file has no
  // failure path.
  if (!started) {
    g_audio.trace_message("Failed to generate AL buffer!");
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_AUDIO, "No audio buffer left; a sound was refused.");
    alDeleteSources(1, &source->al_source);
    SDL_free(source);
    return NULL;
  }

  apply_parameters(source);
  // A paused record joins the list unplayed, in AL_INITIAL; a later update that finds it unpaused
  // starts it.
  if (!source->paused) alSourcePlay(source->al_source);
  source->next = g_audio.playing_sources;
  if (source->next) source->next->prev = source;
  g_audio.playing_sources = source;
  return source;
}

// False means the stream has ended, or float support or the kind is missing; nothing is queued
// then and `buffer` is left as it was.
bool fill_procedural_buffer(audio_source *source, ALuint buffer) {
  audio_trace_scope scope("fill_procedural_buffer");
  if (!g_audio.has_float32) {
    g_audio.trace_message("uhoh, no float32 support!");
    return false;
  }
  if (!source || source->kind != AUDIO_SOURCE_DYNAMIC_PROCEDURAL) {
    g_audio.trace_message("uhoh, not a procedural source!");
    return false;
  }
  int count = 0;
  float *samples = source->callback(source->userdata, &count);
  if (!samples) {
    g_audio.trace_message("Procedural callback returned NULL, we're done.");
    return false;
  }
  // A count out of range becomes 0, so an empty block is queued and still counts as a success.
  // Example: 5 stereo samples keep 4.
  if (count < 0 || count > INT_MAX / (int)sizeof(float)) count = 0;
  count -= count % source->channels;
  alBufferData(buffer, float_format(source->channels), samples, (ALsizei)(count * (int)sizeof(float)),
               source->rate);
  // The engine frees the callback's array, as the callback type requires.
  SDL_free(samples);
  alSourceQueueBuffers(source->al_source, 1, &buffer);
  return true;
}

void audio_update_source(audio_source *source) {
  audio_trace_scope scope("audio_update_source");
  if (!source) return;
  // Streams never set looping, so their `looping` field has no effect.
  if (source->kind != AUDIO_SOURCE_DYNAMIC_PROCEDURAL) {
    alSourcei(source->al_source, AL_LOOPING, source->looping ? AL_TRUE : AL_FALSE);
  }
  apply_parameters(source);
  ALint state = AL_STOPPED;
  alGetSourcei(source->al_source, AL_SOURCE_STATE, &state);

  // While paused, a playing source is paused; one already stopped, for example a file that reached
  // its end, is finished; AL_INITIAL and AL_PAUSED stay as they are.
  if (source->paused) {
    if (state == AL_PLAYING) {
      alSourcePause(source->al_source);
    } else if (state == AL_STOPPED) {
      g_audio.trace_message("Marking source as finished.");
      source->finished = 1;
    }
    return;
  }

  // Buffers the library has played are refilled and queued again in place; once `draining` is set,
  // no more are queued and the remaining ones play out.
  if (source->kind == AUDIO_SOURCE_DYNAMIC_PROCEDURAL && !source->draining) {
    ALint processed = 0;
    alGetSourcei(source->al_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; processed--) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source->al_source, 1, &buffer);
      if (!fill_procedural_buffer(source, buffer)) {
        g_audio.trace_message("Procedural buffer says stop. Marking source as draining so we don't queue more.");
        source->draining = 1;
      } else if (state == AL_STOPPED) {
        g_audio.trace_message("Streaming source appears to have suffered buffer queue starvation.");
        state = AL_PAUSED;
      }
    }
  }

  if (state == AL_INITIAL || state == AL_PAUSED) {
    alSourcePlay(source->al_source);
  } else if (state == AL_STOPPED) {
    g_audio.trace_message("Marking source as finished.");
    source->finished = 1;
  }
}

// Unlinked first so the list never reaches a freed record. The buffer is detached and the source
// deleted before the record's own buffers are deleted, since the library refuses to delete a
// buffer still in use.
void audio_stop_source(audio_source *source) {
  if (!source) return;
  audio_trace_scope scope("audio_stop_source");
  unlink_playing(source);
  alSourceStop(source->al_source);
  alSourcei(source->al_source, AL_BUFFER, 0);
  alDeleteSources(1, &source->al_source);
  switch (source->kind) {
    case AUDIO_SOURCE_DYNAMIC_PROCEDURAL:
      alDeleteBuffers(2, source->stream_buffers);
      break;
    case AUDIO_SOURCE_STATIC_PROCEDURAL:
      alDeleteBuffers(1, &source->static_buffer);
      break;
    default:
      // A file buffer belongs to the cache; only its count drops.
      if (source->cache_entry) source->cache_entry->ref_count--;
      break;
  }
  // Called before the free so the hook can still read `owner`.
  if (g_audio.release_hook) g_audio.release_hook(source);
  SDL_free(source);
}

audio_source *audio_playing_sources(void) { return g_audio.playing_sources; }

// A linear scan of the playing list, so a pointer that came back from a script handle is checked
// before anyone dereferences it.
bool audio_source_is_playing(const void *pointer) {
  if (!pointer) return false;
  for (audio_source *source = g_audio.playing_sources; source; source = source->next) {
    if (source == pointer) return true;
  }
  return false;
}

// `source` must be in the playing list. After every record worth keeping is moved, the playing
// list holds only records to stop.
void audio_keep_source(audio_source *source, audio_source **kept) {
  unlink_playing(source);
  source->next = *kept;
  if (*kept) (*kept)->prev = source;
  *kept = source;
}

// Each leftover goes through audio_stop_source, so the release hook runs for every record stopped
// here. The head of `kept` already has no `prev`, because audio_keep_source always pushes onto the
// front.
void audio_replace_playing_sources(audio_source *kept) {
  while (g_audio.playing_sources) audio_stop_source(g_audio.playing_sources);
  g_audio.playing_sources = kept;
}

void audio_set_source_release_hook(audio_source_release_hook hook) { g_audio.release_hook = hook; }
