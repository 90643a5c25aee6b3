// FFI::Misc#set_window_title and #device_size. Simulation thread.
#pragma once
#include <mruby.h>

void bind_window_services(mrb_state *mrb, RClass *misc_class);
