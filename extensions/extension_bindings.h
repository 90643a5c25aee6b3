// FFI::Misc#velk_dlopen. Simulation thread.
#pragma once
#include <mruby.h>

// Binds velk_dlopen into `misc_class`.
void bind_extension_loading(mrb_state *mrb, RClass *misc_class);
