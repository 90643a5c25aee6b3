// The two threads of the host: the main thread's loop and the 60 Hz
// simulation thread, and the ordered shutdown when the simulation ends.
#pragma once
#include <SDL.h>

extern SDL_atomic_t quit_flag;
// The simulation thread's C stack, in bytes (host/main_loop.cpp says why).
extern const size_t SIMULATION_STACK_BYTES;

[[noreturn]] void lumen_run(void);
int simulation_thread(void *unused);
void lumen_shutdown(void);
