// The raw-joystick mapping services of FFI::Misc, used by the controller
// configuration screen. Simulation thread.
#pragma once
#include <mruby.h>

mrb_value misc_close_raw_joystick(mrb_state *mrb, mrb_value self);
mrb_value misc_add_controller_config(mrb_state *mrb, mrb_value self);
mrb_value misc_convert_rawjoystick_to_controller(mrb_state *mrb, mrb_value self);
