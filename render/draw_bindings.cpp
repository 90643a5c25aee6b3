// The FFI::Draw class.
#include "render/draw_bindings.h"

#include <mruby/class.h>

void bind_draw_class(host_state *state) {
  mrb_state *mrb = state->mrb;
  state->draw_class = mrb_define_class_under(mrb, state->ffi_module, "Draw", mrb->object_class);
}
