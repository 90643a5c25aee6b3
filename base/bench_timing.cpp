// Benchmark timings: fixed-size lists of per-tick and per-frame times and
// their medians. Recording runs on the simulation thread (ticks) and the main
// thread (frames); the report runs once after the simulation has ended.
#include "base/bench_timing.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"

// Only the variable's presence is tested, so even an empty value turns benchmarks on.
const bool bench_enabled = getenv("LUMENFORGE_BENCH") != NULL;

namespace {

// The first ticks load the game and warm the interpreter up.
const int WARMUP_TICKS = 60;
const int WARMUP_FRAMES = 20;
// Entries past this many are dropped rather than recorded; both lists are static, so their full
// size is reserved whether benchmarks run or not.
const int CAPACITY = 100000;

// One row per recorded tick; the byte count is kept as a double so the report can sort it in the
// same column buffer as the times.
struct tick_sample {
  double tick_ms, walk_ms, step_ms, bytes, audio_ms, game_ms;
};

// The audio note is overwritten (the last one in a tick wins) while game notes add up, so several
// game ticks within one simulation tick are summed.
double pending_audio_ms = 0;
double pending_game_ms = 0;

tick_sample ticks[CAPACITY];
int tick_count = 0;
// Counts every tick, warm-up and dropped ones included; tick_count counts only the stored ones.
int ticks_seen = 0;
double frames[CAPACITY];
int frame_count = 0;
int frames_seen = 0;

// Sorts `values` in place; an even count averages the two middle values, so {1, 2, 3, 4} gives
// 2.5, and none gives 0.
double median(double *values, int count) {
  if (count == 0) return 0.0;
  std::sort(values, values + count);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2.0;
}

// Rounds to the nearest rank: with p = 0.95 and 100 values, at = (int)(94.05 + 0.5) = 94, the 95th
// smallest.
double percentile(double *values, int count, double p) {
  if (count == 0) return 0.0;
  std::sort(values, values + count);
  int at = (int)(p * (count - 1) + 0.5);
  return values[at];
}

}  // namespace

uint64_t bench_clock(void) { return SDL_GetPerformanceCounter(); }

double bench_ms_since(uint64_t start) {
  return (double)(SDL_GetPerformanceCounter() - start) * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

void bench_note_audio(double audio_ms) { pending_audio_ms = audio_ms; }

void bench_note_game_tick(double game_ms) { pending_game_ms += game_ms; }

void bench_record_tick(double tick_ms, double walk_ms, double step_ms, uint64_t frame_bytes) {
  double audio_ms = pending_audio_ms;
  double game_ms = pending_game_ms;
  pending_audio_ms = 0;
  pending_game_ms = 0;
  // The pending notes are cleared first, so a warm-up or dropped tick's notes never reach the next
  // entry; the post-increment skips calls 0 to 59.
  if (ticks_seen++ < WARMUP_TICKS || tick_count >= CAPACITY) return;
  ticks[tick_count++] = {tick_ms, walk_ms, step_ms, (double)frame_bytes, audio_ms, game_ms};
}

void bench_record_frame(double execute_ms) {
  if (frames_seen++ < WARMUP_FRAMES || frame_count >= CAPACITY) return;
  frames[frame_count++] = execute_ms;
}

// `column` is static because 100000 doubles are too many for the stack; each field is copied into
// it before sorting, so `ticks` keeps its order.
void bench_report(void) {
  static double column[CAPACITY];
  double result[10];
  for (int field = 0; field < 5; field++) {
    for (int i = 0; i < tick_count; i++) {
      const tick_sample &s = ticks[i];
      column[i] = field == 0   ? s.tick_ms
                  : field == 1 ? s.walk_ms
                  : field == 2 ? s.step_ms
                  : field == 3 ? s.bytes
                               : s.audio_ms;
    }
    result[field] = median(column, tick_count);
  }
  for (int i = 0; i < tick_count; i++) column[i] = ticks[i].step_ms;
  result[5] = percentile(column, tick_count, 0.95);
  for (int i = 0; i < tick_count; i++) column[i] = ticks[i].audio_ms;
  result[6] = percentile(column, tick_count, 0.95);
  // The frame list itself is sorted here, not a copy, which is one reason the report runs only
  // once.
  result[7] = median(frames, frame_count);
  for (int i = 0; i < tick_count; i++) column[i] = ticks[i].game_ms;
  result[8] = median(column, tick_count);
  double step_max = 0;
  // Zero when no tick was recorded.
  for (int i = 0; i < tick_count; i++) step_max = std::max(step_max, ticks[i].step_ms);
  result[9] = step_max;
  host_print_stderr(
          "BENCH ticks=%d tick_ms=%.3f walk_ms=%.3f step_ms=%.3f step_p95_ms=%.3f step_max_ms=%.3f game_ms=%.3f "
          "bytes=%.0f frames=%d main_ms=%.3f audio_ms=%.3f audio_p95_ms=%.3f\n",
          tick_count, result[0], result[1], result[2], result[5], result[9], result[8], result[3], frame_count,
          result[7], result[4], result[6]);
}
