// Turns JSON text into plain script values with cJSON. Simulation thread
// (inside the FFI::Misc bindings).
#pragma once
#include <mruby.h>

#include <cstddef>

// The converted value of `length` bytes of text; nil when they are not valid
// JSON or hold a NUL byte anywhere (the reason is logged). Text after the
// first complete value is ignored. Strings keep every character, an
// escaped NUL ("\u0000") too.
mrb_value json_parse_value(mrb_state *mrb, const char *text, size_t length);
