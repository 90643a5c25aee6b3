// The one binding entry point: defines module FFI and binds every class of it.
// Main thread at start-up; the bound methods run on the simulation thread.
#pragma once
#include "base/host_state.h"

struct render_context;

// Binds every row of the binding list into module FFI (and the core classes
// the framework extends) and starts the native draw path.
void bind_ffi_module(host_state *state, render_context *rc);

// The records the bound functions read.
host_state *ffi_host_state(void);
render_context *ffi_render_context(void);
