// Fuzz target: the framework's save reader (Velk::Literal.read, Ruby run in
// a bare interpreter) over any text, and the writer over what it read.
#include <mruby.h>
#include <mruby/irep.h>
#include <mruby/string.h>
#include <mruby/variable.h>
#include <cstdint>
#include <cstdlib>

extern "C" const uint8_t literal_image[];

namespace {

mrb_state *reader_state(mrb_value *literal) {
  mrb_state *mrb = mrb_open();
  if (!mrb) abort();
  mrb_load_irep(mrb, literal_image);
  if (mrb->exc) abort();
  mrb_value velk = mrb_obj_value(mrb_module_get(mrb, "Velk"));
  *literal = mrb_const_get(mrb, velk, mrb_intern_cstr(mrb, "Literal"));
  mrb_gc_register(mrb, *literal);
  return mrb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static mrb_value literal;
  static mrb_state *mrb = reader_state(&literal);
  int arena = mrb_gc_arena_save(mrb);
  mrb_value text = mrb_str_new(mrb, reinterpret_cast<const char *>(data), size);
  mrb_value value = mrb_funcall(mrb, literal, "read", 1, text);
  if (mrb->exc) {
    // A refusal (or the interpreter's stack ending) is an answer, not a fault.
    mrb->exc = NULL;
  } else {
    mrb_funcall(mrb, literal, "write", 1, value);
    mrb->exc = NULL;
  }
  mrb_gc_arena_restore(mrb, arena);
  return 0;
}
