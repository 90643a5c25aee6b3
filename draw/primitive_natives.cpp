// The framework methods the native draw paths stand in for, captured once
// the framework has loaded, and the checks, readers and marking built on
// them. Simulation thread (set up on the main thread at start-up).
#include "draw/primitive_natives.h"

#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/hash.h>
#include <mruby/proc.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include <cstdlib>
#include <cstring>

#include "draw/interpreter_classes.h"
#include "host/log.h"

primitive_natives_state g_natives;

namespace {

const bool reference_from_start = getenv("LUMENFORGE_REFERENCE_DRAW") != NULL;

// The names of the Hash accessors (and attr_sprite fields) in key order.
const char *const KEY_NAMES[PRIMITIVE_KEY_COUNT] = {
#define SPRITE_KEY_NAME(id, name, fallback) #name,
    SPRITE_FIELDS(SPRITE_KEY_NAME)
#undef SPRITE_KEY_NAME
    "text", "font", "size_enum", "alignment_enum", "x2", "y2",
    "rect", "point", "rgb", "rgba", "primitive_marker", "id"};

// Symbol -> key slot, open addressing; one table for Hash keys, one for
// instance variables.
const int SLOT_TABLE_SIZE = 128;
struct slot_table {
  mrb_sym syms[SLOT_TABLE_SIZE];
  int8_t slots[SLOT_TABLE_SIZE];
};
slot_table hash_keys, ivar_keys;

void slot_table_put(slot_table &table, mrb_sym sym, int slot) {
  unsigned at = (unsigned)(sym * 2654435761u) % SLOT_TABLE_SIZE;
  while (table.slots[at] >= 0) at = (at + 1) % SLOT_TABLE_SIZE;
  table.syms[at] = sym;
  table.slots[at] = (int8_t)slot;
}

inline int slot_table_get(const slot_table &table, mrb_sym sym) {
  unsigned at = (unsigned)(sym * 2654435761u) % SLOT_TABLE_SIZE;
  for (;;) {
    int slot = table.slots[at];
    if (slot < 0) return -1;
    if (table.syms[at] == sym) return slot;
    at = (at + 1) % SLOT_TABLE_SIZE;
  }
}

// One method a check expects: `klass` answers `mid` with `method`.
struct method_check {
  RClass *klass;
  mrb_sym mid;
  const void *method;
};
const int MAX_CHECKS = 320;
method_check checks[MAX_CHECKS];
int check_count = 0;

// Marked arrays: a template per kind, marked by the framework's own Ruby
// at start-up, and its singleton chain as it was then. Arrays the host marks
// share one chain of include classes per kind, made from the template's: a
// class per array made the collector's freeing of them stall the game.
const int MAX_LINKS = 16;
struct kind_template {
  bool usable;
  mrb_value array;
  RClass *shared_head;
  mrb_value shared_holder;
  RClass *link_modules[MAX_LINKS];
  void *link_tables[MAX_LINKS];
  int link_count;
  RClass *chain_modules[8];
  int chain_module_count;
};
kind_template templates[PRIMITIVE_KIND_COUNT];
bool arrays_usable = false;

// AttrSprite's accessors and marker, and the classes found answering with
// them (or not) in the current walk.
method_guard attr_field_guards[ATTR_SPRITE_FIELD_COUNT];
mrb_sym attr_field_syms[ATTR_SPRITE_FIELD_COUNT];
const void *attr_marker_method = NULL;
bool attr_usable = false;
const int ATTR_CACHE = 8;
RClass *attr_yes[ATTR_CACHE];
RClass *attr_no[ATTR_CACHE];
int attr_yes_count = 0, attr_no_count = 0, attr_no_next = 0;

mrb_sym key_syms[PRIMITIVE_KEY_COUNT];
mrb_sym sym_extend_object, sym_extended;
const void *module_extend_object = NULL, *module_extended = NULL;

const void *method_identity(mrb_method_t m) {
  if (MRB_METHOD_UNDEF_P(m)) return NULL;
  if (MRB_METHOD_FUNC_P(m)) return (const void *)MRB_METHOD_FUNC(m);
  return (const void *)MRB_METHOD_PROC(m);
}

void add_check(mrb_state *mrb, RClass *klass, mrb_sym mid) {
  if (check_count >= MAX_CHECKS) return;
  checks[check_count++] = {klass, mid, answering_method(mrb, klass, mid)};
}

RClass *framework_class(mrb_state *mrb, RClass *outer, const char *name) {
  mrb_sym sym = mrb_intern_cstr(mrb, name);
  if (!outer || !mrb_const_defined(mrb, mrb_obj_value(outer), sym)) return NULL;
  mrb_value value = mrb_const_get(mrb, mrb_obj_value(outer), sym);
  if (mrb->exc || !(mrb_type(value) == MRB_TT_MODULE || mrb_type(value) == MRB_TT_CLASS)) return NULL;
  return mrb_class_ptr(value);
}

// The module each field of a marked array of this kind must be answered
// by, for the native reading to be the module's own.
struct field_owner {
  const char *field;
  const char *module;
};

bool owners_hold(mrb_state *mrb, RClass *primitive_module, RClass *sc, const field_owner *owners, int count) {
  for (int i = 0; i < count; i++) {
    RClass *owner = framework_class(mrb, primitive_module, owners[i].module);
    if (!owner) return false;
    mrb_sym mid = mrb_intern_cstr(mrb, owners[i].field);
    const void *found = answering_method(mrb, sc, mid);
    if (!found || found != answering_method(mrb, owner, mid)) return false;
  }
  return true;
}

void capture_template(mrb_state *mrb, RClass *primitive_module, RClass *conversion, int kind) {
  kind_template &t = templates[kind];
  t.usable = false;
  static const field_owner rect_owners[] = {{"x", "Point"}, {"y", "Point"}, {"w", "Rect"}, {"h", "Rect"}};
  static const field_owner color_owners[] = {
      {"r", "Color"}, {"g", "Color"}, {"b", "Color"}, {"a", "Color"}, {"looks_like_a_sprite?", "Color"}};
  static const field_owner line_owners[] = {{"x", "Line"}, {"y", "Line"}, {"x2", "Line"}, {"y2", "Line"}};
  static const field_owner label_owners[] = {
      {"x", "Point"}, {"y", "Point"}, {"text", "Label"}, {"size_enum", "Label"}, {"alignment_enum", "Label"},
      {"r", "Label"}, {"g", "Label"}, {"b", "Label"}, {"a", "Label"}, {"font", "Label"},
      {"defines_enums?", "Label"}};
  static const char *const chain_names[PRIMITIVE_KIND_COUNT] = {"SOLID_CHAIN", "SPRITE_CHAIN", "LABEL_CHAIN",
                                                                 "LINE_CHAIN", "BORDER_CHAIN"};
  static const char *const marker_owners[PRIMITIVE_KIND_COUNT] = {"Solid", "Sprite", "Label", "Line", "Border"};

  // The chain constant the framework marks with.
  mrb_sym chain_sym = mrb_intern_cstr(mrb, chain_names[kind]);
  if (!mrb_const_defined(mrb, mrb_obj_value(conversion), chain_sym)) return;
  mrb_value chain = mrb_const_get(mrb, mrb_obj_value(conversion), chain_sym);
  if (mrb->exc || !mrb_array_p(chain) || RARRAY_LEN(chain) > 8) return;
  g_natives.chain_constants[kind] = chain;
  mrb_gc_register(mrb, chain);
  t.chain_module_count = (int)RARRAY_LEN(chain);
  for (int i = 0; i < t.chain_module_count; i++) {
    mrb_value m = RARRAY_PTR(chain)[i];
    if (mrb_type(m) != MRB_TT_MODULE) return;
    t.chain_modules[i] = mrb_class_ptr(m);
  }

  // A template marked by the framework itself.
  mrb_value array = mrb_ary_new(mrb);
  mrb_funcall_argv(mrb, array, g_natives.mark_methods[kind], 0, NULL);
  if (mrb->exc) {
    mrb->exc = NULL;
    return;
  }
  RClass *sc = mrb_basic_ptr(array)->c;
  if (!sc || sc->tt != MRB_TT_SCLASS || !method_table_empty(sc)) return;
  t.link_count = 0;
  for (RClass *link = sc->super; link != mrb->array_class; link = link->super) {
    if (!link || link->tt != MRB_TT_ICLASS || t.link_count >= MAX_LINKS) return;
    t.link_modules[t.link_count] = link->c;
    t.link_tables[t.link_count] = link->mt;
    t.link_count++;
  }
  t.array = array;
  mrb_gc_register(mrb, array);
  t.shared_head = build_include_chain(mrb, t.link_modules, t.link_count, mrb->array_class);
  t.shared_holder = mrb_ary_new(mrb);
  mrb_basic_ptr(t.shared_holder)->c = t.shared_head;
  mrb_gc_register(mrb, t.shared_holder);

  // The native readers follow the modules that answer today.
  bool owners = true;
  if (kind == PRIMITIVE_SOLID || kind == PRIMITIVE_BORDER || kind == PRIMITIVE_SPRITE) {
    owners = owners_hold(mrb, primitive_module, sc, rect_owners, 4);
  }
  if (kind == PRIMITIVE_SOLID || kind == PRIMITIVE_BORDER || kind == PRIMITIVE_LINE) {
    owners = owners && owners_hold(mrb, primitive_module, sc, color_owners, 5);
  }
  if (kind == PRIMITIVE_LINE) owners = owners && owners_hold(mrb, primitive_module, sc, line_owners, 4);
  if (kind == PRIMITIVE_LABEL) owners = owners && owners_hold(mrb, primitive_module, sc, label_owners, 11);
  if (kind == PRIMITIVE_SPRITE) {
    for (int i = KEY_PATH; i <= KEY_SOURCE_H && owners; i++) {
      field_owner owner = {KEY_NAMES[i], "Sprite"};
      owners = owners_hold(mrb, primitive_module, sc, &owner, 1);
    }
  }
  field_owner marker = {"primitive_marker", marker_owners[kind]};
  owners = owners && owners_hold(mrb, primitive_module, sc, &marker, 1);
  if (!owners) return;

  // Every method a reading stands in for must keep answering as now.
  const mrb_sym common[] = {g_natives.sym_respond_to, g_natives.sym_respond_to_missing,
                            g_natives.sym_draw_override, g_natives.sym_primitive_marker,
                            g_natives.sym_aref, g_natives.sym_length};
  for (mrb_sym mid : common) add_check(mrb, sc, mid);
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) {
    if (i == KEY_RECT || i == KEY_POINT || i == KEY_RGB || i == KEY_RGBA || i == KEY_ID) continue;
    add_check(mrb, sc, key_syms[i]);
  }
  add_check(mrb, sc, mrb_intern_lit(mrb, "looks_like_a_sprite?"));
  add_check(mrb, sc, mrb_intern_lit(mrb, "defines_enums?"));
  t.usable = true;
}

void capture_attr_sprite(mrb_state *mrb) {
  RClass *attr = framework_class(mrb, mrb->object_class, "AttrSprite");
  attr_usable = false;
  g_natives.attr_marker = NULL;
  g_natives.attr_id = NULL;
  if (!attr) return;
  for (int i = 0; i < ATTR_SPRITE_FIELD_COUNT; i++) {
    RClass *start = attr;
    mrb_method_t m = mrb_method_search_vm(mrb, &start, key_syms[i]);
    // Only the interpreter's own attribute readers read the variable.
    if (MRB_METHOD_UNDEF_P(m) || !MRB_METHOD_CFUNC_P(m)) return;
    attr_field_guards[i] = {key_syms[i], method_identity(m)};
    char name[32];
    snprintf(name, sizeof(name), "@%s", KEY_NAMES[i]);
    attr_field_syms[i] = mrb_intern_cstr(mrb, name);
    slot_table_put(ivar_keys, attr_field_syms[i], i);
  }
  attr_marker_method = answering_method(mrb, attr, g_natives.sym_primitive_marker);
  RClass *start = attr;
  mrb_method_t id = mrb_method_search_vm(mrb, &start, g_natives.sym_id);
  if (MRB_METHOD_UNDEF_P(id) || !MRB_METHOD_CFUNC_P(id)) return;
  g_natives.attr_marker = attr_marker_method;
  g_natives.attr_id = method_identity(id);
  g_natives.attr_id_ivar = mrb_intern_lit(mrb, "@id");
  attr_usable = attr_marker_method != NULL;
}

void capture_hash(mrb_state *mrb) {
  RClass *hash = mrb->hash_class;
  const mrb_sym common[] = {g_natives.sym_respond_to, g_natives.sym_respond_to_missing,
                            g_natives.sym_draw_override, g_natives.sym_primitive_marker,
                            g_natives.sym_aref, mrb_intern_lit(mrb, "__color_component__")};
  for (mrb_sym mid : common) add_check(mrb, hash, mid);
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) {
    if (i == KEY_RECT || i == KEY_POINT || i == KEY_RGB || i == KEY_RGBA || i == KEY_ID) continue;
    add_check(mrb, hash, key_syms[i]);
  }
  // Values the readers pass on or ask about: their is_a?, to_s and ==.
  RClass *plain[] = {mrb->nil_class,   mrb->false_class,  mrb->true_class,  mrb->integer_class,
                     mrb->float_class, mrb->symbol_class, mrb->string_class};
  for (RClass *klass : plain) add_check(mrb, klass, g_natives.sym_is_a);
  add_check(mrb, mrb->string_class, mrb_intern_lit(mrb, "to_s"));
  add_check(mrb, mrb->symbol_class, mrb_intern_lit(mrb, "=="));
}

}  // namespace

const void *answering_method(mrb_state *mrb, RClass *klass, mrb_sym mid) {
  if (!klass) return NULL;
  return method_identity(mrb_method_search_vm(mrb, &klass, mid));
}

bool class_answers(mrb_state *mrb, RClass *klass, const method_guard *guards, int count) {
  for (int i = 0; i < count; i++) {
    if (answering_method(mrb, klass, guards[i].mid) != guards[i].method) return false;
  }
  return true;
}

bool primitive_methods_unchanged(mrb_state *mrb) {
  for (int i = 0; i < check_count; i++) {
    if (answering_method(mrb, checks[i].klass, checks[i].mid) != checks[i].method) return false;
  }
  return true;
}

void primitive_natives_force_reference(bool on) { g_natives.force_reference = on; }

bool primitive_natives_enabled(void) { return g_natives.ready && !g_natives.force_reference; }

// The include classes from `link` on are the template's, in its order, and
// end at Array.
static bool chain_matches(mrb_state *mrb, const kind_template &t, RClass *link) {
  for (int i = 0; i < t.link_count; i++, link = link->super) {
    if (!link || link->tt != MRB_TT_ICLASS || link->c != t.link_modules[i] || link->mt != t.link_tables[i]) {
      return false;
    }
  }
  return link == mrb->array_class;
}

int marked_array_kind(mrb_state *mrb, mrb_value array) {
  if (!arrays_usable || !mrb_array_p(array)) return -1;
  RClass *first = mrb_basic_ptr(array)->c;
  // A singleton class with no methods of its own (the one `extend` made,
  // or one asked for later) answers as the chain below it.
  if (first && first->tt == MRB_TT_SCLASS) {
    if (!method_table_empty(first)) return -1;
    first = first->super;
  }
  if (!first || first->tt != MRB_TT_ICLASS) return -1;
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    const kind_template &t = templates[kind];
    if (!t.usable || t.link_count == 0 || first->c != t.link_modules[0]) continue;
    if (chain_matches(mrb, t, first)) return kind;
  }
  return -1;
}

namespace {

int gather_entry(mrb_state *mrb, mrb_value key, mrb_value value, void *data) {
  if (mrb_symbol_p(key)) {
    int slot = slot_table_get(hash_keys, mrb_symbol(key));
    if (slot >= 0) static_cast<primitive_fields *>(data)->v[slot] = value;
  }
  return 0;
}

int gather_ivar(mrb_state *mrb, mrb_sym name, mrb_value value, void *data) {
  int slot = slot_table_get(ivar_keys, name);
  if (slot >= 0) static_cast<primitive_fields *>(data)->v[slot] = value;
  return 0;
}

void clear_fields(primitive_fields *out) {
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) out->v[i] = mrb_nil_value();
}

}  // namespace

bool gather_plain_hash(mrb_state *mrb, mrb_value hash, primitive_fields *out) {
  if (!mrb_hash_p(hash)) return false;
  struct RHash *h = mrb_hash_ptr(hash);
  if (h->c != mrb->hash_class || (h->flags & (MRB_HASH_DEFAULT | MRB_HASH_PROC_DEFAULT))) return false;
  clear_fields(out);
  mrb_hash_foreach(mrb, h, gather_entry, out);
  return true;
}

void forget_attr_sprite_classes(void) {
  attr_yes_count = 0;
  attr_no_count = 0;
  attr_no_next = 0;
}

bool attr_sprite_object(mrb_state *mrb, mrb_value object) {
  if (!attr_usable || mrb_type(object) != MRB_TT_OBJECT) return false;
  RClass *klass = mrb_basic_ptr(object)->c;
  for (int i = 0; i < attr_yes_count; i++) {
    if (attr_yes[i] == klass) return true;
  }
  for (int i = 0; i < attr_no_count; i++) {
    if (attr_no[i] == klass) return false;
  }
  const method_guard guards[] = {
      {g_natives.sym_primitive_marker, attr_marker_method},
      {g_natives.sym_respond_to, g_natives.kernel_respond_to},
      {g_natives.sym_respond_to_missing, g_natives.kernel_respond_to_missing},
      {g_natives.sym_draw_override, NULL},
  };
  bool answers = class_answers(mrb, klass, guards) && class_answers(mrb, klass, attr_field_guards);
  if (answers) {
    if (attr_yes_count < ATTR_CACHE) attr_yes[attr_yes_count++] = klass;
  } else {
    attr_no[attr_no_next] = klass;
    attr_no_next = (attr_no_next + 1) % ATTR_CACHE;
    if (attr_no_count < ATTR_CACHE) attr_no_count++;
  }
  return answers;
}

void gather_attr_sprite(mrb_state *mrb, mrb_value object, primitive_fields *out) {
  clear_fields(out);
  mrb_iv_foreach(mrb, object, gather_ivar, out);
}

bool plain_value(mrb_state *mrb, mrb_value value) {
  RClass *klass;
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
      if (klass != mrb->string_class) return false;
      break;
    default:
      return false;
  }
  return answering_method(mrb, klass, g_natives.sym_is_a) == g_natives.kernel_is_a;
}

bool mark_fresh_array(mrb_state *mrb, mrb_value array, int kind) {
  if (!arrays_usable || kind < 0 || kind >= PRIMITIVE_KIND_COUNT) return false;
  const kind_template &t = templates[kind];
  if (!t.usable || !mrb_array_p(array) || MRB_FROZEN_P(mrb_basic_ptr(array))) return false;
  if (mrb_basic_ptr(array)->c != mrb->array_class) return false;
  if (answering_method(mrb, mrb->array_class, g_natives.sym_extend) != g_natives.kernel_extend) return false;

  // The modules extend would be given, with the interpreter's own hooks.
  mrb_value chain = g_natives.chain_constants[kind];
  if (RARRAY_LEN(chain) != t.chain_module_count) return false;
  for (int i = 0; i < t.chain_module_count; i++) {
    mrb_value m = RARRAY_PTR(chain)[i];
    if (mrb_type(m) != MRB_TT_MODULE || mrb_class_ptr(m) != t.chain_modules[i]) return false;
    RClass *meta = mrb_basic_ptr(m)->c;
    if (answering_method(mrb, meta, sym_extend_object) != module_extend_object) return false;
    if (answering_method(mrb, meta, sym_extended) != module_extended) return false;
  }
  // The shared chain still holds the template's modules in its order: a
  // module included into one of them later is added to every include class
  // of it, the shared ones too, and the array is left to extend.
  if (!t.shared_head || !chain_matches(mrb, t, t.shared_head)) return false;

  // The array answers through the shared chain as through its own: a
  // singleton class, made when one is first asked for, sits above it.
  struct RBasic *object = mrb_basic_ptr(array);
  object->c = t.shared_head;
  mrb_field_write_barrier(mrb, object, (struct RBasic *)t.shared_head);
  return true;
}

void bind_primitive_natives(host_state *state) {
  mrb_state *mrb = state->mrb;
  primitive_natives_state &n = g_natives;
  n.ready = false;
  n.force_reference = reference_from_start;
  n.draw_class = state->draw_class;
  int arena = mrb_gc_arena_save(mrb);

  RClass *velk = framework_class(mrb, mrb->object_class, "Velk");
  RClass *primitive_module = framework_class(mrb, velk, "Primitive");
  RClass *conversion = framework_class(mrb, primitive_module, "ConversionCapabilities");
  RClass *runtime = framework_class(mrb, velk, "Runtime");
  n.runtime_draw = framework_class(mrb, runtime, "Draw");
  n.flat_array = framework_class(mrb, velk, "FlatArray");
  n.outputs = framework_class(mrb, velk, "Outputs");
  n.open_entity = framework_class(mrb, velk, "OpenEntity");
  n.value_type = framework_class(mrb, mrb->object_class, "ValueType");
  n.conversion = conversion;
  n.common = framework_class(mrb, primitive_module, "Common");
  if (!conversion || !n.common || !n.runtime_draw || !n.flat_array || !n.outputs || !n.value_type || !n.draw_class) {
    mrb->exc = NULL;
    mrb_gc_arena_restore(mrb, arena);
    host_log("DRAW", "native draw path off: the framework's drawing classes are missing");
    return;
  }

  for (int i = 0; i < SLOT_TABLE_SIZE; i++) hash_keys.slots[i] = ivar_keys.slots[i] = -1;
  for (int i = 0; i < PRIMITIVE_KEY_COUNT; i++) {
    key_syms[i] = mrb_intern_cstr(mrb, KEY_NAMES[i]);
    slot_table_put(hash_keys, key_syms[i], i);
  }
  static const char *const draw_names[PRIMITIVE_KIND_COUNT] = {"draw_solid", "draw_sprite", "draw_label",
                                                                "draw_line", "draw_border"};
  static const char *const ffi_names[PRIMITIVE_KIND_COUNT] = {"draw_solid", "draw_sprite_3", "draw_label",
                                                               "draw_line", "draw_border"};
  for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) {
    char name[32];
    n.kind_markers[k] = mrb_intern_cstr(mrb, PRIMITIVE_KIND_NAMES[k]);
    snprintf(name, sizeof(name), "mark_as_%s!", PRIMITIVE_KIND_NAMES[k]);
    n.mark_methods[k] = mrb_intern_cstr(mrb, name);
    n.draw_methods[k] = mrb_intern_cstr(mrb, draw_names[k]);
    n.runtime_draw_guards[k] = {n.draw_methods[k], answering_method(mrb, n.runtime_draw, n.draw_methods[k])};
    mrb_sym ffi_name = mrb_intern_cstr(mrb, ffi_names[k]);
    n.ffi_draw_guards[k] = {ffi_name, answering_method(mrb, n.draw_class, ffi_name)};
    n.mark_method_ids[k] = answering_method(mrb, mrb->array_class, n.mark_methods[k]);
  }
  n.draw_primitive = mrb_intern_lit(mrb, "draw_primitive");
  n.runtime_draw_guards[PRIMITIVE_KIND_COUNT] = {n.draw_primitive,
                                                 answering_method(mrb, n.runtime_draw, n.draw_primitive)};
  n.ffi_draw_ivar = mrb_intern_lit(mrb, "@ffi_draw");
  for (int i = 0; i < DRAW_LAYER_COUNT; i++) {
    char name[32];
    n.layer_readers[i] = mrb_intern_cstr(mrb, DRAW_LAYERS[i].collection);
    snprintf(name, sizeof(name), "@%s", DRAW_LAYERS[i].collection);
    n.layer_ivars[i] = mrb_intern_cstr(mrb, name);
    n.layer_reader_guards[i] = {n.layer_readers[i], answering_method(mrb, n.outputs, n.layer_readers[i])};
  }

  n.sym_each = mrb_intern_lit(mrb, "each");
  n.sym_aref = mrb_intern_lit(mrb, "[]");
  n.sym_length = mrb_intern_lit(mrb, "length");
  n.sym_push = mrb_intern_lit(mrb, "push");
  n.sym_concat = mrb_intern_lit(mrb, "concat");
  n.sym_at = mrb_intern_lit(mrb, "at");
  n.sym_empty = mrb_intern_lit(mrb, "empty?");
  n.sym_not = mrb_intern_lit(mrb, "!");
  n.sym_is_a = mrb_intern_lit(mrb, "is_a?");
  n.sym_respond_to = mrb_intern_lit(mrb, "respond_to?");
  n.sym_respond_to_missing = mrb_intern_lit(mrb, "respond_to_missing?");
  n.sym_draw_override = mrb_intern_lit(mrb, "draw_override");
  n.sym_primitive_marker = mrb_intern_lit(mrb, "primitive_marker");
  n.sym_id = mrb_intern_lit(mrb, "id");
  n.sym_send = mrb_intern_lit(mrb, "send");
  n.sym_extend = mrb_intern_lit(mrb, "extend");
  n.sym_mark_method = mrb_intern_lit(mrb, "mark_method");
  n.sym_mark_fresh = mrb_intern_lit(mrb, "__mark_fresh__");
  sym_extend_object = mrb_intern_lit(mrb, "extend_object");
  sym_extended = mrb_intern_lit(mrb, "extended");
  n.sym_ne = mrb_intern_lit(mrb, "!=");
  n.sym_eq = mrb_intern_lit(mrb, "==");
  n.symbol_ne = answering_method(mrb, mrb->symbol_class, n.sym_ne);
  n.symbol_eq = answering_method(mrb, mrb->symbol_class, n.sym_eq);
  n.enumerable = framework_class(mrb, mrb->object_class, "Enumerable");
  n.push_counter = mrb_intern_lit(mrb, "$perf_counter_outputs_push_count");
  n.array_counter = mrb_intern_lit(mrb, "$perf_counter_primitive_is_array");

  RClass *array = mrb->array_class;
  n.array_each = answering_method(mrb, array, n.sym_each);
  n.array_aref = answering_method(mrb, array, n.sym_aref);
  n.array_length = answering_method(mrb, array, n.sym_length);
  n.array_push = answering_method(mrb, array, n.sym_push);
  n.array_concat = answering_method(mrb, array, n.sym_concat);
  n.array_at = answering_method(mrb, array, n.sym_at);
  n.array_empty = answering_method(mrb, array, n.sym_empty);
  n.basic_not = answering_method(mrb, mrb->object_class, n.sym_not);
  n.kernel_is_a = answering_method(mrb, mrb->object_class, n.sym_is_a);
  n.kernel_respond_to = answering_method(mrb, mrb->object_class, n.sym_respond_to);
  n.kernel_respond_to_missing = answering_method(mrb, mrb->object_class, n.sym_respond_to_missing);
  n.kernel_send = answering_method(mrb, mrb->object_class, n.sym_send);
  n.kernel_extend = answering_method(mrb, mrb->object_class, n.sym_extend);
  n.object_primitive_marker = answering_method(mrb, mrb->object_class, n.sym_primitive_marker);
  n.object_id = answering_method(mrb, mrb->object_class, n.sym_id);
  n.hash_id = answering_method(mrb, mrb->hash_class, n.sym_id);
  n.hash_primitive_marker = answering_method(mrb, mrb->hash_class, n.sym_primitive_marker);
  n.flat_aref = answering_method(mrb, n.flat_array, n.sym_aref);
  n.mark_fresh_method = answering_method(mrb, array, n.sym_mark_fresh);
  module_extend_object = answering_method(mrb, mrb->module_class, sym_extend_object);
  module_extended = answering_method(mrb, mrb->module_class, sym_extended);
  static const char *const steps[] = {"add_dwim", "resolve_collection", "resolved?", "mark_and_id!",
                                      "__all_marked__?", "__single_primitive__?", "__holds_a_value__?", "push"};
  n.flat_step_count = 8;
  for (int i = 0; i < n.flat_step_count; i++) {
    mrb_sym step = mrb_intern_cstr(mrb, steps[i]);
    n.flat_step_guards[i] = {step, answering_method(mrb, n.flat_array, step)};
  }

  check_count = 0;
  capture_hash(mrb);
  capture_attr_sprite(mrb);
  arrays_usable = method_table_layout_holds(mrb);
  for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) capture_template(mrb, primitive_module, conversion, k);
  mrb->exc = NULL;
  mrb_gc_arena_restore(mrb, arena);
  n.ready = check_count < MAX_CHECKS;
  if (!n.ready) {
    host_log("DRAW", "native draw path off: more than %d method checks", MAX_CHECKS);
    return;
  }
  if (!arrays_usable) host_log("DRAW", "native draw path off for marked arrays: the method-table layout differs");
  bind_draw_walk(mrb);
  bind_outputs_push(mrb);
}
