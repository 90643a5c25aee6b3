// FFI::Misc#calcstringbox: text measuring for the script. Simulation thread.
#pragma once
#include <mruby.h>

void bind_text_measuring(mrb_state *mrb, RClass *misc_class);
