// FFI::Misc#parse_xml, #parse_xml_file, #parse_json and #parse_json_file.
// Simulation thread.
#pragma once
#include <mruby.h>

// Binds the four readers into `misc_class`.
void bind_reader_services(mrb_state *mrb, RClass *misc_class);
