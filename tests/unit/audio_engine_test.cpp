// The audio engine on a loopback device: what plays (measured in the rendered
// mix), when a source counts as finished, the shared file cache, refused
// files and requests, streams and the source limit.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio_state.h"
#include "audio_test_support.h"
#include "tests/support/ogg_bytes.h"

namespace {

std::vector<float> sine_samples(int count, float amplitude = 0.8f) {
  std::vector<float> samples((size_t)count);
  for (int i = 0; i < count; i++) samples[(size_t)i] = amplitude * std::sin(i * 0.06f);
  return samples;
}

audio_source static_request(const std::vector<float> &samples, int channels = 1, int rate = LOOPBACK_RATE) {
  audio_source request = audio_request(AUDIO_SOURCE_STATIC_PROCEDURAL);
  request.samples = samples.data();
  request.sample_count = (int)samples.size();
  request.channels = channels;
  request.rate = rate;
  return request;
}

audio_source file_request(const char *path) {
  audio_source request = audio_request(AUDIO_SOURCE_FILE);
  request.path = path;
  return request;
}

// A stream of constant blocks that ends after `blocks` calls.
struct test_stream {
  int blocks;
  int calls = 0;
  int block_size = 2048;
};

float *stream_callback(void *userdata, int *count) {
  test_stream *stream = (test_stream *)userdata;
  if (stream->calls++ >= stream->blocks) return NULL;
  float *samples = (float *)SDL_malloc(sizeof(float) * (size_t)stream->block_size);
  for (int i = 0; i < stream->block_size; i++) samples[i] = (i % 40 < 20) ? 0.5f : -0.5f;
  *count = stream->block_size;
  return samples;
}

audio_source stream_request(test_stream *stream) {
  audio_source request = audio_request(AUDIO_SOURCE_DYNAMIC_PROCEDURAL);
  request.callback = stream_callback;
  request.userdata = stream;
  request.channels = 1;
  request.rate = LOOPBACK_RATE;
  return request;
}

}  // namespace

class AudioEngine : public LoopbackAudioTest {};

TEST_F(AudioEngine, OneSecondStaticTonePlaysThenFinishes) {
  std::vector<float> tone = sine_samples(LOOPBACK_RATE);
  audio_source request = static_request(tone);
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  // The record keeps its own buffer, never the caller's array.
  EXPECT_EQ(source->samples, nullptr);
  EXPECT_NE(source->static_buffer, 0u);
  tone.assign(tone.size(), 0.0f);

  EXPECT_GT(rms_next(0.9), 0.4);
  audio_update_source(source);
  EXPECT_FALSE(source->finished);
  std::vector<float> tail = render(0.3);
  EXPECT_GT(rms_of(tail, 0, LOOPBACK_RATE / 20), 0.3);  // the last tenth of a second still sounds
  EXPECT_LT(rms_of(tail, LOOPBACK_RATE / 5, tail.size()), 1e-4);
  audio_update_source(source);
  EXPECT_TRUE(source->finished);
  audio_stop_source(source);
  EXPECT_EQ(audio_playing_sources(), nullptr);
}

TEST_F(AudioEngine, LoopingStaticSourceRepeatsUntilStopped) {
  std::vector<float> tone = sine_samples(LOOPBACK_RATE / 4);
  audio_source request = static_request(tone);
  request.looping = 1;
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  render(1.0);
  audio_update_source(source);
  EXPECT_FALSE(source->finished);
  EXPECT_GT(rms_next(0.2), 0.4);
  audio_stop_source(source);
  EXPECT_LT(rms_next(0.1), 1e-4);
}

TEST_F(AudioEngine, ParametersReachTheSource) {
  std::vector<float> tone = sine_samples(LOOPBACK_RATE / 4);
  audio_source request = static_request(tone);
  request.looping = 1;
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  double full = rms_next(0.2);

  source->gain = 0.5f;
  source->pitch = 1.5f;
  source->x = 3.0f;
  source->y = -2.0f;
  source->z = 9.0f;
  source->looping = 0;
  audio_update_source(source);
  ALfloat gain = 0, pitch = 0, position[3] = {0, 0, 0};
  ALint looping = -1;
  alGetSourcef(source->al_source, AL_GAIN, &gain);
  alGetSourcef(source->al_source, AL_PITCH, &pitch);
  alGetSourcefv(source->al_source, AL_POSITION, position);
  alGetSourcei(source->al_source, AL_LOOPING, &looping);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  EXPECT_FLOAT_EQ(pitch, 1.5f);
  // The game's second coordinate is the library's third; z is never sent.
  EXPECT_FLOAT_EQ(position[0], 3.0f);
  EXPECT_FLOAT_EQ(position[1], 0.0f);
  EXPECT_FLOAT_EQ(position[2], -2.0f);
  EXPECT_EQ(looping, AL_FALSE);

  source->x = source->y = 0;
  audio_update_source(source);
  double half = rms_next(0.05);
  EXPECT_NEAR(half / full, 0.5, 0.1);
}

TEST_F(AudioEngine, PausedSourceWaitsThenPlaysFromTheStart) {
  std::vector<float> tone = sine_samples(LOOPBACK_RATE / 2);
  audio_source request = static_request(tone);
  request.paused = 1;
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  EXPECT_LT(rms_next(0.2), 1e-4);
  audio_update_source(source);
  EXPECT_EQ(state_of(source), AL_INITIAL);
  EXPECT_FALSE(source->finished);

  source->paused = 0;
  audio_update_source(source);
  EXPECT_EQ(state_of(source), AL_PLAYING);
  EXPECT_GT(rms_next(0.4), 0.4);

  source->paused = 1;
  audio_update_source(source);
  EXPECT_EQ(state_of(source), AL_PAUSED);
  EXPECT_LT(rms_next(0.2), 1e-4);
  source->paused = 0;
  audio_update_source(source);
  // The rest of the half second is still there after the pause.
  EXPECT_GT(rms_next(0.05), 0.4);
}

TEST_F(AudioEngine, OneWavPathIsDecodedOnceAndShared) {
  write_file("sounds/tone.wav", sine_wav(1, 22050, 1.0));
  audio_source request = file_request("sounds/tone.wav");
  audio_source *first = audio_play_source(&request);
  audio_source *second = audio_play_source(&request);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  cached_audio_buffer *entry = audio_cached_buffer("sounds/tone.wav");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(g_audio.audio_buffer_cache, entry);
  EXPECT_EQ(entry->next, nullptr);
  EXPECT_EQ(entry->ref_count, 2);
  EXPECT_EQ(first->cache_entry, entry);
  EXPECT_EQ(first->path, entry->path);
  EXPECT_EQ(first->channels, 1);
  EXPECT_EQ(first->rate, 22050);

  audio_stop_source(first);
  EXPECT_EQ(entry->ref_count, 1);
  EXPECT_EQ(audio_playing_sources(), second);
  EXPECT_GT(rms_next(0.2), 0.1);
  EXPECT_EQ(state_of(second), AL_PLAYING);
}

TEST_F(AudioEngine, WavAndOggFormatsLoad) {
  spit(root / "mono.ogg", slurp(FIXTURES_DIR "/audio/tone_mono.ogg"));
  spit(root / "stereo.ogg", slurp(FIXTURES_DIR "/audio/tone_stereo.ogg"));
  write_file("stereo.wav", sine_wav(2, 48000, 0.2));
  wav_spec u8;
  u8.bits = 8;
  write_file("u8.wav", wav_bytes(u8, std::string(2205, '\x90')));
  wav_spec f32;
  f32.format_tag = 3;
  f32.bits = 32;
  std::string floats;
  for (int i = 0; i < 2205; i++) wav_put_u32(floats, 0x3F000000u);  // 0.5f
  write_file("f32.wav", wav_bytes(f32, floats));
  // The compressed forms SDL decodes to 16-bit: square waves at full scale
  // (mu-law 0x00 and 0x80, A-law 0x2A and 0xAA; IMA ADPCM steps at the
  // largest size, up then down).
  std::string mu, a;
  for (int i = 0; i < 2205; i++) {
    mu.push_back(i % 40 < 20 ? '\x00' : '\x80');
    a.push_back(i % 40 < 20 ? '\x2A' : '\xAA');
  }
  wav_spec mulaw;
  mulaw.format_tag = 7;
  mulaw.bits = 8;
  write_file("mulaw.wav", wav_bytes(mulaw, mu));
  wav_spec alaw;
  alaw.format_tag = 6;
  alaw.bits = 8;
  write_file("alaw.wav", wav_bytes(alaw, a));
  wav_spec ima;
  ima.format_tag = 0x11;
  ima.bits = 4;
  ima.block_align = 256;  // a 4-byte header, then 505 samples a block
  std::string blocks;
  for (int b = 0; b < 5; b++) {
    blocks += std::string("\0\0\x58\0", 4);  // first sample 0, step index 88
    for (int i = 0; i < 252; i++) blocks.push_back(i % 20 < 10 ? '\x77' : '\xFF');
  }
  write_file("ima.wav", wav_bytes(ima, blocks));

  struct expected {
    const char *path;
    int channels;
    int rate;
  } cases[] = {{"mono.ogg", 1, 22050},  {"stereo.ogg", 2, 22050}, {"stereo.wav", 2, 48000},
               {"u8.wav", 1, 22050},    {"f32.wav", 1, 22050},    {"mulaw.wav", 1, 22050},
               {"alaw.wav", 1, 22050},  {"ima.wav", 1, 22050}};
  for (const expected &c : cases) {
    audio_source request = file_request(c.path);
    audio_source *source = audio_play_source(&request);
    ASSERT_NE(source, nullptr) << c.path;
    EXPECT_EQ(source->channels, c.channels) << c.path;
    EXPECT_EQ(source->rate, c.rate) << c.path;
    EXPECT_GT(rms_next(0.05), 0.05) << c.path;
    audio_stop_source(source);
  }
  EXPECT_EQ(log_text, "");
}

TEST_F(AudioEngine, BrokenFilesAreRefusedWithOneLogLineEach) {
  std::string ogg = slurp(FIXTURES_DIR "/audio/tone_mono.ogg");
  vorbis_file_parts tone = vorbis_split(ogg);
  auto comments = [&](int64_t vendor_claim, int64_t count_claim, std::vector<vorbis_comment> list) {
    return vorbis_with_comments(tone, vorbis_comment_packet("lumen", list, vendor_claim, count_claim), true);
  };
  wav_spec lying_length;
  lying_length.data_size_claim = 1000000;
  wav_spec huge_length;
  huge_length.data_size_claim = 0xFFFFFF00u;
  wav_spec no_channels;
  no_channels.channels = 0;
  wav_spec no_rate;
  no_rate.rate = 0;
  wav_spec pcm24;
  pcm24.bits = 24;
  wav_spec pcm32;
  pcm32.bits = 32;
  wav_spec float64;
  float64.format_tag = 3;
  float64.bits = 64;
  wav_spec three_channels;
  three_channels.channels = 3;
  struct broken {
    const char *path;
    std::string bytes;
  } cases[] = {
      {"empty.wav", ""},
      {"text.wav", "this is not a sound"},
      {"long_data.wav", wav_bytes(lying_length, sine_pcm16(1, 22050, 0.1))},
      {"huge_data.wav", wav_bytes(huge_length, sine_pcm16(1, 22050, 0.1))},
      {"no_channels.wav", wav_bytes(no_channels, sine_pcm16(1, 22050, 0.1))},
      {"no_rate.wav", wav_bytes(no_rate, sine_pcm16(1, 22050, 0.1))},
      {"pcm24.wav", wav_bytes(pcm24, std::string(3 * 2205, '\x10'))},
      {"pcm32.wav", wav_bytes(pcm32, std::string(4 * 2205, '\x10'))},
      {"float64.wav", wav_bytes(float64, std::string(8 * 2205, '\0'))},
      {"three_channels.wav", wav_bytes(three_channels, sine_pcm16(3, 22050, 0.1))},
      {"header_only.wav", sine_wav(1, 22050, 0.1).substr(0, 44 - 8)},
      {"empty.ogg", ""},
      {"cut.ogg", ogg.substr(0, 300)},
      {"cut_late.ogg", ogg.substr(0, ogg.size() / 2 + 1)},
      // Lengths in the comment header that the packet does not hold: the
      // decoder allocated what they claimed (1.9 GB for the vendor, filled a
      // byte at a time), or gave up part way through the comment list and
      // freed entries it never wrote (the process aborted).
      {"vendor_claims_gigabytes.ogg", comments(0x71000000, -1, {{"TITLE=tone"}})},
      {"comment_list_fails.ogg", comments(-1, -1, {{"", 0xFFFFFFFF}, {"TITLE=tone"}, {"ARTIST=me"}})},
      {"comment_list_fails_late.ogg", comments(-1, 3, {{"TITLE=tone"}, {"ARTIST=me", 0xFFFFFFF0}})},
      {"comment_claims_more.ogg", comments(-1, -1, {{"TITLE=tone", 4000}})},
      {"comment_count_claims_more.ogg", comments(-1, 0x20000000, {{"TITLE=tone"}})},
  };
  for (const broken &c : cases) write_file(c.path, c.bytes);
  for (const broken &c : cases) {
    for (int attempt = 0; attempt < 2; attempt++) {
      audio_source request = file_request(c.path);
      EXPECT_EQ(audio_play_source(&request), nullptr) << c.path;
      EXPECT_EQ(audio_cached_buffer(c.path), nullptr) << c.path;
    }
    std::string line = std::string("AUDIO: Unsupported or corrupted audio file \"") + c.path + "\".\n";
    EXPECT_EQ(count_in(log_text, line), 1u) << c.path << "\n" << log_text;
  }
  audio_source missing = file_request("sounds/missing.wav");
  EXPECT_EQ(audio_play_source(&missing), nullptr);
  EXPECT_NE(log_text.find("AUDIO: Audio file \"sounds/missing.wav\" not found.\n"), std::string::npos);
  EXPECT_EQ(audio_playing_sources(), nullptr);
}

// Comments are free text: a comment header long enough to run over several
// pages is read across them, and the sound plays.
TEST_F(AudioEngine, OggWithACommentHeaderOverSeveralPagesPlays) {
  vorbis_file_parts tone = vorbis_split(slurp(FIXTURES_DIR "/audio/tone_mono.ogg"));
  std::string cover = "METADATA_BLOCK_PICTURE=" + std::string(100000, 'p');
  std::string packet = vorbis_comment_packet("lumen", {{"TITLE=tone"}, {cover}, {"ARTIST=me"}});
  write_file("long_comments.ogg", vorbis_with_comments(tone, packet, true));
  audio_source request = file_request("long_comments.ogg");
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr) << log_text;
  EXPECT_EQ(source->channels, 1);
  EXPECT_GT(rms_next(0.05), 0.05);
  EXPECT_EQ(log_text, "");
}

// A length the file does not hold costs what the file holds, not what the
// length claims: loading a 1.9 GB vendor claim touched 1.84 GB, a page at a
// time, for 10 s. Counted in this thread's page faults, against the claim.
TEST_F(AudioEngine, LyingOggLengthsCostNoMoreThanTheFile) {
  vorbis_file_parts tone = vorbis_split(slurp(FIXTURES_DIR "/audio/tone_mono.ogg"));
  const int64_t claim = 0x71000000;
  write_file("vendor.ogg", vorbis_with_comments(tone, vorbis_comment_packet("lumen", {}, claim), false));
  struct rusage before, after;
  getrusage(RUSAGE_THREAD, &before);
  audio_source request = file_request("vendor.ogg");
  EXPECT_EQ(audio_play_source(&request), nullptr);
  getrusage(RUSAGE_THREAD, &after);
  long pages_touched = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
  EXPECT_LT(pages_touched, claim / 4096 / 100) << "the decoder filled what the length claims";
}

// The same for a WAV: SDL reserved the bytes a data chunk claims before it
// read them (4 GB for this 150-byte file; under the sanitizers the
// reservation was filled and took seconds). The largest block asked of SDL's
// allocator while loading, against the claim.
namespace {
size_t largest_sdl_request;
SDL_malloc_func sdl_malloc;
SDL_calloc_func sdl_calloc;
SDL_realloc_func sdl_realloc;
SDL_free_func sdl_free;
void *noting_malloc(size_t size) {
  largest_sdl_request = std::max(largest_sdl_request, size);
  return sdl_malloc(size);
}
void *noting_realloc(void *memory, size_t size) {
  largest_sdl_request = std::max(largest_sdl_request, size);
  return sdl_realloc(memory, size);
}
}  // namespace

TEST_F(AudioEngine, ALyingWavLengthCostsNoMoreThanTheFile) {
  wav_spec huge_length;
  huge_length.data_size_claim = 0xFFFFFF00u;
  std::string bytes = wav_bytes(huge_length, sine_pcm16(1, 22050, 0.01));
  write_file("huge_data.wav", bytes);
  SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
  largest_sdl_request = 0;
  SDL_SetMemoryFunctions(noting_malloc, sdl_calloc, noting_realloc, sdl_free);
  audio_source request = file_request("huge_data.wav");
  EXPECT_EQ(audio_play_source(&request), nullptr);
  SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);
  EXPECT_LT(largest_sdl_request, 100 * bytes.size()) << "SDL reserved what the data chunk claims";
}

// A broken setup header leaves nothing behind: stb_vorbis returned from a
// sparse codebook without freeing its lengths, 12 MB at each attempt to load
// this 4 KB file (found by fuzzing). Heap growth over five more attempts,
// against the file's size.
TEST_F(AudioEngine, ABrokenSetupHeaderLeavesNothingBehind) {
  std::string bytes = slurp(FIXTURES_DIR "/audio/broken_setup_header.ogg");
  write_file("broken_setup.ogg", bytes);
  auto heap_in_use = [] {
    struct mallinfo2 info = mallinfo2();
    return (int64_t)(info.uordblks + info.hblkhd);
  };
  auto attempt = [&] {
    audio_source request = file_request("broken_setup.ogg");
    EXPECT_EQ(audio_play_source(&request), nullptr);
  };
  attempt();
  int64_t after_one = heap_in_use();
  for (int i = 0; i < 5; i++) attempt();
  EXPECT_LT(heap_in_use() - after_one, 100 * (int64_t)bytes.size());
  EXPECT_EQ(count_in(log_text, "Unsupported or corrupted audio file \"broken_setup.ogg\""), 1u) << log_text;
}

TEST_F(AudioEngine, BogusRequestsAreRefused) {
  std::vector<float> tone = sine_samples(100);
  test_stream stream{5};
  struct bogus {
    const char *what;
    audio_source request;
  } cases[] = {
      {"three channels", static_request(tone, 3)},
      {"no channels", static_request(tone, 0)},
      {"rate 0", static_request(tone, 1, 0)},
      {"negative rate", static_request(tone, 1, -5)},
      {"no samples", static_request(tone)},
      {"no callback", stream_request(&stream)},
      {"no path", file_request(NULL)},
      {"unknown kind", audio_request(7)},
  };
  cases[4].request.samples = NULL;
  cases[5].request.callback = NULL;
  for (const bogus &c : cases) EXPECT_EQ(audio_play_source(&c.request), nullptr) << c.what;
  EXPECT_EQ(stream.calls, 0);
  EXPECT_EQ(audio_playing_sources(), nullptr);

  // Zero samples are allowed: a source that ends at once.
  audio_source empty = static_request(tone);
  empty.sample_count = 0;
  audio_source *source = audio_play_source(&empty);
  ASSERT_NE(source, nullptr);
  render(0.05);
  audio_update_source(source);
  EXPECT_TRUE(source->finished);
}

TEST_F(AudioEngine, StreamPlaysItsBlocksThenDrainsAndFinishes) {
  test_stream stream{6};
  audio_source request = stream_request(&stream);
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(stream.calls, 2);  // two buffers filled at the start
  EXPECT_FALSE(source->draining);
  int updates = 0;
  double loudest = 0;
  while (!source->finished && updates < 40) {
    loudest = std::max(loudest, rms_next(0.02));
    audio_update_source(source);
    updates++;
  }
  EXPECT_TRUE(source->finished);
  EXPECT_TRUE(source->draining);
  EXPECT_GT(loudest, 0.4);
  // Six blocks of 2048 samples are about 0.28 s: every block was played.
  EXPECT_GE(updates, 13);
  EXPECT_LE(updates, 17);
}

TEST_F(AudioEngine, StreamThatEndsAtOnceIsCreatedFinished) {
  test_stream stream{0};
  audio_source request = stream_request(&stream);
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->finished);
  EXPECT_TRUE(source->paused);

  test_stream one_block{1};
  audio_source one_request = stream_request(&one_block);
  audio_source *one = audio_play_source(&one_request);
  ASSERT_NE(one, nullptr);
  EXPECT_FALSE(one->finished);
  EXPECT_TRUE(one->draining);
}

TEST_F(AudioEngine, StarvedStreamRestartsWhenABlockArrives) {
  test_stream stream{1000};
  stream.block_size = 441;  // 10 ms, far less than the gap between updates
  audio_source request = stream_request(&stream);
  audio_source *source = audio_play_source(&request);
  ASSERT_NE(source, nullptr);
  render(0.1);
  EXPECT_EQ(state_of(source), AL_STOPPED);
  audio_update_source(source);
  EXPECT_FALSE(source->finished);
  EXPECT_EQ(state_of(source), AL_PLAYING);
  EXPECT_GT(rms_next(0.015), 0.3);
}

TEST_F(AudioEngine, SourcesPastTheLimitAreRefusedNeverShared) {
  std::vector<float> tone = sine_samples(10);
  std::vector<audio_source *> made;
  std::vector<ALuint> names;
  for (int i = 0; i < AUDIO_MAX_SOURCES + 20; i++) {
    audio_source request = static_request(tone);
    request.paused = 1;
    if (audio_source *source = audio_play_source(&request)) {
      made.push_back(source);
      names.push_back(source->al_source);
    }
  }
  EXPECT_GT(made.size(), 256u);
  EXPECT_LE(made.size(), (size_t)AUDIO_MAX_SOURCES);
  std::sort(names.begin(), names.end());
  EXPECT_NE(names.front(), 0u);
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(count_in(log_text, "AUDIO: No audio source left"), 1u) << log_text;

  // Once one ends, a new one can start again.
  audio_stop_source(made.back());
  audio_source request = static_request(tone);
  EXPECT_NE(audio_play_source(&request), nullptr);
}

TEST_F(AudioEngine, StopNullDoesNothingAndQuitEmptiesEverything) {
  audio_stop_source(NULL);
  write_file("a.wav", sine_wav(1, 22050, 0.1));
  std::vector<float> tone = sine_samples(100);
  audio_source file = file_request("a.wav");
  audio_source samples = static_request(tone);
  test_stream stream{100};
  audio_source streamed = stream_request(&stream);
  ASSERT_NE(audio_play_source(&file), nullptr);
  ASSERT_NE(audio_play_source(&samples), nullptr);
  ASSERT_NE(audio_play_source(&streamed), nullptr);
  audio_quit();
  EXPECT_EQ(audio_playing_sources(), nullptr);
  EXPECT_EQ(g_audio.audio_buffer_cache, nullptr);
  EXPECT_EQ(g_audio.device, nullptr);
  EXPECT_EQ(g_audio.has_float32, 0);
}
