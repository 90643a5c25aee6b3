// The one binding entry point: defines module FFI and binds every class of it.
// Main thread at start-up; the bound methods run on the simulation thread.
#pragma once
#include "base/host_state.h"

// Binds every row of the binding list into module FFI (and the core classes
// the framework extends), starts the native draw path and adds the natives
// of the framework's own classes. The bound
// functions read `state` through ffi_host_state().
void bind_ffi_module(host_state *state);
