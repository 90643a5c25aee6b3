// Module FFI and the one list of everything bound into it (and into the
// framework's own classes), in binding order. Main thread at start-up; the
// bound methods run on the simulation thread.
#include "host/ffi_module.h"

#include <mruby.h>
#include <mruby/class.h>

#include "base/ffi_class.h"

// Everything FFI::Misc holds, by concern, in binding order: each room
// that serves the script adds its methods to the one class.
#define FFI_MISC_BINDINGS(X)                                                           \
  X(ffi_misc_text_binding)        /* draw/text_bindings.cpp: text measuring */         \
  X(ffi_misc_reader_binding)      /* formats/reader_bindings.cpp: XML and JSON */      \
  X(ffi_misc_float_text_binding)  /* formats/float_text_bindings.cpp: float text */    \
  X(ffi_misc_replay_line_binding) /* formats/replay_line_bindings.cpp: replay lines */ \
  X(ffi_misc_http_binding)        /* network/http_bindings.cpp: HTTP requests */       \
  X(ffi_misc_extension_binding)   /* extensions/extension_bindings.cpp: dlopen */      \
  X(ffi_misc_http_server_binding) /* devserver/http_server_bindings.cpp */             \
  X(ffi_misc_window_binding)      /* system/window_bindings.cpp: title, size */        \
  X(ffi_misc_process_binding)     /* system/process_bindings.cpp: exit code */         \
  X(ffi_misc_command_binding)     /* system/command_bindings.cpp: programs */          \
  X(ffi_misc_controller_binding)  /* input/controller_bindings.cpp: raw joysticks */   \
  X(ffi_misc_clipboard_binding)   /* system/clipboard_bindings.cpp: clipboard */

// Every binding table, in binding order. A new FFI class (or a file adding
// methods to one) is one line here; its file defines the named
// ffi_class_binding. Last, after FFI::Draw, whose binding captures what the
// native draw paths check: the natives the host adds to the framework's own
// classes, the only ones it adds outside FFI and Array.
#define FFI_BINDINGS(X)                                                        \
  X(ffi_file_binding)             /* system/file_bindings.cpp */               \
  FFI_MISC_BINDINGS(X)                                                         \
  X(ffi_mrb_binding)              /* interpreter/bindings/eval_bindings.cpp */ \
  X(ffi_cptr_binding)             /* base/cptr.cpp */                          \
  X(ffi_compiler_binding)         /* interpreter/bindings/eval_bindings.cpp */ \
  X(ffi_array_binding)            /* interpreter/bindings/eval_bindings.cpp */ \
  X(ffi_draw_binding)             /* draw/draw_bindings.cpp */                 \
  X(framework_draw_walk_binding)  /* draw/draw_walk_bindings.cpp */            \
  X(framework_flat_array_binding) /* draw/outputs_push_bindings.cpp */         \
  X(framework_conversion_binding) /* draw/outputs_push_bindings.cpp */         \
  X(framework_bench_binding)      /* host/bench_bindings.cpp */

#define FFI_DECLARE_BINDING(binding) extern const ffi_class_binding binding;
FFI_BINDINGS(FFI_DECLARE_BINDING)
#define FFI_LIST_BINDING(binding) &binding,
static const ffi_class_binding *const ffi_bindings[] = {FFI_BINDINGS(FFI_LIST_BINDING)};

// Looks the class up and reuses it (the framework image may have opened it
// already); a constant of that name with another superclass raises. A
// framework class is only looked up: NULL when the framework has none.
static RClass *binding_class(mrb_state *mrb, RClass *ffi_module, const ffi_class_binding &binding) {
  int arena = mrb_gc_arena_save(mrb);
  RClass *klass = NULL;
  switch (binding.owner) {
    case FFI_CLASS_UNDER_FFI:
      klass = mrb_define_class_under(mrb, ffi_module, binding.name, mrb->object_class);
      break;
    case FFI_CLASS_CORE:
      klass = mrb_class_get(mrb, binding.name);
      break;
    case FFI_CLASS_FRAMEWORK:
      klass = framework_class(mrb, binding.name);
      break;
  }
  mrb_gc_arena_restore(mrb, arena);
  return klass;
}

void bind_ffi_module(host_state *state) {
  mrb_state *mrb = state->mrb;
  set_ffi_host_state(state);
  int arena = mrb_gc_arena_save(mrb);
  state->ffi_module = mrb_define_module(mrb, "FFI");
  mrb_gc_arena_restore(mrb, arena);

  for (const ffi_class_binding *binding : ffi_bindings) {
    if (binding->wanted && !binding->wanted(state)) continue;
    RClass *klass = binding_class(mrb, state->ffi_module, *binding);
    if (!klass) continue;
    if (binding->slot) state->*binding->slot = klass;
    ffi_define_methods(mrb, klass, binding->methods, binding->method_count);
    if (binding->bound) binding->bound(state, klass);
  }
}
