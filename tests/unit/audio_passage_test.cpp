// The tick's audio passage against a bare interpreter and a loopback device:
// entries start, change and stop sources; invalid entries and ended sources
// leave args.audio; a :cptr can only ever reach a live source of its own.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <string>

#include "audio/audio_passage.h"
#include "audio/audio_state.h"
#include "audio_test_support.h"
#include "base/cptr.h"
#include "host/ffi_module.h"

namespace {

const char *const TEST_RUNTIME =
    "class AudioTestRuntime\n"
    "  attr_accessor :audio\n"
    "end\n"
    "$runtime = AudioTestRuntime.new\n"
    "$runtime.audio = {}\n"
    "def tone(seconds, amplitude = 0.8)\n"
    "  Array.new((44100 * seconds).to_i) { |i| amplitude * Math.sin(i * 0.06) }\n"
    "end\n"
    "$runtime";

}  // namespace

class AudioPassage : public LoopbackAudioTest {
 protected:
  void SetUp() override {
    LoopbackAudioTest::SetUp();
    mrb = mrb_open();
    state.mrb = mrb;
    bind_ffi_module(&state);
    runtime = mrb_load_string(mrb, TEST_RUNTIME);
    ASSERT_EQ(mrb->exc, nullptr);
    mrb_gc_register(mrb, runtime);
  }

  void TearDown() override {
    // Sources go before the interpreter that holds their handles.
    audio_quit();
    mrb_close(mrb);
    LoopbackAudioTest::TearDown();
  }

  // Runs script code; the answer's inspect text, or the exception's.
  std::string ruby(const char *code) {
    mrb_value value = mrb_load_string(mrb, code);
    if (mrb->exc) {
      mrb_value exc = mrb_obj_value(mrb->exc);
      mrb->exc = NULL;
      mrb_value text = mrb_inspect(mrb, exc);
      return "raised: " + std::string(RSTRING_PTR(text), RSTRING_LEN(text));
    }
    mrb_value text = mrb_inspect(mrb, value);
    return std::string(RSTRING_PTR(text), RSTRING_LEN(text));
  }

  void passage() {
    audio_passage(mrb, runtime);
    EXPECT_EQ(mrb->exc, nullptr);
  }

  audio_source *record_of(const char *key) {
    std::string code = std::string("e = $runtime.audio[:") + key + "]; e.is_a?(Hash) ? e[:cptr] : nil";
    mrb_value cptr = mrb_load_string(mrb, code.c_str());
    return (audio_source *)cptr_get(mrb, cptr);
  }

  int playing_count() {
    int count = 0;
    for (audio_source *s = audio_playing_sources(); s; s = s->next) count++;
    return count;
  }

  mrb_state *mrb = nullptr;
  host_state state{};
  mrb_value runtime;
};

TEST_F(AudioPassage, ToneEntryPlaysOnceAndIsRemoved) {
  // Channels and rate may be Floats, taken truncated.
  ruby("$runtime.audio[:tone] = { input: [1.9, 44100.7, tone(0.5)] }");
  passage();
  EXPECT_EQ(ruby("$runtime.audio[:tone][:cptr].class"), "FFI::CPtr");
  audio_source *record = record_of("tone");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, AUDIO_SOURCE_STATIC_PROCEDURAL);
  EXPECT_EQ(record->rate, 44100);
  EXPECT_GT(rms_next(0.4), 0.4);
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:tone]");
  render(0.2);
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[]");
  EXPECT_EQ(audio_playing_sources(), nullptr);
}

TEST_F(AudioPassage, InvalidEntriesAreRemovedInTheNextPassage) {
  ruby("$runtime.audio = {\n"
       "  ok: { input: [1, 44100, tone(1)] },\n"
       "  no_input: { gain: 1 },\n"
       "  two_elements: { input: [1, 44100] },\n"
       "  number: { input: 5 },\n"
       "  symbol: { input: :bang },\n"
       "  not_a_hash: 42,\n"
       "  cptr_false: { input: [1, 44100, tone(1)], cptr: false },\n"
       "  cptr_text: { input: [1, 44100, tone(1)], cptr: 'x' },\n"
       "  foreign_cptr: { input: [1, 44100, tone(1)], cptr: FFI::CPtr.new },\n"
       "  not_callable: { input: [1, 44100, :nope] },\n"
       "  three_channels: { input: [3, 44100, [0.1, 0.2, 0.3]] },\n"
       "  float_rate_nan: { input: [1, 0.0 / 0, [0.1]] },\n"
       "  missing_file: { input: 'sounds/none.wav' },\n"
       "  nul_in_path: { input: \"a\\0b.wav\" },\n"
       "  'string key' => { input: [] },\n"
       "}");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:ok]");
  EXPECT_EQ(playing_count(), 1);
}

TEST_F(AudioPassage, EntryValuesReachTheSourceEveryTick) {
  ruby("$runtime.audio[:m] = { input: [1, 44100, tone(0.25)], gain: 1, pitch: 2, x: 4, y: 5.5, z: 9,"
       " looping: 'yes' }");
  passage();
  audio_source *record = record_of("m");
  ASSERT_NE(record, nullptr);
  ALfloat gain = 0, pitch = 0, position[3] = {0, 0, 0};
  ALint looping = 0;
  alGetSourcef(record->al_source, AL_GAIN, &gain);
  alGetSourcef(record->al_source, AL_PITCH, &pitch);
  alGetSourcefv(record->al_source, AL_POSITION, position);
  alGetSourcei(record->al_source, AL_LOOPING, &looping);
  EXPECT_FLOAT_EQ(gain, 1.0f);  // an Integer gain is the same as a Float one
  EXPECT_FLOAT_EQ(pitch, 2.0f);
  EXPECT_FLOAT_EQ(position[0], 4.0f);
  EXPECT_FLOAT_EQ(position[2], 5.5f);
  EXPECT_FLOAT_EQ(record->z, 9.0f);
  EXPECT_EQ(looping, AL_TRUE);

  // Wrong types give the defaults.
  ruby("e = $runtime.audio[:m]; e[:gain] = 0.25; e[:pitch] = 'fast'; e[:x] = nil; e[:paused] = true");
  passage();
  alGetSourcef(record->al_source, AL_GAIN, &gain);
  alGetSourcef(record->al_source, AL_PITCH, &pitch);
  alGetSourcefv(record->al_source, AL_POSITION, position);
  EXPECT_FLOAT_EQ(gain, 0.25f);
  EXPECT_FLOAT_EQ(pitch, 1.0f);
  EXPECT_FLOAT_EQ(position[0], 0.0f);
  EXPECT_EQ(state_of(record), AL_PAUSED);
  EXPECT_LT(rms_next(0.1), 1e-4);

  ruby("$runtime.audio[:m].delete(:paused)");
  passage();
  EXPECT_EQ(state_of(record), AL_PLAYING);
  render(1.0);
  passage();  // still looping
  EXPECT_EQ(record_of("m"), record);
}

TEST_F(AudioPassage, DeletedOrReplacedEntriesStopTheirSources) {
  ruby("$runtime.audio[:a] = { input: [1, 44100, tone(2)] }; $runtime.audio[:b] = { input: [1, 44100, tone(2)] }");
  passage();
  ASSERT_EQ(playing_count(), 2);
  audio_source *old_b = record_of("b");
  ruby("$old_a = $runtime.audio.delete(:a); $runtime.audio[:b] = { input: [1, 44100, tone(2)] }");
  passage();
  EXPECT_EQ(playing_count(), 1);
  EXPECT_NE(record_of("b"), nullptr);
  EXPECT_NE(record_of("b"), old_b);
  // The handle of a stopped source points at nothing any more.
  EXPECT_EQ(cptr_get(mrb, mrb_load_string(mrb, "$old_a[:cptr]")), nullptr);
}

TEST_F(AudioPassage, AHandleHasOneOwnerAndDiesWithItsSource) {
  ruby("$runtime.audio[:a] = { input: [1, 44100, tone(2)] }");
  passage();
  audio_source *record = record_of("a");
  ASSERT_NE(record, nullptr);

  // A copy of the entry under a second key: the first keeps the source.
  ruby("$runtime.audio[:copy] = $runtime.audio[:a].dup");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:a]");
  EXPECT_EQ(record_of("a"), record);

  // The same Hash under two keys: one owner again.
  ruby("$runtime.audio[:same] = $runtime.audio[:a]");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:a]");
  EXPECT_EQ(playing_count(), 1);

  // Moved to another key, the entry keeps its source.
  ruby("$runtime.audio[:moved] = $runtime.audio.delete(:a)");
  passage();
  EXPECT_EQ(record_of("moved"), record);

  // Put back after its source was stopped: removed without touching it,
  // even when a new source now lives at the freed record's address.
  ruby("$kept = $runtime.audio.delete(:moved)");
  passage();
  EXPECT_EQ(playing_count(), 0);
  ruby("$runtime.audio[:fresh] = { input: [1, 44100, tone(2)] }");
  passage();
  ruby("$runtime.audio[:back] = $kept; $runtime.audio[:dup_handle] = { input: 'x.wav', cptr: $kept[:cptr].dup }");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:fresh]");
  EXPECT_EQ(playing_count(), 1);
}

TEST_F(AudioPassage, HandlesOfDroppedEntriesSurviveCollection) {
  ruby("$runtime.audio[:a] = { input: [1, 44100, tone(2)] }");
  passage();
  ruby("$runtime.audio.delete(:a); GC.start");
  mrb_full_gc(mrb);
  passage();  // stops the source and clears its handle, which must still exist
  EXPECT_EQ(playing_count(), 0);
}

TEST_F(AudioPassage, StreamKeepsPlayingUntilItsCallableSaysStop) {
  ruby("$calls = 0\n"
       "$stop = false\n"
       "$runtime.audio[:s] = { input: [2, 44100, -> { $calls += 1; $stop ? nil : Array.new(4096) { |i| i % 40 < 20 ? 0.5 : -0.5 } }] }");
  passage();
  EXPECT_EQ(ruby("$calls"), "2");
  double quietest = 1;
  for (int tick = 0; tick < 30; tick++) {
    quietest = std::min(quietest, rms_next(1.0 / 60));
    passage();
  }
  EXPECT_GT(quietest, 0.3);
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:s]");
  // Blocks of 2048 frames, about 46 ms: half a second asks for ten more.
  EXPECT_GE(std::stoi(ruby("$calls")), 11);

  // The callable is read again every tick; the rest of :input is not.
  ruby("$other = 0; $runtime.audio[:s][:input] = [1, 8000, -> { $other += 1; $stop ? nil : Array.new(4096, 0.5) }]");
  for (int tick = 0; tick < 10; tick++) {
    render(1.0 / 60);
    passage();
  }
  EXPECT_GE(std::stoi(ruby("$other")), 2);
  EXPECT_EQ(record_of("s")->channels, 2);
  EXPECT_EQ(record_of("s")->rate, 44100);

  ruby("$stop = true");
  for (int tick = 0; tick < 20; tick++) {
    render(1.0 / 60);
    passage();
  }
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[]");
}

TEST_F(AudioPassage, ARaisingCallableIsLoggedAndEndsTheStream) {
  ruby("$calls = 0\n"
       "$runtime.audio[:s] = { input: [1, 44100, -> { $calls += 1; raise 'no more samples' if $calls == 3;"
       " Array.new(2048, 0.25) }] }");
  for (int tick = 0; tick < 20; tick++) {
    passage();
    render(1.0 / 60);
  }
  EXPECT_NE(log_text.find("no more samples"), std::string::npos) << log_text;
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[]");
  EXPECT_EQ(ruby("$calls"), "3");
}

TEST_F(AudioPassage, OddShapesOfTheHashAreSurvived) {
  ruby("$runtime.audio[:a] = { input: [1, 44100, tone(2)] }");
  passage();
  // Not a Hash: sources are left as they are until it is one again.
  ruby("$saved = $runtime.audio; $runtime.audio = nil");
  passage();
  EXPECT_EQ(playing_count(), 1);
  ruby("$runtime.audio = $saved");
  passage();
  EXPECT_EQ(playing_count(), 1);

  // Frozen entries cannot carry a handle; a frozen Hash keeps its keys but
  // its entries still play.
  ruby("$runtime.audio[:frozen] = { input: [1, 44100, tone(1)] }.freeze");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.key?(:frozen)"), "false");
  ruby("$runtime.audio = { bad: 1, new: { input: [1, 44100, tone(1)] } }.freeze");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:bad, :new]");
  EXPECT_EQ(playing_count(), 1);
  EXPECT_NE(record_of("new"), nullptr);

  // A raising `audio` is logged like any other call into the script.
  ruby("class AudioTestRuntime; def audio; raise 'audio broke'; end; end");
  passage();
  EXPECT_NE(log_text.find("audio broke"), std::string::npos);
}

TEST_F(AudioPassage, FilesPlayFromTheirPath) {
  write_file("sounds/bang.wav", sine_wav(1, 22050, 0.2));
  ruby("$runtime.audio[:bang] = { input: 'sounds/bang.wav' }; $runtime.audio[:bad] = { input: 'sounds/bad.ogg' }");
  write_file("sounds/bad.ogg", "OggS but not really");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[:bang]");
  EXPECT_GT(rms_next(0.1), 0.1);
  render(0.2);
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[]");
  EXPECT_NE(log_text.find("AUDIO: Unsupported or corrupted audio file \"sounds/bad.ogg\"."), std::string::npos);
}

TEST_F(AudioPassage, ACallableThatDropsItsEntryAndCollectsIsSurvived) {
  // The first blocks are asked for while the entry is being started: the
  // entry leaves the Hash and garbage is collected before its :cptr is set.
  ruby("def dropping_feeder\n"
       "  -> { $runtime.audio.delete(:s); GC.start; Array.new(4096, 0.5) }\n"
       "end\n"
       "$runtime.audio[:s] = { input: [1, 44100, dropping_feeder], gain: 0.5 }\n"
       "nil");
  passage();
  EXPECT_EQ(ruby("$runtime.audio.keys"), "[]");
  ruby("$runtime.audio[:t] = { input: [1, 44100, -> { $runtime.audio.delete(:t); GC.start; Array.new(512, 0.5) }] }");
  for (int tick = 0; tick < 5; tick++) {
    passage();
    render(1.0 / 60);
  }
  EXPECT_EQ(playing_count(), 0);
}
