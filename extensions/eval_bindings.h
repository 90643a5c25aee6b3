// FFI::MRB (eval, syntax check), FFI::Compiler (code dump) and Array#value.
// Simulation thread (bound on the main thread at start-up).
#pragma once
#include <mruby.h>

void bind_mrb_class(mrb_state *mrb, RClass *mrb_class);
void bind_compiler_class(mrb_state *mrb, RClass *compiler_class);
void bind_array_value(mrb_state *mrb);
