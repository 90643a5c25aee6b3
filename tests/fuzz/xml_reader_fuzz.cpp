// Fuzz target: any text through the XML reader and the tree builder that
// FFI::Misc#parse_xml answers with, content kept as it stands and stripped,
// on a bare interpreter. A tree must have the promised form: the document
// and each element a Hash with :type :element, a :name (nil for the
// document) and :children, attributes a Hash of Strings; content a Hash
// with :type :content and its :data, never empty; an instruction one with
// :type :pi, a :name and :data.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/xml_tree.h"

namespace {

mrb_value field(mrb_state *mrb, mrb_value node, const char *name) {
  return mrb_hash_get(mrb, node, mrb_symbol_value(mrb_intern_cstr(mrb, name)));
}

bool is_symbol(mrb_state *mrb, mrb_value value, const char *name) {
  return mrb_symbol_p(value) && mrb_symbol(value) == mrb_intern_cstr(mrb, name);
}

bool strings_only(mrb_state *mrb, mrb_value attributes) {
  mrb_value names = mrb_hash_keys(mrb, attributes);
  for (mrb_int i = 0; i < RARRAY_LEN(names); i++) {
    mrb_value name = RARRAY_PTR(names)[i];
    if (!mrb_string_p(name) || !mrb_string_p(mrb_hash_get(mrb, attributes, name))) return false;
  }
  return true;
}

bool element_sound(mrb_state *mrb, mrb_value element, bool document) {
  if (!mrb_hash_p(element) || !is_symbol(mrb, field(mrb, element, "type"), "element")) return false;
  mrb_value name = field(mrb, element, "name");
  if (document ? !mrb_nil_p(name) : !mrb_string_p(name)) return false;
  mrb_value attributes = field(mrb, element, "attributes");
  if (!mrb_nil_p(attributes) && (!mrb_hash_p(attributes) || !strings_only(mrb, attributes))) return false;
  mrb_value children = field(mrb, element, "children");
  if (!mrb_array_p(children)) return false;
  for (mrb_int i = 0; i < RARRAY_LEN(children); i++) {
    mrb_value child = RARRAY_PTR(children)[i];
    if (!mrb_hash_p(child)) return false;
    mrb_value type = field(mrb, child, "type");
    if (is_symbol(mrb, type, "element")) {
      if (!element_sound(mrb, child, false)) return false;
    } else if (is_symbol(mrb, type, "content")) {
      mrb_value text = field(mrb, child, "data");
      if (!mrb_string_p(text) || RSTRING_LEN(text) == 0) return false;
    } else if (is_symbol(mrb, type, "pi")) {
      if (!mrb_string_p(field(mrb, child, "name")) || !mrb_string_p(field(mrb, child, "data"))) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static mrb_state *mrb = mrb_open();
  if (!mrb) abort();
  // Exactly the input's bytes, so a read past them is caught.
  std::vector<char> text(data, data + size);
  for (bool strip : {false, true}) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value tree = xml_tree_parse(mrb, text.data(), (uint32_t)text.size(), strip);
    if (!mrb_nil_p(tree) && !element_sound(mrb, tree, true)) __builtin_trap();
    mrb_gc_arena_restore(mrb, arena);
  }
  return 0;
}
