// The two window services of FFI::Misc.
#include "services/window_bindings.h"

#include <mruby/array.h>

#include "render/render_context.h"
#include "services/ffi_module.h"

static mrb_value misc_set_window_title(mrb_state *mrb, mrb_value self) {
  const char *title = NULL;
  mrb_get_args(mrb, "z", &title);
  render_context *rc = ffi_render_context();
  if (rc && rc->window) SDL_SetWindowTitle(rc->window, title);
  return mrb_nil_value();
}

// The size the window had when it was created, whatever happened since.
static mrb_value misc_device_size(mrb_state *mrb, mrb_value self) {
  render_context *rc = ffi_render_context();
  mrb_value size[2] = {mrb_float_value(mrb, rc ? rc->window_width : 0),
                       mrb_float_value(mrb, rc ? rc->window_height : 0)};
  return mrb_ary_new_from_values(mrb, 2, size);
}

void bind_window_services(mrb_state *mrb, RClass *misc_class) {
  int arena = mrb_gc_arena_save(mrb);
  mrb_define_method(mrb, misc_class, "set_window_title", misc_set_window_title, MRB_ARGS_REQ(1));
  mrb_gc_arena_restore(mrb, arena);
  mrb_define_method(mrb, misc_class, "device_size", misc_device_size, MRB_ARGS_NONE());
  mrb_gc_arena_restore(mrb, arena);
}
