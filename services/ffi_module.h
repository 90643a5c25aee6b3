// Sets up module FFI and binds every host service into it. Main thread at
// start-up; the bound methods run on the simulation thread.
#pragma once
#include <cstddef>
#include <mruby.h>
#include "host/host_state.h"

struct render_context;

void bind_ffi_module(host_state *state, render_context *rc);

// The records the bound functions read.
host_state *ffi_host_state(void);
render_context *ffi_render_context(void);

// One row of a class's binding table: a native method, or a function that
// binds one method of its own (`bind`, for methods another file registers).
struct ffi_method {
  const char *name;
  mrb_func_t func;
  mrb_aspec aspec;
  void (*bind)(mrb_state *mrb, RClass *klass);
};

// Defines the rows in order; nothing made while binding stays rooted.
void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method *table, size_t count);

template <size_t N>
void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method (&table)[N]) {
  ffi_define_methods(mrb, klass, table, N);
}
