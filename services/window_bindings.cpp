// The two window services of FFI::Misc.
#include "services/window_bindings.h"

#include <mruby/array.h>

#include "render/render_context.h"
#include "services/ffi_module.h"

mrb_value misc_set_window_title(mrb_state *mrb, mrb_value self) {
  const char *title = NULL;
  mrb_get_args(mrb, "z", &title);
  render_context *rc = ffi_render_context();
  if (rc && rc->window) SDL_SetWindowTitle(rc->window, title);
  return mrb_nil_value();
}

// The size the window had when it was created, whatever happened since.
mrb_value misc_device_size(mrb_state *mrb, mrb_value self) {
  mrb_get_args(mrb, "");
  render_context *rc = ffi_render_context();
  mrb_value size[2] = {mrb_float_value(mrb, rc ? rc->window_width : 0),
                       mrb_float_value(mrb, rc ? rc->window_height : 0)};
  return mrb_ary_new_from_values(mrb, 2, size);
}
