// FFI::CPtr: wraps native records (audio sources, server requests) for the
// script without owning them. Simulation thread.
#include "base/cptr.h"

#include <mruby.h>
#include <mruby/class.h>

#include "base/ffi_class.h"

namespace {

// Owned by the native side that made the record: collecting a CPtr frees
// nothing.
void cptr_free(mrb_state *mrb, void *pointer) {}

RClass *cptr_class;

mrb_value ffi_cptr_initialize(mrb_state *mrb, mrb_value self) {
  mrb_get_args(mrb, "");
  DATA_PTR(self) = NULL;
  DATA_TYPE(self) = &cptr_data_type;
  return self;
}

const ffi_method cptr_methods[] = {
    {"initialize", ffi_cptr_initialize, MRB_ARGS_NONE()},
};

}  // namespace

const mrb_data_type cptr_data_type = {"CPtr", cptr_free};

// Instances carry a data pointer; cptr_new makes them from this class.
static void cptr_class_bound(host_state *state, RClass *klass) {
  MRB_SET_INSTANCE_TT(klass, MRB_TT_DATA);
  cptr_class = klass;
}

extern const ffi_class_binding ffi_cptr_binding = ffi_class("CPtr", cptr_methods, nullptr, cptr_class_bound);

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
