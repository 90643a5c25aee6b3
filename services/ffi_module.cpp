// Module FFI, its classes and their method tables.
#include "services/ffi_module.h"

#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/data.h>

#include "render/render_context.h"
#include "services/file_bindings.h"
#include "services/window_bindings.h"

static host_state *bound_host_state;
static render_context *bound_render_context;

host_state *ffi_host_state(void) { return bound_host_state; }
render_context *ffi_render_context(void) { return bound_render_context; }

void bind_ffi_module(host_state *state, render_context *rc) {
  mrb_state *mrb = state->mrb;
  bound_host_state = state;
  bound_render_context = rc;
  state->ffi_module = mrb_define_module(mrb, "FFI");
  state->file_class = mrb_define_class_under(mrb, state->ffi_module, "File", mrb->object_class);
  state->misc_class = mrb_define_class_under(mrb, state->ffi_module, "Misc", mrb->object_class);
  state->mrb_class = mrb_define_class_under(mrb, state->ffi_module, "MRB", mrb->object_class);
  RClass *cptr = mrb_define_class_under(mrb, state->ffi_module, "CPtr", mrb->object_class);
  MRB_SET_INSTANCE_TT(cptr, MRB_TT_DATA);
  state->compiler_class = mrb_define_class_under(mrb, state->ffi_module, "Compiler", mrb->object_class);

  bind_file_services(mrb, state->file_class);
  bind_window_services(mrb, state->misc_class);
}
