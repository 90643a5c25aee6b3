// FFI::File's services over the mounted file system.
#pragma once
#include <mruby.h>

void bind_file_services(mrb_state *mrb, RClass *file_class);
