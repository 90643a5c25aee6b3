// Main loop, simulation thread and shutdown. The main thread pumps events
// and presents; the simulation thread runs all script code on absolute
// 60 Hz deadlines.
#include "host/main_loop.h"

#include <physfs.h>

#include <cstdlib>

#include "audio/audio_engine.h"
#include "host/bench_timing.h"
#include "host/host_calls.h"
#include "host/host_state.h"
#include "host/startup.h"
#include "host/tick_driver.h"
#include "input/controllers.h"
#include "render/render_context.h"
#include "render/render_frame.h"
#include "services/process_bindings.h"

SDL_atomic_t quit_flag;

int simulation_thread(void *) {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t step = frequency / 60;
  const uint64_t one_ms = frequency / 1000;
  uint64_t deadline = SDL_GetPerformanceCounter();
  while (!SDL_AtomicGet(&quit_flag)) {
    if (!simulation_tick()) break;
    deadline += step;
    // Benchmarks measure the work of every tick: a late tick moves the
    // deadlines instead of being caught up by short ticks.
    if (bench_enabled && (int64_t)(deadline - SDL_GetPerformanceCounter()) < 0) deadline = SDL_GetPerformanceCounter();
    // A signed difference: when the thread falls behind, the deadline lies
    // in the past and the next tick runs at once.
    for (;;) {
      int64_t remaining = (int64_t)(deadline - SDL_GetPerformanceCounter());
      if (remaining <= 0) break;
      if ((uint64_t)remaining >= one_ms) SDL_Delay(1);
    }
  }
  SDL_AtomicSet(&quit_flag, 1);
  return 0;
}

void shutdown(void) {
  if (g_host.mrb) host_call(g_host.mrb, g_host.runtime_object, "quit!", NULL, 0);
  audio_quit();
  // Frames the last ticks queued still carry screenshots and uploads.
  if (g_render_context && queue_count(g_render_context->frame_queue) > 0) run_render_frame(g_render_context);
  render_context_destroy(g_render_context);
  g_render_context = NULL;
  controller_slots_close();
  buffer_pool_destroy();
  SDL_Quit();
  PHYSFS_deinit();
}

void run(void) {
  SDL_AtomicSet(&quit_flag, 0);
  run_render_frame(g_render_context);
  SDL_Thread *thread = SDL_CreateThread(simulation_thread, "simulation", NULL);
  if (!thread) startup_fatal("Couldn't create simulation thread: %s", SDL_GetError());
  while (!SDL_AtomicGet(&quit_flag)) run_render_frame(g_render_context);
  SDL_WaitThread(thread, NULL);
  if (bench_enabled) bench_report();
  shutdown();
  exit(requested_exit_code());
}
