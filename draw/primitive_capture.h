// What the start-up capture of the native draw paths shares between its
// files: method identities, framework classes by constant path, the method
// checks every native reading stands on, and each part's capture step.
// Simulation thread (captured on the main thread at start-up).
#pragma once
#include <mruby.h>

#include "base/ffi_class.h"
#include "draw/primitive_natives.h"

// A method as an identity (NULL: undefined).
const void *method_identity(mrb_method_t method);

// Framework classes by constant path: framework_class and
// framework_class_under (base/ffi_class.h).

// `klass` must keep answering `mid` as it does now for the native paths to
// stay on (see primitive_methods_unchanged).
void add_method_check(mrb_state *mrb, RClass *klass, mrb_sym mid);

// The checks of every method a native reading of `klass`'s objects stands
// in for: the key readers and what the runtime asks before reading them.
void add_reader_checks(mrb_state *mrb, RClass *klass);

// The readers' keys and AttrSprite's accessors (primitive_readers.cpp).
void capture_readers(mrb_state *mrb);

// A template per kind, marked by the framework's own Ruby (marked_arrays.cpp);
// each kind that cannot be captured is logged and left to Ruby.
void capture_marked_arrays(mrb_state *mrb);
