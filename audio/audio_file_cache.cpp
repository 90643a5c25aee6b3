// Decodes sound files (WAV through SDL, Ogg Vorbis through stb_vorbis) once
// into library buffers shared by every source of the same path.
// Simulation thread; emptied on the main thread at shutdown.
#include <SDL.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/audio_state.h"
#include "audio/vorbis_decode.h"
#include "base/file_utils.h"
#include "base/log.h"
#include "base/physfs_rwops.h"

namespace {

// Decoded samples ready for alBufferData, with the way to free them.
struct decoded_audio {
  ALenum format;
  void *samples;
  ALsizei size;
  int channels;
  int rate;
  void (*release)(void *samples);
};

void release_wav(void *samples) { SDL_FreeWAV((Uint8 *)samples); }
void release_vorbis(void *samples) { free(samples); }

ALenum wav_format(SDL_AudioFormat format, int channels) {
  bool stereo = channels == 2;
  switch (format) {
    case AUDIO_S16LSB:
      return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    case AUDIO_U8:
      return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    case AUDIO_F32LSB:
      if (!g_audio.has_float32) return AL_NONE;
      return stereo ? g_audio.format_stereo_float32 : g_audio.format_mono_float32;
    default:
      return AL_NONE;
  }
}

// False when the data chunk claims more bytes than the file holds after
// it. SDL reserves what the chunk claims before it reads (and refuses the
// file only afterwards, by the strict truncation hint below): a 150-byte
// file claiming 4 GB cost a 4 GB allocation. Leaves the stream at its start.
bool wav_data_fits(SDL_RWops *rw) {
  Sint64 file_size = SDL_RWsize(rw);
  Sint64 at = 12;  // "RIFF", its size, "WAVE"
  bool fits = true;
  while (file_size >= 0 && at + 8 <= file_size) {
    uint8_t chunk[8];
    if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, chunk, 1, 8) != 8) break;
    Sint64 size = (Sint64)chunk[4] | (Sint64)chunk[5] << 8 | (Sint64)chunk[6] << 16 | (Sint64)chunk[7] << 24;
    if (memcmp(chunk, "data", 4) == 0) {
      fits = size <= file_size - at - 8;
      break;
    }
    at += 8 + size + (size & 1);
  }
  return SDL_RWseek(rw, 0, RW_SEEK_SET) == 0 && fits;
}

bool load_wav(const char *path, decoded_audio *out) {
  SDL_RWops *rw = physfs_rwops_open_read(path);
  if (!rw) return false;
  if (!wav_data_fits(rw)) {
    SDL_RWclose(rw);
    return false;
  }
  // A data chunk that claims more bytes than the file holds is refused
  // rather than played short.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  SDL_AudioSpec spec;
  Uint8 *samples = NULL;
  Uint32 size = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &size)) return false;
  ALenum format = (spec.channels == 1 || spec.channels == 2) ? wav_format(spec.format, spec.channels) : AL_NONE;
  if (format == AL_NONE || spec.freq <= 0 || size > (Uint32)INT_MAX) {
    SDL_FreeWAV(samples);
    return false;
  }
  *out = {format, samples, (ALsizei)size, spec.channels, spec.freq, release_wav};
  g_audio.trace_message("Loaded a .wav file");
  return true;
}

bool load_vorbis(const char *path, decoded_audio *out) {
  uint64_t length = 0;
  char *bytes = lumen_read_file(path, &length);
  if (!bytes) return false;
  int channels = 0;
  int rate = 0;
  short *samples = NULL;
  int frames = vorbis_decode((const uint8_t *)bytes, (size_t)length, &channels, &rate, &samples);
  SDL_free(bytes);
  int64_t size = (int64_t)frames * channels * (int64_t)sizeof(short);
  if (frames < 1 || (channels != 1 && channels != 2) || rate <= 0 || size > INT_MAX) {
    free(samples);
    return false;
  }
  ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  *out = {format, samples, (ALsizei)size, channels, rate, release_vorbis};
  g_audio.trace_message("Loaded a .ogg file");
  return true;
}

// Paths already reported as unplayable, so a game that asks for a broken
// file every tick logs it once. Bounded; past the bound every refusal logs.
const int MAX_REPORTED_PATHS = 64;
char *reported_paths[MAX_REPORTED_PATHS];
int reported_count = 0;

int reported_index(const char *path) {
  for (int i = 0; i < reported_count; i++) {
    if (SDL_strcmp(reported_paths[i], path) == 0) return i;
  }
  return -1;
}

void report_unplayable(const char *path) {
  if (reported_index(path) >= 0) return;
  if (file_exists(path)) {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_AUDIO, "Unsupported or corrupted audio file \"%s\".", path);
  } else {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_AUDIO, "Audio file \"%s\" not found.", path);
  }
  if (reported_count < MAX_REPORTED_PATHS) {
    if (char *copy = SDL_strdup(path)) reported_paths[reported_count++] = copy;
  }
}

// A path that plays again (the file was fixed) is reported afresh if it
// breaks later.
void forget_reported(const char *path) {
  int index = reported_index(path);
  if (index < 0) return;
  SDL_free(reported_paths[index]);
  reported_paths[index] = reported_paths[--reported_count];
}

// A library that cannot make or fill a buffer refuses the file; nothing is
// cached then, so a later request tries again.
ALuint upload(const decoded_audio &audio, const char *path) {
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR || buffer == 0) {
    g_audio.trace_message("Failed to generate AL buffer!");
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_AUDIO, "No audio buffer left for \"%s\".", path);
    return 0;
  }
  g_audio.trace_buffer_label(buffer, path);
  alBufferData(buffer, audio.format, audio.samples, audio.size, audio.rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    report_unplayable(path);
    return 0;
  }
  return buffer;
}

cached_audio_buffer *load_into_cache(const char *path) {
  audio_trace_scope scope("cachenew_buffer");
  g_audio.trace_message("Load new audio file:");
  g_audio.trace_message(path);
  cached_audio_buffer *entry = (cached_audio_buffer *)SDL_calloc(1, sizeof(cached_audio_buffer));
  char *path_copy = entry ? SDL_strdup(path) : NULL;
  if (!path_copy) {
    SDL_free(entry);
    g_audio.trace_message("Out of memory!");
    return NULL;
  }
  decoded_audio audio;
  if (!load_wav(path, &audio) && !load_vorbis(path, &audio)) {
    g_audio.trace_message("Unsupported or corrupted audio file.");
    report_unplayable(path);
    SDL_free(path_copy);
    SDL_free(entry);
    return NULL;
  }
  ALuint buffer = upload(audio, path);
  audio.release(audio.samples);
  if (!buffer) {
    SDL_free(path_copy);
    SDL_free(entry);
    return NULL;
  }
  forget_reported(path);
  entry->path = path_copy;
  entry->al_buffer = buffer;
  entry->channels = audio.channels;
  entry->rate = audio.rate;
  entry->next = g_audio.audio_buffer_cache;
  g_audio.audio_buffer_cache = entry;
  return entry;
}

}  // namespace

cached_audio_buffer *audio_cached_buffer(const char *path) {
  for (cached_audio_buffer *entry = g_audio.audio_buffer_cache; entry; entry = entry->next) {
    if (SDL_strcmp(entry->path, path) == 0) return entry;
  }
  return NULL;
}

cached_audio_buffer *audio_cache_get(const char *path) {
  if (!path) return NULL;
  cached_audio_buffer *entry = audio_cached_buffer(path);
  if (entry) return entry->al_buffer ? entry : NULL;
  return load_into_cache(path);
}

void audio_cache_clear(void) {
  while (cached_audio_buffer *entry = g_audio.audio_buffer_cache) {
    g_audio.audio_buffer_cache = entry->next;
    if (entry->al_buffer) alDeleteBuffers(1, &entry->al_buffer);
    SDL_free(entry->path);
    SDL_free(entry);
  }
  while (reported_count > 0) SDL_free(reported_paths[--reported_count]);
}
