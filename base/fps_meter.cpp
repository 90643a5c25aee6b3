// Frames-per-second meter. Each meter belongs to one thread.
#include "base/fps_meter.h"

#include <SDL.h>

// Counts one frame per call. Once 125 ms or more have passed since last_mark, it closes the
// running slot into the ring of eight, overwriting the oldest slot. It then reports frames per
// second over the closed slots plus the running one, rounded to the nearest whole number.
int fps_meter_tick_at(fps_meter *meter, uint64_t now_ms) {
  uint64_t elapsed = now_ms - meter->last_mark;
  meter->frames_since_mark++;
  if (elapsed >= 125) {
    int i = meter->slot_index;
    // Clamped so a gap longer than about 49 days still fits a slot.
    uint32_t slot_elapsed = elapsed > UINT32_MAX ? UINT32_MAX : (uint32_t)elapsed;
    // The totals swap the old slot's share for the new one, so they always hold the sum of all
    // eight slots without re-adding them.
    meter->total_ms += slot_elapsed - meter->slot_ms[i];
    meter->total_frames += meter->frames_since_mark - meter->slot_frames[i];
    meter->slot_ms[i] = slot_elapsed;
    meter->slot_frames[i] = meter->frames_since_mark;
    meter->last_mark = now_ms;
    meter->frames_since_mark = 0;
    elapsed = 0;
    meter->slot_index = i == 7 ? 0 : i + 1;
  }
  uint64_t window = elapsed + meter->total_ms;
  if (window == 0) return 0;
  // With eight slots of 125 ms and 8 frames each, and a slot just closed: 64 frames / 1.0 s + 0.5
  // gives 64.
  return (int)((meter->frames_since_mark + meter->total_frames) / (window / 1000.0) + 0.5);
}

int fps_meter_tick(fps_meter *meter) { return fps_meter_tick_at(meter, SDL_GetTicks64()); }
