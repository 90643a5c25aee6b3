// Turns XML text into the script's tree of Hashes, Arrays and Strings.
// Simulation thread (inside the FFI::Misc bindings).
#pragma once
#include <mruby.h>
#include <cstdint>

// The document Hash, or nil when the text is not a complete, well-formed
// document (the reason is logged). With `strip`, content is stripped and
// whitespace-only runs are dropped.
mrb_value xml_tree_parse(mrb_state *mrb, const char *bytes, uint32_t length, bool strip);

// The same for a file of the virtual file system; nil when it cannot be read.
mrb_value xml_tree_parse_file(mrb_state *mrb, const char *path, bool strip);
