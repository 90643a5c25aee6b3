// Module FFI, its classes and their binding tables, class by class in binding
// order. Main thread at start-up; the bound methods run on the simulation thread.
#include "services/ffi_module.h"

#include <mruby/class.h>

#include "devserver/http_server_bindings.h"
#include "extensions/cptr.h"
#include "extensions/eval_bindings.h"
#include "extensions/extension_bindings.h"
#include "render/render_context.h"
#include "render/text_bindings.h"
#include "services/file_bindings.h"
#include "services/reader_bindings.h"
#include "services/window_bindings.h"

static host_state *bound_host_state;
static render_context *bound_render_context;

host_state *ffi_host_state(void) { return bound_host_state; }
render_context *ffi_render_context(void) { return bound_render_context; }

void ffi_define_methods(mrb_state *mrb, RClass *klass, const ffi_method *table, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int arena = mrb_gc_arena_save(mrb);
    if (table[i].bind) {
      table[i].bind(mrb, klass);
    } else {
      mrb_define_method(mrb, klass, table[i].name, table[i].func, table[i].aspec);
    }
    mrb_gc_arena_restore(mrb, arena);
  }
}

// FFI::Misc gathers services from several files; the rows bound elsewhere
// come with their own binding function.
static const ffi_method misc_methods[] = {
    {"calcstringbox",        NULL,                      MRB_ARGS_REQ(3),    bind_text_measuring},
    {"set_window_title",     misc_set_window_title,     MRB_ARGS_REQ(1),    NULL},
    {"device_size",          misc_device_size,          MRB_ARGS_NONE(),    NULL},
    {"httpserver_init",      misc_httpserver_init,      MRB_ARGS_ARG(1, 1), NULL},
    {"http_respond",         misc_http_respond,         MRB_ARGS_REQ(4),    NULL},
    {"http_request_peer",    misc_http_request_peer,    MRB_ARGS_REQ(1),    NULL},
    {"get_local_ip_address", misc_get_local_ip_address, MRB_ARGS_NONE(),    NULL},
};

// Looks the class up under FFI and reuses it (the framework image may have
// opened it already); a constant of that name with another superclass raises.
static RClass *ffi_class(mrb_state *mrb, RClass *ffi_module, const char *name) {
  int arena = mrb_gc_arena_save(mrb);
  RClass *klass = mrb_define_class_under(mrb, ffi_module, name, mrb->object_class);
  mrb_gc_arena_restore(mrb, arena);
  return klass;
}

void bind_ffi_module(host_state *state, render_context *rc) {
  mrb_state *mrb = state->mrb;
  bound_host_state = state;
  bound_render_context = rc;
  int arena = mrb_gc_arena_save(mrb);
  state->ffi_module = mrb_define_module(mrb, "FFI");
  mrb_gc_arena_restore(mrb, arena);

  state->file_class = ffi_class(mrb, state->ffi_module, "File");
  bind_file_services(mrb, state->file_class);

  state->misc_class = ffi_class(mrb, state->ffi_module, "Misc");
  ffi_define_methods(mrb, state->misc_class, misc_methods);
  bind_reader_services(mrb, state->misc_class);
  bind_extension_loading(mrb, state->misc_class);

  state->mrb_class = ffi_class(mrb, state->ffi_module, "MRB");
  bind_mrb_class(mrb, state->mrb_class);

  bind_cptr_class(mrb, state->ffi_module);

  state->compiler_class = ffi_class(mrb, state->ffi_module, "Compiler");
  bind_compiler_class(mrb, state->compiler_class);

  bind_array_value(mrb);
}
