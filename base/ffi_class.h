// What one binding file binds: a class of module FFI (or a core class the
// framework extends, or one of the framework's own classes) and its method
// table. Depends on mruby only, so every
// room's bindings can include it; and the host record the bound functions
// read. Main thread at start-up.
#pragma once
#include <cstddef>
#include <mruby.h>

struct host_state;

// One row of a method table: the script's name, the native function and its
// declared arity.
struct ffi_method {
  const char *name;
  mrb_func_t func;
  mrb_aspec aspec;
};

enum ffi_class_owner {
  FFI_CLASS_UNDER_FFI,  // FFI::<name>, made when missing, reused when the framework opened it
  FFI_CLASS_CORE,       // a core class of that name at top level (Array)
  FFI_CLASS_FRAMEWORK,  // the framework's class at a constant path ("Velk::FlatArray"), never made
};

// Everything one file binds into one class. Several files may bind into the
// same class (FFI::Misc gathers services from several rooms, listed by
// concern in host/ffi_module.cpp's FFI_MISC_BINDINGS).
struct ffi_class_binding {
  const char *name;
  ffi_class_owner owner;
  const ffi_method *methods;
  size_t method_count;
  // Where the host keeps the class (may be NULL).
  RClass *host_state::*slot;
  // Runs once the methods are defined (may be NULL): data-typed instances,
  // natives that check the class's methods.
  void (*bound)(host_state *state, RClass *klass);
  // Asked first (may be NULL: always): false leaves the class as it is.
  bool (*wanted)(host_state *state);
};

// A class under FFI with its method table.
template <size_t N>
constexpr ffi_class_binding ffi_class(const char *name, const ffi_method (&methods)[N],
                                      RClass *host_state::*slot = nullptr,
                                      void (*bound)(host_state *, RClass *) = nullptr) {
  return {name, FFI_CLASS_UNDER_FFI, methods, N, slot, bound, nullptr};
}

// A core class the framework extends, with the methods the host adds to it.
template <size_t N>
constexpr ffi_class_binding ffi_core_class(const char *name, const ffi_method (&methods)[N]) {
  return {name, FFI_CLASS_CORE, methods, N, nullptr, nullptr, nullptr};
}

// Natives the host adds to one of the framework's own classes, where the
// framework's Ruby asks the host first (`__draw_pass_natively__`) or the
// host times it. Bound only when `wanted` answers true and the class is
// there; listed after FFI::Draw, whose binding captures what they check.
template <size_t N>
constexpr ffi_class_binding ffi_framework_class(const char *path, const ffi_method (&methods)[N],
                                                bool (*wanted)(host_state *),
                                                void (*bound)(host_state *, RClass *) = nullptr) {
  return {path, FFI_CLASS_FRAMEWORK, methods, N, nullptr, bound, wanted};
}

// The class or module `outer` holds as `name`; NULL when missing or no class.
RClass *framework_class_under(mrb_state *mrb, RClass *outer, const char *name);

// The class or module at a constant path such as "Velk::Primitive::Sprite";
// NULL when any part is missing or no class.
RClass *framework_class(mrb_state *mrb, const char *path);

// Defines the rows in order; nothing made while binding stays rooted.
void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method *table, size_t count);

// The host record, and the only way to it: the one module FFI was bound
// with (start-up's own record, or a test's own); NULL before binding. Set
// on the main thread at start-up, before the simulation thread starts.
host_state *ffi_host_state(void);
void set_ffi_host_state(host_state *state);
