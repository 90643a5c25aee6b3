// Main loop, simulation thread and shutdown. The main thread pumps events
// and presents; the simulation thread runs all script code on absolute
// 60 Hz deadlines.
#include "host/main_loop.h"

#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "audio/audio_engine.h"
#include "devserver/http_server.h"
#include "base/bench_timing.h"
#include "base/sanitizer_build.h"
#include "base/ffi_class.h"
#include "base/host_calls.h"
#include "base/host_state.h"
#include "base/log.h"
#include "host/startup.h"
#include "host/tick_driver.h"
#include "input/controllers.h"
#include "network/http_client.h"
#include "render/render_context.h"
#include "render/render_frame.h"
#include "system/process_bindings.h"

SDL_atomic_t quit_flag;

// A quit (signal, closed window) the simulation thread has not completed
// within this grace ends the process from the main thread: a stuck tick or
// load must not leave it deaf.
static const uint64_t QUIT_GRACE_MS = 2000;
static SDL_atomic_t quit_seen;

// The simulation thread's C stack, sized for the interpreter's call depth
// limit (MRB_CALL_LEVEL_MAX, interpreter/mruby.cmake). Script recursion that
// passes through C (a method or block the interpreter calls from C) nests
// the C stack up to that limit. The most a call took, measured over the ways
// back from C into the interpreter: 2,000 bytes (string interpolation of an
// object whose to_s interpolates the next one; 1,936 with two-word values).
// Twice the limit's worth, for ways not measured, and the eighth of the
// stack the interpreter keeps in reserve below its last check (it raises
// SystemStackError there, whatever the depth), rounded up to 8 MB: 72 MB.
// Only the pages a game's recursion touches are ever used.
// Under AddressSanitizer a call takes up to 5,856 bytes, but ASan cleans up
// after a raise (a longjmp) only while less than 64 MB of stack is in use,
// and reports false errors after that: its build keeps to 64 MB, and the C
// stack check stops recursion through C at 56 MB (about 10,000 calls of the
// heaviest kind measured; recursion within Ruby still reaches the limit).
#ifndef MRB_CALL_LEVEL_MAX
#error "MRB_CALL_LEVEL_MAX comes with the interpreter's defines (interpreter/mruby.cmake)"
#endif
static const size_t MIB = (size_t)1 << 20;
#if LUMEN_UNDER_ASAN
const size_t SIMULATION_STACK_BYTES = 64 * MIB;
#else
static const size_t C_STACK_BYTES_PER_CALL = 2000;
const size_t SIMULATION_STACK_BYTES =
    ((MRB_CALL_LEVEL_MAX + 1) * C_STACK_BYTES_PER_CALL * 2 * 8 / 7 + 8 * MIB - 1) / (8 * MIB) * (8 * MIB);
#endif

static int SDLCALL watch_for_quit(void *, SDL_Event *event) {
  if (event->type == SDL_QUIT) SDL_AtomicSet(&quit_seen, 1);
  return 1;
}

// Main thread, after each frame; *seen_at is 0 until a quit is seen.
static void end_if_quit_is_stuck(uint64_t *seen_at) {
  if (!SDL_AtomicGet(&quit_seen)) return;
  uint64_t now = SDL_GetTicks64();
  if (*seen_at == 0) {
    *seen_at = now;
    return;
  }
  if (now - *seen_at < QUIT_GRACE_MS) return;
  host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_HOST,
           "The game did not stop within %llu seconds of being asked to quit (a tick or a load is still "
           "running); ending the process.",
           static_cast<unsigned long long>(QUIT_GRACE_MS / 1000));
  fflush(stderr);
  // The simulation thread still runs script code: no exit handlers.
  _exit(EXIT_FAILURE);
}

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

void lumen_shutdown(void) {
  host_state *host = ffi_host_state();
  http_client_shutdown();
  if (host->mrb) host_call(host->mrb, host->runtime_object, "quit!", NULL, 0);
  audio_quit();
  // Frames the last ticks queued still carry screenshots and uploads.
  if (host->render && queue_count(host->render->frame_queue) > 0) run_render_frame(host->render);
  host->window = NULL;
  render_context_destroy(host->render);
  host->render = NULL;
  http_server_stop();
  controller_slots_close();
  buffer_pool_destroy();
  SDL_Quit();
  PHYSFS_deinit();
}

void lumen_run(void) {
  render_context *render = ffi_host_state()->render;
  SDL_AtomicSet(&quit_flag, 0);
  SDL_AddEventWatch(watch_for_quit, NULL);
  run_render_frame(render);
  SDL_Thread *thread = SDL_CreateThreadWithStackSize(simulation_thread, "simulation", SIMULATION_STACK_BYTES, NULL);
  if (!thread) startup_fatal("Couldn't create simulation thread: %s", SDL_GetError());
  uint64_t quit_seen_at = 0;
  while (!SDL_AtomicGet(&quit_flag)) {
    run_render_frame(render);
    end_if_quit_is_stuck(&quit_seen_at);
  }
  SDL_WaitThread(thread, NULL);
  if (bench_enabled) bench_report();
  lumen_shutdown();
  exit(requested_exit_code());
}
