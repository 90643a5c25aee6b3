// FFI::Misc methods of the development server, and the tick's hand-over of
// new requests to the runtime. Simulation thread (quit! answers from the
// main thread after the simulation thread has ended).
#pragma once
#include <mruby.h>

// Polls the server and passes every request it completed to the runtime's
// new_http_request, oldest first. One call per tick.
void hand_over_http_requests(mrb_state *mrb, mrb_value runtime);
