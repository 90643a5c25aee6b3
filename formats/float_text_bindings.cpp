// FFI::Misc#float_to_text and #float_from_text: floats as decimal text that
// reads back as the same float, for saved state. Simulation thread.
#include <mruby.h>
#include <mruby/string.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "formats/float_text.h"

namespace {

// A read double as the interpreter keeps it (it may cut the lowest bits).
double kept_by_interpreter(void *context, double read) {
  mrb_state *mrb = static_cast<mrb_state *>(context);
  int arena = mrb_gc_arena_save(mrb);
  double kept = mrb_float(mrb_float_value(mrb, read));
  mrb_gc_arena_restore(mrb, arena);
  return kept;
}

// The fewest digits that read back as the same float; nil for infinities
// and NaN.
mrb_value ffi_misc_float_to_text(mrb_state *mrb, mrb_value self) {
  mrb_float value;
  mrb_get_args(mrb, "f", &value);
  char text[FLOAT_TEXT_SIZE];
  size_t length = float_to_text(value, text, kept_by_interpreter, mrb);
  if (length == 0) return mrb_nil_value();
  return mrb_str_new(mrb, text, length);
}

// The Float a decimal number's text stands for; nil for any other text.
mrb_value ffi_misc_float_from_text(mrb_state *mrb, mrb_value self) {
  const char *text;
  mrb_int length;
  mrb_get_args(mrb, "s", &text, &length);
  double value;
  if (!float_from_text(text, static_cast<size_t>(length), &value)) return mrb_nil_value();
  return mrb_float_value(mrb, value);
}

const ffi_method float_text_methods[] = {
    {"float_to_text",   ffi_misc_float_to_text,   MRB_ARGS_REQ(1)},
    {"float_from_text", ffi_misc_float_from_text, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_float_text_binding =
    ffi_class("Misc", float_text_methods, &host_state::misc_class);
