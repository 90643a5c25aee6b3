// FFI::Misc#getclipboard: the clipboard's text as a new String, "" when
// there is none. Simulation thread.
#include <SDL.h>
#include <mruby.h>
#include <mruby/string.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "system/clipboard.h"

namespace {

mrb_value ffi_misc_getclipboard(mrb_state *mrb, mrb_value self) {
  mrb_get_args(mrb, "");
  char *text = clipboard_text();
  if (!text) return mrb_str_new_lit(mrb, "");
  mrb_value answer = mrb_str_new_cstr(mrb, text);
  SDL_free(text);
  return answer;
}

const ffi_method clipboard_methods[] = {
    {"getclipboard", ffi_misc_getclipboard, MRB_ARGS_NONE()},
};

}  // namespace

extern const ffi_class_binding ffi_misc_clipboard_binding =
    ffi_class("Misc", clipboard_methods, &host_state::misc_class);
