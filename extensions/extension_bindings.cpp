// FFI::Misc#velk_dlopen: finds "native/linux-amd64/NAME.so", loads it and
// calls its entry point with the host's lookup. Every failure is silent and
// answers nil, as does success. Simulation thread.
#include <SDL.h>

#include "extensions/native_extensions.h"
#include "base/ffi_class.h"
#include "base/file_utils.h"
#include "base/host_state.h"

namespace {

mrb_value ffi_misc_velk_dlopen(mrb_state *mrb, mrb_value self) {
  const char *name = NULL;
  mrb_get_args(mrb, "z", &name);
  char *path = lumen_str_printf("native/%s/%s", EXTENSION_PLATFORM, name);
  if (!path) return mrb_nil_value();
  extension_library *library = load_extension(path);
  SDL_free(path);
  extension_register_fn entry = extension_entry_point(library);
  host_state *state = ffi_host_state();
  RClass *ffi_module = state && state->ffi_module ? state->ffi_module : mrb_module_get(mrb, "FFI");
  // The extension may raise through mrb_raise; nothing here needs freeing.
  if (entry) entry(extension_api_lookup, mrb, ffi_module);
  return mrb_nil_value();
}

const ffi_method extension_methods[] = {
    {"velk_dlopen", ffi_misc_velk_dlopen, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_extension_binding =
    ffi_class("Misc", extension_methods, &host_state::misc_class);
