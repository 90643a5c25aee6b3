// JSON to script values: cJSON parses, the tree is converted straight into
// Hashes, Arrays, Strings and numbers and freed at once. Strings, keys
// included, are decoded here from the text itself: cJSON ends them at an
// escaped NUL ("\u0000"), and a Ruby String holds every byte. So are
// whole numbers: cJSON keeps a double, which past 2**53 is no longer the
// number written. Simulation thread.
#include "formats/json_values.h"

#include <SDL.h>
#include <cjson/cJSON.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// The text cJSON parsed, read again for its strings. cJSON keeps the items
// in the order they stand, so a walk of its tree that takes each key before
// its value meets the strings in the text's order: each is the next string
// token after `at`. The text is valid JSON (cJSON accepted it), so outside
// strings a quote only ever opens one.
struct json_source {
  const char *text;
  size_t length;
  size_t at;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `at`, or -1.
long hex4(const json_source &source, size_t at) {
  if (at + 4 > source.length) return -1;
  long value = 0;
  for (size_t i = 0; i < 4; i++) {
    int digit = hex_value(source.text[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void append_utf8(mrb_state *mrb, mrb_value string, unsigned long code) {
  char bytes[4];
  size_t count;
  if (code < 0x80) {
    bytes[0] = (char)code;
    count = 1;
  } else if (code < 0x800) {
    bytes[0] = (char)(0xC0 | (code >> 6));
    bytes[1] = (char)(0x80 | (code & 0x3F));
    count = 2;
  } else if (code < 0x10000) {
    bytes[0] = (char)(0xE0 | (code >> 12));
    bytes[1] = (char)(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = (char)(0x80 | (code & 0x3F));
    count = 3;
  } else {
    bytes[0] = (char)(0xF0 | (code >> 18));
    bytes[1] = (char)(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = (char)(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = (char)(0x80 | (code & 0x3F));
    count = 4;
  }
  mrb_str_cat(mrb, string, bytes, count);
}

// The next string token, decoded with every byte; "" past the end (which a
// text cJSON accepted never reaches).
mrb_value next_string(mrb_state *mrb, json_source *source) {
  const char *text = source->text;
  size_t at = source->at;
  while (at < source->length && text[at] != '"') at++;
  mrb_value string = mrb_str_new(mrb, NULL, 0);
  if (at >= source->length) {
    source->at = at;
    return string;
  }
  at++;
  size_t run = at;  // start of bytes copied as they stand
  while (at < source->length && text[at] != '"') {
    if (text[at] != '\\') {
      at++;
      continue;
    }
    mrb_str_cat(mrb, string, text + run, at - run);
    run = at;
    if (at + 1 >= source->length) break;
    char escape = text[at + 1];
    at += 2;
    switch (escape) {
      case 'b': mrb_str_cat(mrb, string, "\b", 1); break;
      case 'f': mrb_str_cat(mrb, string, "\f", 1); break;
      case 'n': mrb_str_cat(mrb, string, "\n", 1); break;
      case 'r': mrb_str_cat(mrb, string, "\r", 1); break;
      case 't': mrb_str_cat(mrb, string, "\t", 1); break;
      case 'u': {
        long code = hex4(*source, at);
        if (code < 0) break;
        at += 4;
        // A high surrogate and the low one after it make one character.
        if (code >= 0xD800 && code <= 0xDBFF && at + 6 <= source->length && text[at] == '\\' &&
            text[at + 1] == 'u') {
          long low = hex4(*source, at + 2);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
            at += 6;
          }
        }
        append_utf8(mrb, string, (unsigned long)code);
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        mrb_str_cat(mrb, string, &escape, 1);
        break;
    }
    run = at;
  }
  mrb_str_cat(mrb, string, text + run, at - run);
  source->at = at < source->length ? at + 1 : at;
  return string;
}

// The next number token, read as the number written when it is whole (no
// fraction, no exponent): its exact Integer, past 64 bits too, as Ruby's
// JSON reads it; any other number keeps the double cJSON made of it.
// Numbers, like strings, stand in the text in the order the walk meets
// them, and every string before this one was read, so the token is the
// first "-" or digit after `at` (true, false and null hold neither).
mrb_value next_number(mrb_state *mrb, json_source *source, double parsed) {
  const char *text = source->text;
  size_t at = source->at;
  while (at < source->length && text[at] != '-' && !(text[at] >= '0' && text[at] <= '9')) at++;
  size_t start = at;
  bool whole = true;
  if (at < source->length && text[at] == '-') at++;
  while (at < source->length) {
    char c = text[at];
    if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
      whole = false;
    } else if (c < '0' || c > '9') {
      break;
    }
    at++;
  }
  source->at = at;
  if (!whole || at == start) return number_value(mrb, parsed);
  char digits[24];
  size_t length = at - start;
  if (length < sizeof(digits)) {
    memcpy(digits, text + start, length);
    digits[length] = '\0';
    errno = 0;
    long long value = strtoll(digits, NULL, 10);
    if (errno == 0) return mrb_int_value(mrb, (mrb_int)value);
  }
  return mrb_str_to_integer(mrb, mrb_str_new(mrb, text + start, length), 10, FALSE);
}

bool convert(mrb_state *mrb, const cJSON *item, json_source *source, mrb_value *out);

mrb_value convert_children(mrb_state *mrb, const cJSON *item, json_source *source, bool object) {
  mrb_value container = object ? mrb_hash_new(mrb) : mrb_ary_new(mrb);
  for (const cJSON *child = item->child; child; child = child->next) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value key = object ? next_string(mrb, source) : mrb_nil_value();
    mrb_value value;
    if (convert(mrb, child, source, &value)) {
      if (object) {
        mrb_hash_set(mrb, container, key, value);
      } else {
        mrb_ary_push(mrb, container, value);
      }
    }
    mrb_gc_arena_restore(mrb, arena);
  }
  return container;
}

// False for an item of a type the converter does not know; it is left out.
bool convert(mrb_state *mrb, const cJSON *item, json_source *source, mrb_value *out) {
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
      *out = next_number(mrb, source, item->valuedouble);
      return true;
    case cJSON_String:
      *out = next_string(mrb, source);
      return true;
    case cJSON_Array:
      *out = convert_children(mrb, item, source, false);
      return true;
    case cJSON_Object:
      *out = convert_children(mrb, item, source, true);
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
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_JSON, "not valid JSON (a NUL byte at byte %zu)", (size_t)(nul - text));
    return mrb_nil_value();
  }
  const char *end = NULL;
  cJSON *root = cJSON_ParseWithLengthOpts(text, length, &end, 0);
  if (!root) {
    // cJSON also refuses nesting deeper than its limit this way.
    size_t at = end && end >= text ? (size_t)(end - text) : 0;
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_JSON, "not valid JSON (at byte %zu, or nested deeper than %d)", at,
             CJSON_NESTING_LIMIT);
    return mrb_nil_value();
  }
  mrb_value value = mrb_nil_value();
  // Only running out of memory can raise while converting (the tree is then
  // lost with the rest).
  json_source source = {text, length, 0};
  convert(mrb, root, &source, &value);
  cJSON_Delete(root);
  return value;
}
