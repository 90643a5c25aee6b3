// Benchmark timings: off unless LUMENFORGE_BENCH is set when the process
// starts. The simulation thread records its ticks, the main thread its
// frames, each into its own list; the report is printed after both are done.
#pragma once
#include <cstdint>

// Read once, before main runs; never changes afterwards.
extern const bool bench_enabled;

uint64_t bench_clock(void);
double bench_ms_since(uint64_t start);

// Simulation thread: the audio passage's time in this tick, taken into the
// tick's entry when it is recorded.
void bench_note_audio(double audio_ms);
// Simulation thread: the game's own `tick` in this tick (the framework
// wraps its call when benchmarks run), taken into the tick's entry.
void bench_note_game_tick(double game_ms);
// Simulation thread: one entry per tick.
void bench_record_tick(double tick_ms, double walk_ms, double step_ms, uint64_t frame_bytes);
// Main thread: one entry per frame drawn (not the frames only skipped).
void bench_record_frame(double execute_ms);
// Prints the medians to stderr; call once both threads are finished.
void bench_report(void);
