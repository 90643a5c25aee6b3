// The interpreter's collector settings, chosen by measurement and set on the
// main thread right after the interpreter opens, before the framework loads.
#pragma once
#include <mruby.h>

// Turns the generational mode off: every collection then runs in bounded
// incremental steps. False (nothing changed) when the interpreter has no
// GC module.
bool apply_collector_settings(mrb_state *mrb);
