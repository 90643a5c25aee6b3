// Array#clear and Hash#clear that let the collector finish its cycle.
// Installed on the main thread right after the interpreter opens; runs on the simulation thread.
#pragma once
#include <mruby.h>

void bind_collection_clear(mrb_state *mrb);
