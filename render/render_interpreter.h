// Executes one frame buffer of render commands on the main thread.
#pragma once
#include "host/message_buffer.h"

struct render_context;

// Runs the buffer from its read position. Skip mode keeps only lasting
// effects; replay mode draws without side effects.
void execute_render_buffer(render_context *rc, message_buffer *buffer, bool skip_mode, bool replay_mode);
