// One main-thread frame: the window's events go to the simulation thread as
// one batch (window/event_pump.cpp), queued frames are executed (older ones
// for their lasting effects only), the picture is presented. Main thread only.
#include "render/render_frame.h"

#include "base/bench_timing.h"
#include "render/render_context.h"
#include "render/render_interpreter.h"

// Executes the queued frames and returns the one to draw, with the mode to
// draw it in: in full, or replayed when no new frame came.
static message_buffer *take_frames(render_context *rc, render_mode *mode) {
  int queued = queue_count(rc->frame_queue);
  if (queued == 0) {
    *mode = RENDER_MODE_REPLAY;
    return rc->kept_frame;
  }
  *mode = RENDER_MODE_FULL;
  buffer_release(rc->kept_frame);
  rc->kept_frame = NULL;
  message_buffer *frame = queue_pop(rc->frame_queue);
  for (int i = 1; i < queued; i++) {
    execute_render_buffer(rc, frame, RENDER_MODE_SKIP);
    buffer_release(frame);
    frame = queue_pop(rc->frame_queue);
  }
  return frame;
}

static void draw_frame(render_context *rc, message_buffer *frame, render_mode mode) {
  if (!frame) {
    SDL_SetRenderDrawColor(rc->renderer, 0, 0, 0, 255);
    SDL_RenderClear(rc->renderer);
    return;
  }
  rc->screen_not_cleared = 1;
  uint64_t execute_start = bench_enabled && mode == RENDER_MODE_FULL ? bench_clock() : 0;
  execute_render_buffer(rc, frame, mode);
  if (execute_start) bench_record_frame(bench_ms_since(execute_start));
  if (rc->screen_not_cleared) {
    SDL_SetRenderDrawColor(rc->renderer, rc->clear_r, rc->clear_g, rc->clear_b, 255);
    SDL_RenderClear(rc->renderer);
  }
  frame->read_pos = 0;
  frame->failed = 0;
  rc->kept_frame = frame;
}

// Drivers without vsync (the dummy one among them) present at once; without
// a pause an idle game would spin a core.
static void pace_frame(uint64_t frame_start) {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / 60;
  const uint64_t elapsed = SDL_GetPerformanceCounter() - frame_start;
  if (elapsed + frequency / 1000 < period) {
    SDL_Delay((Uint32)((period - elapsed) * 1000 / frequency));
  }
}

void run_render_frame(render_context *rc) {
  if (!rc) return;
  static uint64_t previous_frame_end = 0;
  if (pump_window_events(rc->window)) {
    SDL_GetRendererOutputSize(rc->renderer, &rc->output_width, &rc->output_height);
  }
  render_mode mode = RENDER_MODE_FULL;
  message_buffer *frame = take_frames(rc, &mode);
  draw_frame(rc, frame, mode);
  SDL_RenderPresent(rc->renderer);
  if (previous_frame_end) pace_frame(previous_frame_end);
  previous_frame_end = SDL_GetPerformanceCounter();
  if (SDL_AtomicGet(&rc->window->keyboard_focus) == 0) SDL_Delay(50);
  SDL_AtomicSet(&rc->render_fps, fps_meter_tick(&rc->render_fps_meter));
}
