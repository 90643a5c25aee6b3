// Frames-per-second meter over the last eight slots of at least 125 ms;
// one per thread (simulation and render), never shared.
#pragma once
#include <cstdint>

struct fps_meter {
  uint32_t total_ms;
  uint32_t total_frames;
  uint64_t last_mark;  // SDL_GetTicks64 at the start of the running slot
  uint32_t frames_since_mark;
  uint32_t slot_ms[8];
  uint32_t slot_frames[8];
  int32_t slot_index;
};

int fps_meter_tick(fps_meter *meter);
// The same with the clock given, for tests.
int fps_meter_tick_at(fps_meter *meter, uint64_t now_ms);
