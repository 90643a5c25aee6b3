// The host's one global record and the globals start-up sets. Written on the
// main thread during start-up, then by the simulation thread only.
#include "base/host_state.h"

host_state g_host;
const char *screenshot_dir;
message_buffer *current_frame_buffer;
