// The XML and JSON readers of FFI::Misc: read the arguments, parse, answer
// the converted value or nil. Simulation thread.
#include <SDL.h>

#include "base/ffi_class.h"
#include "base/file_utils.h"
#include "base/host_state.h"
#include "formats/json_values.h"
#include "formats/xml_tree.h"

namespace {

mrb_value ffi_misc_parse_xml(mrb_state *mrb, mrb_value self) {
  const char *bytes = NULL;
  mrb_int length = 0;
  mrb_bool strip = FALSE;
  mrb_get_args(mrb, "sb", &bytes, &length, &strip);
  if (length < 0 || (uint64_t)length > UINT32_MAX) return mrb_nil_value();
  return xml_tree_parse(mrb, bytes, (uint32_t)length, strip);
}

mrb_value ffi_misc_parse_xml_file(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_bool strip = FALSE;
  mrb_get_args(mrb, "zb", &path, &strip);
  return xml_tree_parse_file(mrb, path, strip);
}

// The length goes along with the bytes, so a NUL inside the String reaches json_parse_value, which
// answers nil for it.
mrb_value ffi_misc_parse_json(mrb_state *mrb, mrb_value self) {
  const char *text = NULL;
  mrb_int length = 0;
  mrb_get_args(mrb, "s", &text, &length);
  return json_parse_value(mrb, text, (size_t)length);
}

mrb_value ffi_misc_parse_json_file(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  uint64_t length = 0;
  char *text = lumen_read_file(path, &length);
  // A file that cannot be read answers nil here, with nothing logged by this method.
  if (!text) return mrb_nil_value();
  // Conversion cannot raise but for memory, so the copy is freed right after.
  mrb_value value = json_parse_value(mrb, text, (size_t)length);
  SDL_free(text);
  return value;
}

// Each entry pairs a script method name with its function and required argument count; the binding
// below puts them all on the Misc class.
const ffi_method reader_methods[] = {
    {"parse_xml_file",  ffi_misc_parse_xml_file,  MRB_ARGS_REQ(2)},
    {"parse_xml",       ffi_misc_parse_xml,       MRB_ARGS_REQ(2)},
    {"parse_json_file", ffi_misc_parse_json_file, MRB_ARGS_REQ(1)},
    {"parse_json",      ffi_misc_parse_json,      MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_reader_binding = ffi_class("Misc", reader_methods, &host_state::misc_class);
