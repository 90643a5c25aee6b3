// One simulation step: reload, callbacks, the runtime's tick, the frame's
// render passes, audio, HTTP events, the quit decision. Simulation thread.
#pragma once
#include <SDL.h>
#include "base/fps_meter.h"
#include "base/message_buffer.h"

extern fps_meter simulation_fps_meter;

// True to go on, false to stop the simulation.
bool simulation_tick(void);
