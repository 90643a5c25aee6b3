// FFI::Misc#calcstringbox: converts the script's arguments, measures with the
// render context's fonts and answers [width, height]. Simulation thread.
#include "render/text_bindings.h"
#include <mruby/array.h>
#include "host/host_state.h"
#include "render/fonts.h"

namespace {

mrb_value misc_calcstringbox(mrb_state *mrb, mrb_value self) {
  const char *text = NULL;
  mrb_int size_enum = 0;
  const char *font_path = NULL;
  mrb_get_args(mrb, "ziz", &text, &size_enum, &font_path);

  float width = 0.0f, height = 0.0f;
  font *f = font_cache_get(g_render_context, font_path);
  if (f) {
    // The pixel height wraps as an unsigned 32-bit number, as the host has
    // always measured it.
    uint32_t px = static_cast<uint32_t>(size_enum) * 2u + 22u;
    text_measure(f, text, px, &width, &height);
  }
  mrb_value result = mrb_ary_new_capa(mrb, 2);
  mrb_ary_push(mrb, result, mrb_float_value(mrb, width));
  mrb_ary_push(mrb, result, mrb_float_value(mrb, height));
  return result;
}

}  // namespace

void bind_text_measuring(mrb_state *mrb, RClass *misc_class) {
  mrb_define_method(mrb, misc_class, "calcstringbox", misc_calcstringbox, MRB_ARGS_REQ(3));
}
