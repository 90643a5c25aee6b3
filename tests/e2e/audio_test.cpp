// Sound end to end: entries of args.audio played by the real executable,
// what was played captured with OpenAL Soft's wave writer and measured, the
// older outputs.sounds queue, and broken sound files in a running game.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"
#include "support/wav_bytes.h"

namespace {

using game_files = std::vector<std::pair<std::string, std::string>>;

game_run run_audio_game(const std::string &main_rb, const game_files &files = {},
                        std::vector<std::string> env = {}) {
  std::string game = make_game(main_rb);
  for (const auto &file : files) write_text_file(game + "/" + file.first, file.second);
  game_run_options options;
  options.args = {game};
  options.env = env;
  options.timeout_seconds = 30;
  game_run run = run_game(options);
  remove_tree(game);
  return run;
}

// A run whose sound OpenAL Soft's wave writer captured.
struct captured_run {
  game_run run;
  wav_capture capture;
};

captured_run run_captured_audio_game(const std::string &main_rb) {
  std::string scratch = make_temp_dir("lumen-capture-");
  std::string capture_path = scratch + "/out.wav";
  write_text_file(scratch + "/alsoft.conf", "drivers = wave\n[wave]\nfile = " + capture_path + "\n");
  captured_run result;
  result.run = run_audio_game(main_rb, {}, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + scratch + "/alsoft.conf"});
  result.capture = read_wav_frames(read_text_file(capture_path));
  remove_tree(scratch);
  return result;
}

// Loud and quiet stretches of a capture, in 10 ms windows.
struct loud_span {
  double start = -1;
  double end = -1;
  double peak_rms = 0;
  bool quiet_elsewhere = true;
};

loud_span find_loud_span(const wav_capture &capture) {
  loud_span span;
  size_t window = (size_t)capture.rate / 100;
  for (size_t at = 0; window && at + window <= capture.frames.size(); at += window) {
    double level = rms_of(capture.frames, at, at + window);
    double time = (double)at / capture.rate;
    if (level > 0.05) {
      if (span.start < 0) span.start = time;
      if (span.end >= 0 && time - span.end > 0.02) span.quiet_elsewhere = false;  // a second loud stretch
      span.end = time + 0.01;
      span.peak_rms = std::max(span.peak_rms, level);
    } else if (level > 0.001) {
      span.quiet_elsewhere = false;
    }
  }
  return span;
}

}  // namespace

TEST(AudioPlayback, OneSecondToneIsHeardThenItsEntryIsRemoved) {
  captured_run captured = run_captured_audio_game(fixture_text("audio/one_second_tone.rb"));
  const game_run &run = captured.run;
  const wav_capture &capture = captured.capture;
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "cptr: FFI::CPtr\n")) << run.out;
  // When, in ticks, depends on the machine's pace; that it goes does not.
  EXPECT_TRUE(contains(run.out, "removed after ")) << run.out;

  ASSERT_GT(capture.rate, 0);
  loud_span span = find_loud_span(capture);
  ASSERT_GE(span.start, 0) << "nothing was heard";
  EXPECT_NEAR(span.end - span.start, 1.0, 0.05);
  EXPECT_GT(span.peak_rms, 0.3);
  EXPECT_TRUE(span.quiet_elsewhere);
  // Silence after the tone until the game quits, about half a second later.
  EXPECT_GT((double)capture.frames.size() / capture.rate - span.end, 0.3);
}

// A large args.audio (past the Hash's small form) after a delete and a new
// key: a replaced entry's new sound plays. The interpreter used to store
// the replaced key a second time, and the new sound was never heard.
TEST(AudioPlayback, ReplacedEntryOfALargeAudioHashPlays) {
  captured_run captured = run_captured_audio_game(fixture_text("audio/replaced_entry_of_large_hash.rb"));
  const game_run &run = captured.run;
  const wav_capture &capture = captured.capture;
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "entries: 17 tens: 1\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "tone played out\n")) << run.out;
  ASSERT_GT(capture.rate, 0);
  loud_span span = find_loud_span(capture);
  ASSERT_GE(span.start, 0) << "the replaced entry's sound was not heard";
  EXPECT_NEAR(span.end - span.start, 0.5, 0.05);
}

TEST(AudioPlayback, OlderSoundListBecomesEntriesUnderLegacyKeys) {
  game_run run = run_audio_game(
      fixture_text("audio/legacy_sound_list.rb"),
      {{"a.wav", sine_wav(1, 22050, 0.2)}, {"m.ogg", read_text_file(fixture_path("audio/tone_mono.ogg"))}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "keys: [:VELK_LEGACY_AUDIO_API_SOUND_1, :VELK_LEGACY_AUDIO_API_MUSIC]\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "looping: true sound: FFI::CPtr\n")) << run.out;
  // The one-shot played out and left; the music, queued every tick, started once.
  EXPECT_TRUE(contains(run.out, "later: [:VELK_LEGACY_AUDIO_API_MUSIC] same music: true\n")) << run.out;
  EXPECT_FALSE(contains(run.err, "AUDIO:")) << run.err;
}

TEST(AudioPlayback, BrokenSoundFilesAreReportedAndTheGameGoesOn) {
  wav_spec lying;
  lying.data_size_claim = 5000000;
  std::string ogg = read_text_file(fixture_path("audio/tone_mono.ogg"));
  game_run run = run_audio_game(fixture_text("audio/broken_sound_files.rb"),
                                {{"sounds/cut.wav", wav_bytes(lying, sine_pcm16(1, 22050, 0.1))},
                                 {"sounds/cut.ogg", ogg.substr(0, ogg.size() / 3)},
                                 {"sounds/empty.wav", ""}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "still ticking: []\n")) << run.out;
  // One line per file, however often it is asked for.
  EXPECT_EQ(count_of(run.err, "WARN: AUDIO: Unsupported or corrupted audio file \"sounds/cut.wav\".\n"), 1u) << run.err;
  EXPECT_EQ(count_of(run.err, "WARN: AUDIO: Unsupported or corrupted audio file \"sounds/cut.ogg\".\n"), 1u) << run.err;
  EXPECT_EQ(count_of(run.err, "WARN: AUDIO: Unsupported or corrupted audio file \"sounds/empty.wav\".\n"), 1u) << run.err;
}
