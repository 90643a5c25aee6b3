// Symbols for the names the host calls and reads every tick. Whichever
// thread owns the interpreter at the time.
#pragma once
#include <mruby.h>

// The interpreter's symbol for `name` (a NUL-terminated text). Interning
// searches the interpreter's whole symbol table, which is slow once the
// framework has loaded, so each name's symbol is kept and reused while the
// interpreter still names it so.
mrb_sym host_intern(mrb_state *mrb, const char *name);
