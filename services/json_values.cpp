// JSON to script values: cJSON parses, the tree is converted straight into
// Hashes, Arrays, Strings and numbers and freed at once. Simulation thread.
#include "services/json_values.h"

#include <SDL.h>
#include <cjson/cJSON.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace {

// A whole number inside the signed 64-bit range is an Integer; anything else
// (fractions, huge values, infinities from "1e400") stays a Float.
mrb_value number_value(mrb_state *mrb, double number) {
  const double two_to_63 = 9223372036854775808.0;
  if (number >= -two_to_63 && number < two_to_63 && (double)(int64_t)number == number) {
    return mrb_int_value(mrb, (mrb_int)(int64_t)number);
  }
  return mrb_float_value(mrb, number);
}

bool convert(mrb_state *mrb, const cJSON *item, mrb_value *out);

mrb_value convert_children(mrb_state *mrb, const cJSON *item, bool object) {
  mrb_value container = object ? mrb_hash_new(mrb) : mrb_ary_new(mrb);
  for (const cJSON *child = item->child; child; child = child->next) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value value;
    if (convert(mrb, child, &value)) {
      if (object) {
        mrb_hash_set(mrb, container, mrb_str_new_cstr(mrb, child->string ? child->string : ""), value);
      } else {
        mrb_ary_push(mrb, container, value);
      }
    }
    mrb_gc_arena_restore(mrb, arena);
  }
  return container;
}

// False for an item of a type the converter does not know; it is left out.
bool convert(mrb_state *mrb, const cJSON *item, mrb_value *out) {
  switch (item->type & 0xFF) {
    case cJSON_False:
      *out = mrb_false_value();
      return true;
    case cJSON_True:
      *out = mrb_true_value();
      return true;
    case cJSON_NULL:
      *out = mrb_nil_value();
      return true;
    case cJSON_Number:
      *out = number_value(mrb, item->valuedouble);
      return true;
    case cJSON_String:
      *out = mrb_str_new_cstr(mrb, item->valuestring ? item->valuestring : "");
      return true;
    case cJSON_Array:
      *out = convert_children(mrb, item, false);
      return true;
    case cJSON_Object:
      *out = convert_children(mrb, item, true);
      return true;
    case cJSON_Invalid:
      host_print_stdout("JSON: INVALID TYPE!\n");
      return false;
    default:
      host_print_stdout("JSON: UNKNOWN TYPE!\n");
      return false;
  }
}

}  // namespace

mrb_value json_parse_value(mrb_state *mrb, const char *text, size_t length) {
  if (!text) return mrb_nil_value();
  // cJSON would skip a NUL as blank space or end a string at it: text that
  // holds one is refused whole.
  const char *nul = (const char *)memchr(text, 0, length);
  if (nul) {
    host_log("JSON", "not valid JSON (a NUL byte at byte %zu)", (size_t)(nul - text));
    return mrb_nil_value();
  }
  const char *end = NULL;
  cJSON *root = cJSON_ParseWithLengthOpts(text, length, &end, 0);
  if (!root) {
    // cJSON also refuses nesting deeper than its limit this way.
    size_t at = end && end >= text ? (size_t)(end - text) : 0;
    host_log("JSON", "not valid JSON (at byte %zu, or nested deeper than %d)", at, CJSON_NESTING_LIMIT);
    return mrb_nil_value();
  }
  mrb_value value = mrb_nil_value();
  // Only running out of memory can raise while converting (the tree is then
  // lost with the rest).
  convert(mrb, root, &value);
  cJSON_Delete(root);
  return value;
}
