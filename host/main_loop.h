// The two threads of the host: the main thread's loop and the 60 Hz
// simulation thread, and the ordered shutdown when the simulation ends.
#pragma once
#include <SDL.h>

extern SDL_atomic_t quit_flag;

[[noreturn]] void lumen_run(void);
int simulation_thread(void *unused);
void lumen_shutdown(void);
