// The raw-joystick mapping services of FFI::Misc, used by the controller
// configuration screen: read the arguments, call the controller engine once,
// answer nil. Simulation thread.
#include <mruby.h>

#include <cstdint>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "input/controllers.h"

namespace {

// An id SDL could have given: instance ids are 32-bit.
bool joystick_id_in_range(mrb_int id) { return id >= INT32_MIN && id <= INT32_MAX; }

mrb_value ffi_misc_close_raw_joystick(mrb_state *mrb, mrb_value self) {
  mrb_int id = 0;
  mrb_get_args(mrb, "i", &id);
  if (joystick_id_in_range(id)) close_raw_joystick((SDL_JoystickID)id);
  return mrb_nil_value();
}

mrb_value ffi_misc_add_controller_config(mrb_state *mrb, mrb_value self) {
  const char *mapping = NULL;
  mrb_get_args(mrb, "z", &mapping);
  host_state *state = ffi_host_state();
  add_controller_config(mapping, state ? state->base_dir : NULL);
  return mrb_nil_value();
}

mrb_value ffi_misc_convert_rawjoystick_to_controller(mrb_state *mrb, mrb_value self) {
  mrb_int id = 0;
  mrb_get_args(mrb, "i", &id);
  if (joystick_id_in_range(id)) convert_rawjoystick_to_controller((SDL_JoystickID)id);
  return mrb_nil_value();
}

const ffi_method controller_methods[] = {
    {"close_raw_joystick",                ffi_misc_close_raw_joystick,                MRB_ARGS_REQ(1)},
    {"add_controller_config",             ffi_misc_add_controller_config,             MRB_ARGS_REQ(1)},
    {"convert_rawjoystick_to_controller", ffi_misc_convert_rawjoystick_to_controller, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_controller_binding =
    ffi_class("Misc", controller_methods, &host_state::misc_class);
