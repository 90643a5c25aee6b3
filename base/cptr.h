// FFI::CPtr: a script handle on a native record it never owns or frees.
// Simulation thread (bound on the main thread at start-up).
#pragma once
#include <mruby.h>
#include <mruby/data.h>

extern const mrb_data_type cptr_data_type;

// A new FFI::CPtr holding `pointer`; nil before FFI is bound.
mrb_value cptr_new(mrb_state *mrb, void *pointer);

// The pointer a CPtr holds; NULL for anything that is not a CPtr, and for a
// CPtr that holds none or whose record has been released. Never raises.
void *cptr_get(mrb_state *mrb, mrb_value value);

// The owner that releases a record calls this on the CPtr it handed out, so
// the handle can never reach freed memory afterwards.
void cptr_clear(mrb_state *mrb, mrb_value value);
