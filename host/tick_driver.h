// One simulation step: reload, callbacks, the runtime's tick, the frame's
// render passes, audio, HTTP events, the quit decision. Simulation thread.
#pragma once
#include <SDL.h>
#include "base/fps_meter.h"
#include "base/message_buffer.h"

extern fps_meter simulation_fps_meter;

// 1 to go on, 0 to stop the simulation.
int simulation_tick(void);
