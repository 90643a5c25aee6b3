// Fuzz target: any text through the JSON reader that FFI::Misc#parse_json
// turns into script values, on a bare interpreter. What it answers must be
// made of JSON's own kinds alone: Hashes with String keys, Arrays, Strings,
// Integers (past 64 bits too), Floats, true, false and nil.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/hash.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/json_values.h"

namespace {

bool json_kinds_only(mrb_state *mrb, mrb_value value) {
  switch (mrb_type(value)) {
    case MRB_TT_FALSE:  // false and nil
    case MRB_TT_TRUE:
    case MRB_TT_INTEGER:
    case MRB_TT_BIGINT:  // whole numbers past 64 bits, read as written
    case MRB_TT_FLOAT:
    case MRB_TT_STRING:
      return true;
    case MRB_TT_ARRAY:
      for (mrb_int i = 0; i < RARRAY_LEN(value); i++) {
        if (!json_kinds_only(mrb, RARRAY_PTR(value)[i])) return false;
      }
      return true;
    case MRB_TT_HASH: {
      mrb_value keys = mrb_hash_keys(mrb, value);
      for (mrb_int i = 0; i < RARRAY_LEN(keys); i++) {
        mrb_value key = RARRAY_PTR(keys)[i];
        if (!mrb_string_p(key) || !json_kinds_only(mrb, mrb_hash_get(mrb, value, key))) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static mrb_state *mrb = mrb_open();
  if (!mrb) abort();
  // Exactly the input's bytes, so a read past them is caught.
  std::vector<char> text(data, data + size);
  int arena = mrb_gc_arena_save(mrb);
  mrb_value value = json_parse_value(mrb, text.data(), text.size());
  if (!json_kinds_only(mrb, value)) __builtin_trap();
  mrb_gc_arena_restore(mrb, arena);
  return 0;
}
