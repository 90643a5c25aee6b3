// The raw-joystick mapping services of FFI::Misc: read the arguments, call
// the controller engine once, answer nil. Simulation thread.
#include "input/controller_bindings.h"

#include <cstdint>

#include "input/controllers.h"
#include "host/ffi_module.h"

// An id SDL could have given: instance ids are 32-bit.
static bool joystick_id_in_range(mrb_int id) { return id >= INT32_MIN && id <= INT32_MAX; }

mrb_value misc_close_raw_joystick(mrb_state *mrb, mrb_value self) {
  mrb_int id = 0;
  mrb_get_args(mrb, "i", &id);
  if (joystick_id_in_range(id)) close_raw_joystick((SDL_JoystickID)id);
  return mrb_nil_value();
}

mrb_value misc_add_controller_config(mrb_state *mrb, mrb_value self) {
  const char *mapping = NULL;
  mrb_get_args(mrb, "z", &mapping);
  host_state *state = ffi_host_state();
  add_controller_config(mapping, state ? state->base_dir : NULL);
  return mrb_nil_value();
}

mrb_value misc_convert_rawjoystick_to_controller(mrb_state *mrb, mrb_value self) {
  mrb_int id = 0;
  mrb_get_args(mrb, "i", &id);
  if (joystick_id_in_range(id)) convert_rawjoystick_to_controller((SDL_JoystickID)id);
  return mrb_nil_value();
}
