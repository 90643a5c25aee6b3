// FFI::Misc#calcstringbox: converts the script's arguments, measures with the
// render context's fonts and answers [width, height]. Simulation thread.
#include <mruby.h>
#include <mruby/array.h>
#include "base/ffi_class.h"
#include "base/host_state.h"
#include "render/fonts.h"
#include "render/render_context.h"

namespace {

mrb_value ffi_misc_calcstringbox(mrb_state *mrb, mrb_value self) {
  const char *text = NULL;
  mrb_int size_enum = 0;
  const char *font_path = NULL;
  mrb_get_args(mrb, "ziz", &text, &size_enum, &font_path);

  float width = 0.0f, height = 0.0f;
  font *f = font_cache_get(ffi_host_state()->render, font_path);
  if (f) {
    // The pixel height wraps as an unsigned 32-bit number, as the host has
    // always measured it.
    text_measure(f, text, text_pixel_height(static_cast<uint32_t>(size_enum)), &width, &height);
  }
  mrb_value result = mrb_ary_new_capa(mrb, 2);
  mrb_ary_push(mrb, result, mrb_float_value(mrb, width));
  mrb_ary_push(mrb, result, mrb_float_value(mrb, height));
  return result;
}

const ffi_method text_measuring_methods[] = {
    {"calcstringbox", ffi_misc_calcstringbox, MRB_ARGS_REQ(3)},
};

// The framework's calcstringbox scales by the same height rule: it reads it
// here rather than keeping a copy.
void define_text_height_rule(host_state *state, RClass *misc) {
  mrb_state *mrb = state->mrb;
  mrb_define_const(mrb, misc, "TEXT_PIXEL_HEIGHT_AT_STEP_0", mrb_fixnum_value(TEXT_PIXEL_HEIGHT_AT_STEP_0));
  mrb_define_const(mrb, misc, "TEXT_PIXELS_PER_STEP", mrb_fixnum_value(TEXT_PIXELS_PER_STEP));
}

}  // namespace

extern const ffi_class_binding ffi_misc_text_binding =
    ffi_class("Misc", text_measuring_methods, &host_state::misc_class, define_text_height_rule);
