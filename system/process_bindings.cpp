// The exit code a script asks for.
#include "system/process_bindings.h"

#include <SDL.h>

#include "base/ffi_class.h"
#include "base/host_state.h"

static SDL_atomic_t exit_code;

int requested_exit_code(void) { return SDL_AtomicGet(&exit_code); }

static mrb_value ffi_misc_set_exit_code(mrb_state *mrb, mrb_value self) {
  mrb_int code = 0;
  mrb_get_args(mrb, "i", &code);
  SDL_AtomicSet(&exit_code, (int)(code & 0xFF));
  return mrb_fixnum_value(code);
}

static const ffi_method process_methods[] = {
    {"exit_code=", ffi_misc_set_exit_code, MRB_ARGS_REQ(1)},
};

extern const ffi_class_binding ffi_misc_process_binding =
    ffi_class("Misc", process_methods, &host_state::misc_class);
