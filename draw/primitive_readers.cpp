// The native readers: a plain Hash's keys and an attr_sprite object's
// instance variables read in one pass each, and the checks that such a value
// still answers through the methods the readers stand in for. Simulation
// thread (captured on the main thread at start-up).
#include <mruby.h>
#include <mruby/class.h>
#include <mruby/hash.h>
#include <mruby/proc.h>
#include <mruby/variable.h>

#include <cstdio>

#include "draw/primitive_capture.h"
#include "draw/primitive_natives.h"
#include "base/log.h"

namespace {

// The names of the Hash accessors (and attr_sprite fields) in key order.
const char *const KEY_NAMES[PRIMITIVE_KEY_COUNT] = {
#define SPRITE_KEY_NAME(type, name, fallback, arg, id) #name,
    SPRITE_FIELDS(SPRITE_KEY_NAME)
#undef SPRITE_KEY_NAME
    "text", "font", "size_enum", "alignment_enum", "x2", "y2",
    "rect", "point", "rgb", "rgba", "primitive_marker", "id"};


// Marks every slot empty with -1; the symbols are left as they are, since a lookup reads a symbol
// only where its slot is 0 or more.
void slot_table_clear(slot_table &table) {
  for (int i = 0; i < SLOT_TABLE_SIZE; i++) table.slots[i] = -1;
}

// Multiplicative hash with linear probing: the symbol times 2654435761, wrapped to 32 bits, taken
// mod 128, then the next free slot onward. For symbol 3 the product wraps to 3668339987, which
// starts the probe at slot 19. Putting a symbol twice adds a second entry, and a lookup finds the
// earlier one first.
void slot_table_put(slot_table &table, mrb_sym sym, int slot) {
  unsigned at = (unsigned)(sym * 2654435761u) % SLOT_TABLE_SIZE;
  while (table.slots[at] >= 0) at = (at + 1) % SLOT_TABLE_SIZE;
  table.syms[at] = sym;
  table.slots[at] = (int8_t)slot;
}

// Follows the same probe path as slot_table_put and gives -1 at the first empty slot, so a symbol
// never put costs one probe plus any collisions.
inline int slot_table_get(const slot_table &table, mrb_sym sym) {
  unsigned at = (unsigned)(sym * 2654435761u) % SLOT_TABLE_SIZE;
  for (;;) {
    int slot = table.slots[at];
    if (slot < 0) return -1;
    if (table.syms[at] == sym) return slot;
    at = (at + 1) % SLOT_TABLE_SIZE;
  }
}

// An accessor made by attr_accessor: the interpreter's own reader of the
// instance variable of its name.
const void *attribute_reader(mrb_state *mrb, RClass *klass, mrb_sym mid) {
  // The search walks the ancestors and may leave `klass` at the class that defines the method. Any
  // C function counts, while a method defined in Ruby or none at all gives NULL.
  mrb_method_t m = mrb_method_search_vm(mrb, &klass, mid);
  if (MRB_METHOD_UNDEF_P(m) || !MRB_METHOD_CFUNC_P(m)) return NULL;
  return method_identity(m);
}

// NULL when AttrSprite's accessors and marker are as the readers read them;
// else why not.
const char *capture_attr_sprite(mrb_state *mrb) {
  primitive_natives_state &n = primitive_natives();
  RClass *attr = framework_class(mrb, "AttrSprite");
  if (!attr) return "AttrSprite is missing";
  for (int i = 0; i < ATTR_SPRITE_FIELD_COUNT; i++) {
    const void *reader = attribute_reader(mrb, attr, n.key_syms[i]);
    if (!reader) return "a field is not an attribute reader";
    n.attr_field_guards[i] = {n.key_syms[i], reader};
    char name[32];
    snprintf(name, sizeof(name), "@%s", KEY_NAMES[i]);
    slot_table_put(n.ivar_keys, mrb_intern_cstr(mrb, name), i);
  }
  // The marker need only exist; unlike the fields and id, it may be a method defined in Ruby.
  n.attr_marker_method = answering_method(mrb, attr, n.sym_primitive_marker);
  const void *id = attribute_reader(mrb, attr, n.sym_id);
  if (!id) return "id is not an attribute reader";
  // attr_marker and attr_id are set only once every check has passed, so a failure leaves both
  // NULL, as capture_readers reset them.
  if (!n.attr_marker_method) return "primitive_marker is missing";
  n.attr_marker = n.attr_marker_method;
  n.attr_id = id;
  return NULL;
}

// Each added check is a class, name and method identity that the later check against start-up
// looks at, so any redefinition sends reading back to the Ruby methods.
void capture_hash(mrb_state *mrb) {
  const primitive_natives_state &n = primitive_natives();
  RClass *hash = mrb->hash_class;
  add_reader_checks(mrb, hash);
  add_method_check(mrb, hash, mrb_intern_lit(mrb, "__color_component__"));
  // Values the readers pass on or ask about: their is_a?, to_s and ==.
  RClass *plain[] = {mrb->nil_class,   mrb->false_class,  mrb->true_class,  mrb->integer_class,
                     mrb->float_class, mrb->symbol_class, mrb->string_class};
  for (RClass *klass : plain) add_method_check(mrb, klass, n.sym_is_a);
  add_method_check(mrb, mrb->string_class, mrb_intern_lit(mrb, "to_s"));
  add_method_check(mrb, mrb->symbol_class, mrb_intern_lit(mrb, "=="));
}

// Keys that are not Symbols, or are unknown Symbols, are skipped. Returning 0 keeps the iteration
// going over every entry.
int gather_entry(mrb_state *mrb, mrb_value key, mrb_value value, void *data) {
  if (mrb_symbol_p(key)) {
    int slot = slot_table_get(primitive_natives().hash_keys, mrb_symbol(key));
    if (slot >= 0) static_cast<primitive_fields *>(data)->v[slot] = value;
  }
  return 0;
}

int gather_ivar(mrb_state *mrb, mrb_sym name, mrb_value value, void *data) {
  int slot = slot_table_get(primitive_natives().ivar_keys, name);
  if (slot >= 0) static_cast<primitive_fields *>(data)->v[slot] = value;
  return 0;
}

// Keys the value lacks read as nil, as the Hash or unset instance variable would give.
void clear_fields(primitive_fields *out) {
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) out->v[i] = mrb_nil_value();
}

}  // namespace

// Rect, point, rgb, rgba and id are the only keys left out of these checks.
void add_reader_checks(mrb_state *mrb, RClass *klass) {
  const primitive_natives_state &n = primitive_natives();
  const mrb_sym asked[] = {n.sym_respond_to, n.sym_respond_to_missing, n.sym_draw_override,
                           n.sym_primitive_marker, n.sym_aref};
  for (mrb_sym mid : asked) add_method_check(mrb, klass, mid);
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) {
    if (i == KEY_RECT || i == KEY_POINT || i == KEY_RGB || i == KEY_RGBA || i == KEY_ID) continue;
    add_method_check(mrb, klass, n.key_syms[i]);
  }
}

// key_syms must be interned here before capture_hash and capture_attr_sprite read them.
void capture_readers(mrb_state *mrb) {
  primitive_natives_state &n = primitive_natives();
  slot_table_clear(n.hash_keys);
  slot_table_clear(n.ivar_keys);
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) {
    n.key_syms[i] = mrb_intern_cstr(mrb, KEY_NAMES[i]);
    slot_table_put(n.hash_keys, n.key_syms[i], i);
  }
  capture_hash(mrb);
  n.attr_marker = NULL;
  n.attr_id = NULL;
  const char *attr_failure = capture_attr_sprite(mrb);
  n.attr_usable = attr_failure == NULL;
  if (attr_failure)
    host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_DRAW, "native draw path off for attr_sprite objects: %s", attr_failure);
}

bool gather_plain_hash(mrb_state *mrb, mrb_value hash, primitive_fields *out) {
  if (!mrb_hash_p(hash)) return false;
  struct RHash *h = mrb_hash_ptr(hash);
  // h->c differs from Hash for a subclass or a singleton class, and a default or default proc
  // would answer missing keys with something other than nil.
  if (h->c != mrb->hash_class || (h->flags & (MRB_HASH_DEFAULT | MRB_HASH_PROC_DEFAULT))) return false;
  clear_fields(out);
  mrb_hash_foreach(mrb, h, gather_entry, out);
  return true;
}

void forget_attr_sprite_classes(void) {
  primitive_natives_state &n = primitive_natives();
  n.attr_yes_count = 0;
  n.attr_no_count = 0;
  n.attr_no_next = 0;
}

// These per-walk caches are cleared by forget_attr_sprite_classes. Once 8 classes fill the
// yes-list, new matches are no longer added and get checked again on every call. The no-list is a
// ring of 8 that overwrites its oldest entry.
bool attr_sprite_object(mrb_state *mrb, mrb_value object) {
  primitive_natives_state &n = primitive_natives();
  if (!n.attr_usable || mrb_type(object) != MRB_TT_OBJECT) return false;
  RClass *klass = mrb_basic_ptr(object)->c;
  for (int i = 0; i < n.attr_yes_count; i++) {
    if (n.attr_yes[i] == klass) return true;
  }
  for (int i = 0; i < n.attr_no_count; i++) {
    if (n.attr_no[i] == klass) return false;
  }
  const method_guard guards[] = {
      {n.sym_primitive_marker, n.attr_marker_method},
      {n.sym_respond_to, n.kernel_respond_to},
      {n.sym_respond_to_missing, n.kernel_respond_to_missing},
      {n.sym_draw_override, NULL},
  };
  bool answers = class_answers(mrb, klass, guards) && class_answers(mrb, klass, n.attr_field_guards);
  if (answers) {
    if (n.attr_yes_count < ATTR_CACHE) n.attr_yes[n.attr_yes_count++] = klass;
  } else {
    n.attr_no[n.attr_no_next] = klass;
    n.attr_no_next = (n.attr_no_next + 1) % ATTR_CACHE;
    if (n.attr_no_count < ATTR_CACHE) n.attr_no_count++;
  }
  return answers;
}

void gather_attr_sprite(mrb_state *mrb, mrb_value object, primitive_fields *out) {
  clear_fields(out);
  mrb_iv_foreach(mrb, object, gather_ivar, out);
}

bool plain_value(mrb_state *mrb, mrb_value value) {
  const primitive_natives_state &n = primitive_natives();
  RClass *klass;
  // Nil and false share MRB_TT_FALSE, so nil is told apart by value.
  switch (mrb_type(value)) {
    case MRB_TT_FALSE:
      klass = mrb_nil_p(value) ? mrb->nil_class : mrb->false_class;
      break;
    case MRB_TT_TRUE:
      klass = mrb->true_class;
      break;
    case MRB_TT_INTEGER:
      klass = mrb->integer_class;
      break;
    case MRB_TT_FLOAT:
      klass = mrb->float_class;
      break;
    case MRB_TT_SYMBOL:
      klass = mrb->symbol_class;
      break;
    case MRB_TT_STRING:
      klass = mrb_basic_ptr(value)->c;
      // A String subclass could answer is_a? differently, so it is rejected.
      if (klass != mrb->string_class) return false;
      break;
    default:
      return false;
  }
  return answering_method(mrb, klass, n.sym_is_a) == n.kernel_is_a;
}
