// FFI::CPtr: wraps native records (audio sources, server requests) for the
// script without owning them. Simulation thread.
#include "extensions/cptr.h"

#include <mruby/class.h>

#include "services/ffi_module.h"

namespace {

// Owned by the native side that made the record: collecting a CPtr frees
// nothing.
void cptr_free(mrb_state *mrb, void *pointer) {}

RClass *cptr_class;

mrb_value cptr_initialize(mrb_state *mrb, mrb_value self) {
  mrb_get_args(mrb, "");
  DATA_PTR(self) = NULL;
  DATA_TYPE(self) = &cptr_data_type;
  return self;
}

const ffi_method cptr_methods[] = {
    {"initialize", cptr_initialize, MRB_ARGS_NONE()},
};

}  // namespace

const mrb_data_type cptr_data_type = {"CPtr", cptr_free};

RClass *bind_cptr_class(mrb_state *mrb, RClass *ffi_module) {
  int arena = mrb_gc_arena_save(mrb);
  cptr_class = mrb_define_class_under(mrb, ffi_module, "CPtr", mrb->object_class);
  MRB_SET_INSTANCE_TT(cptr_class, MRB_TT_DATA);
  mrb_gc_arena_restore(mrb, arena);
  ffi_define_methods(mrb, cptr_class, cptr_methods);
  return cptr_class;
}

mrb_value cptr_new(mrb_state *mrb, void *pointer) {
  if (!cptr_class) return mrb_nil_value();
  mrb_value object = mrb_obj_new(mrb, cptr_class, 0, NULL);
  // A script may have redefined initialize; the handle is set up here anyway.
  if (!mrb_data_p(object)) return mrb_nil_value();
  DATA_PTR(object) = pointer;
  DATA_TYPE(object) = &cptr_data_type;
  return object;
}

void *cptr_get(mrb_state *mrb, mrb_value value) {
  return mrb_data_check_get_ptr(mrb, value, &cptr_data_type);
}

void cptr_clear(mrb_state *mrb, mrb_value value) {
  if (mrb_data_check_get_ptr(mrb, value, &cptr_data_type)) DATA_PTR(value) = NULL;
}
