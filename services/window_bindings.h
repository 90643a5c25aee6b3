// FFI::Misc#set_window_title and #device_size. Simulation thread.
#pragma once
#include <mruby.h>

mrb_value misc_set_window_title(mrb_state *mrb, mrb_value self);
mrb_value misc_device_size(mrb_state *mrb, mrb_value self);
