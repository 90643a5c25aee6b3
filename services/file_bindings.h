// FFI::File: reads through the mounted file system's search path, writes
// below the game or base directory. Simulation thread.
#pragma once
#include <mruby.h>

// Binds FFI::File's whole table into `file_class`.
void bind_file_services(mrb_state *mrb, RClass *file_class);
