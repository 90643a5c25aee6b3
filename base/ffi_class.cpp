// Defining a binding file's method table, framework classes by constant
// path, and the host record the bound functions read. Main thread at
// start-up; read on the simulation thread.
#include "base/ffi_class.h"

#include <mruby/class.h>
#include <mruby/variable.h>

#include <cstring>

static host_state *bound_host_state;

host_state *ffi_host_state(void) { return bound_host_state; }
void set_ffi_host_state(host_state *state) { bound_host_state = state; }

void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method *table, size_t count) {
  for (size_t i = 0; i < count; i++) {
    // Restoring the arena after each row keeps the GC arena from growing with the table's length.
    int arena = mrb_gc_arena_save(mrb);
    mrb_define_method(mrb, klass, table[i].name, table[i].func, table[i].aspec);
    mrb_gc_arena_restore(mrb, arena);
  }
}

RClass *framework_class_under(mrb_state *mrb, RClass *outer, const char *name) {
  mrb_sym sym = mrb_intern_cstr(mrb, name);
  // The name is checked before it is fetched, so a missing constant answers NULL instead of
  // raising NameError.
  if (!outer || !mrb_const_defined(mrb, mrb_obj_value(outer), sym)) return NULL;
  mrb_value value = mrb_const_get(mrb, mrb_obj_value(outer), sym);
  if (mrb->exc || !(mrb_type(value) == MRB_TT_MODULE || mrb_type(value) == MRB_TT_CLASS)) return NULL;
  return mrb_class_ptr(value);
}

// Walks from Object one "::" part at a time: "Velk::FlatArray" looks up Velk under Object, then
// FlatArray under Velk; an empty path answers Object itself.
RClass *framework_class(mrb_state *mrb, const char *path) {
  RClass *klass = mrb->object_class;
  char part[64];
  while (klass && *path) {
    const char *end = strstr(path, "::");
    size_t length = end ? (size_t)(end - path) : strlen(path);
    // A part of 64 characters or more, which would leave no room for the terminator, answers NULL.
    if (length >= sizeof(part)) return NULL;
    memcpy(part, path, length);
    part[length] = '\0';
    klass = framework_class_under(mrb, klass, part);
    path += length + (end ? 2 : 0);
  }
  return klass;
}
