// FFI::Draw: script calls that append render commands to the tick's frame.
// Simulation thread (and start-up, while the runtime is built).
#pragma once
#include "host/host_state.h"

// Defines class FFI::Draw and its methods; stores it in draw_class.
void bind_draw_class(host_state *state);
