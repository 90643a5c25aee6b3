// Turns JSON text into plain script values with cJSON. Simulation thread
// (inside the FFI::Misc bindings).
#pragma once
#include <mruby.h>

// The converted value; nil when the text is not valid JSON (the reason is
// logged). Text after the first complete value is ignored.
mrb_value json_parse_value(mrb_state *mrb, const char *text);
