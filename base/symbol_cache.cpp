// Symbols for the names the host calls and reads every tick: a small cache
// by the name's address, each hit checked against the interpreter's own
// text for the symbol, so a changed name, or a new interpreter at an old
// one's address, is interned again rather than answered wrongly.
#include "base/symbol_cache.h"

#include <cstdint>
#include <cstring>

namespace {

// Buckets of two places, so that two names the host calls every tick never
// keep pushing each other out.
const size_t BUCKETS = 256;

struct cached_symbol {
  const char *name;
  mrb_sym sym;
};

// One per thread: tests run interpreters on several threads.
thread_local cached_symbol cache[BUCKETS][2];

bool names(mrb_state *mrb, mrb_sym sym, const char *name) {
  mrb_int len = 0;
  const char *text = mrb_sym_name_len(mrb, sym, &len);
  return text && std::strncmp(text, name, (size_t)len) == 0 && name[len] == '\0';
}

}  // namespace

mrb_sym host_intern(mrb_state *mrb, const char *name) {
  cached_symbol *bucket = cache[((uint64_t)(uintptr_t)name * 0x9E3779B97F4A7C15ull) >> 56];
  cached_symbol *first = &bucket[0], *second = &bucket[1];
  if (first->name == name && names(mrb, first->sym, name)) return first->sym;
  if (second->name == name && names(mrb, second->sym, name)) return second->sym;
  mrb_sym sym = mrb_intern_cstr(mrb, name);
  // The newer name takes the first place; the one there moves over.
  *second = *first;
  *first = {name, sym};
  return sym;
}
