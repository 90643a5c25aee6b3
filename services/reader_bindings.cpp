// The XML and JSON readers of FFI::Misc: read the arguments, parse, answer
// the converted value or nil. Simulation thread.
#include "services/reader_bindings.h"

#include <SDL.h>

#include "host/file_utils.h"
#include "services/ffi_module.h"
#include "services/json_values.h"
#include "services/xml_tree.h"

namespace {

mrb_value misc_parse_xml(mrb_state *mrb, mrb_value self) {
  const char *bytes = NULL;
  mrb_int length = 0;
  mrb_bool strip = FALSE;
  mrb_get_args(mrb, "sb", &bytes, &length, &strip);
  if (length < 0 || (uint64_t)length > UINT32_MAX) return mrb_nil_value();
  return xml_tree_parse(mrb, bytes, (uint32_t)length, strip);
}

mrb_value misc_parse_xml_file(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_bool strip = FALSE;
  mrb_get_args(mrb, "zb", &path, &strip);
  return xml_tree_parse_file(mrb, path, strip);
}

mrb_value misc_parse_json(mrb_state *mrb, mrb_value self) {
  const char *text = NULL;
  mrb_get_args(mrb, "z", &text);
  return json_parse_value(mrb, text);
}

mrb_value misc_parse_json_file(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  uint64_t length = 0;
  char *text = read_file(path, &length);
  if (!text) return mrb_nil_value();
  // read_file ends the text with a NUL; conversion cannot raise but for
  // memory, so the copy is freed right after.
  mrb_value value = json_parse_value(mrb, text);
  SDL_free(text);
  return value;
}

const ffi_method reader_methods[] = {
    {"parse_xml_file",  misc_parse_xml_file,  MRB_ARGS_REQ(2), NULL},
    {"parse_xml",       misc_parse_xml,       MRB_ARGS_REQ(2), NULL},
    {"parse_json_file", misc_parse_json_file, MRB_ARGS_REQ(1), NULL},
    {"parse_json",      misc_parse_json,      MRB_ARGS_REQ(1), NULL},
};

}  // namespace

void bind_reader_services(mrb_state *mrb, RClass *misc_class) {
  ffi_define_methods(mrb, misc_class, reader_methods);
}
