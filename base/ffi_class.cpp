// Defining a binding file's method table, and the host record the bound
// functions read. Main thread at start-up; read on the simulation thread.
#include "base/ffi_class.h"

static host_state *bound_host_state;

host_state *ffi_host_state(void) { return bound_host_state; }
void set_ffi_host_state(host_state *state) { bound_host_state = state; }

void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method *table, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_define_method(mrb, klass, table[i].name, table[i].func, table[i].aspec);
    mrb_gc_arena_restore(mrb, arena);
  }
}
