// Marked arrays: a template per kind, marked by the framework's own Ruby at
// start-up, and its singleton chain as it was then; recognising an array
// marked so, and marking a fresh one the same way. Arrays the host marks
// share one chain of include classes per kind, made from the template's: a
// class per array made the collector's freeing of them stall the game.
// Simulation thread (captured on the main thread at start-up).
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/variable.h>

#include "draw/interpreter_classes.h"
#include "draw/primitive_capture.h"
#include "draw/primitive_natives.h"
#include "base/log.h"

namespace {

// The module each field of a marked array of this kind must be answered
// by, for the native reading to be the module's own.
struct field_owner {
  const char *field;
  const char *module;  // under Velk::Primitive
};

const field_owner RECT_OWNERS[] = {{"x", "Point"}, {"y", "Point"}, {"w", "Rect"}, {"h", "Rect"}};
const field_owner COLOR_OWNERS[] = {
    {"r", "Color"}, {"g", "Color"}, {"b", "Color"}, {"a", "Color"}, {"looks_like_a_sprite?", "Color"}};
const field_owner LINE_OWNERS[] = {{"x", "Line"}, {"y", "Line"}, {"x2", "Line"}, {"y2", "Line"}};
const field_owner LABEL_OWNERS[] = {
    {"x", "Point"}, {"y", "Point"}, {"text", "Label"}, {"size_enum", "Label"}, {"alignment_enum", "Label"},
    {"r", "Label"}, {"g", "Label"}, {"b", "Label"}, {"a", "Label"}, {"font", "Label"},
    {"defines_enums?", "Label"}};

// Per kind: the chain constant the framework marks with, and the module
// that answers its marker.
#define CHAIN_NAME(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) #ID "_CHAIN",
#define MARKER_OWNER(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  #marker_owner,
const char *const CHAIN_NAMES[] = PRIMITIVE_KIND_COLUMN(CHAIN_NAME);
const char *const MARKER_OWNERS[] = PRIMITIVE_KIND_COLUMN(MARKER_OWNER);
#undef CHAIN_NAME
#undef MARKER_OWNER
static_assert(one_per_kind(CHAIN_NAMES) && one_per_kind(MARKER_OWNERS), "one chain and marker owner per kind");

bool owner_holds(mrb_state *mrb, RClass *sc, const field_owner &owner) {
  RClass *module = framework_class_under(mrb, primitive_natives().primitive_module, owner.module);
  if (!module) return false;
  mrb_sym mid = mrb_intern_cstr(mrb, owner.field);
  const void *found = answering_method(mrb, sc, mid);
  return found && found == answering_method(mrb, module, mid);
}

template <int N>
bool owners_hold(mrb_state *mrb, RClass *sc, const field_owner (&owners)[N]) {
  for (const field_owner &owner : owners) {
    if (!owner_holds(mrb, sc, owner)) return false;
  }
  return true;
}

// The modules that must answer each kind's fields, by the reading its row
// of render/primitive_kinds.h names (the walk's reading of the same name
// reads those fields).
bool rect_field_owners(mrb_state *mrb, RClass *sc) {
  return owners_hold(mrb, sc, RECT_OWNERS) && owners_hold(mrb, sc, COLOR_OWNERS);
}
bool line_field_owners(mrb_state *mrb, RClass *sc) {
  return owners_hold(mrb, sc, COLOR_OWNERS) && owners_hold(mrb, sc, LINE_OWNERS);
}
bool label_field_owners(mrb_state *mrb, RClass *sc) { return owners_hold(mrb, sc, LABEL_OWNERS); }
// Point and Rect answer the position and size; the Sprite module the rest.
bool sprite_field_owners(mrb_state *mrb, RClass *sc) {
  if (!owners_hold(mrb, sc, RECT_OWNERS)) return false;
  for (int field = 0; field < SPRITE_VALUE_COUNT; field++) {
    if (field == SV_X || field == SV_Y || field == SV_W || field == SV_H) continue;
    if (!owner_holds(mrb, sc, field_owner{SPRITE_FIELD_NAMES[field], "Sprite"})) return false;
  }
  return true;
}

#define FIELD_OWNERS(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  reading##_field_owners,
bool (*const KIND_FIELD_OWNERS[])(mrb_state *, RClass *) = PRIMITIVE_KIND_COLUMN(FIELD_OWNERS);
#undef FIELD_OWNERS
static_assert(one_per_kind(KIND_FIELD_OWNERS), "field owners per kind");

bool kind_owners_hold(mrb_state *mrb, RClass *sc, int kind) {
  return KIND_FIELD_OWNERS[kind](mrb, sc) &&
         owner_holds(mrb, sc, field_owner{"primitive_marker", MARKER_OWNERS[kind]});
}

// NULL when the kind's template is captured; else why not.
const char *capture_template(mrb_state *mrb, int kind) {
  primitive_natives_state &n = primitive_natives();
  kind_template &t = n.templates[kind];
  RClass *conversion = n.conversion;

  // The chain constant the framework marks with.
  mrb_sym chain_sym = mrb_intern_cstr(mrb, CHAIN_NAMES[kind]);
  if (!mrb_const_defined(mrb, mrb_obj_value(conversion), chain_sym)) return "its chain constant is missing";
  mrb_value chain = mrb_const_get(mrb, mrb_obj_value(conversion), chain_sym);
  if (mrb->exc || !mrb_array_p(chain) || RARRAY_LEN(chain) > MAX_CHAIN_MODULES) {
    return "its chain constant is no short Array";
  }
  n.chain_constants[kind] = chain;
  mrb_gc_register(mrb, chain);
  t.chain_module_count = (int)RARRAY_LEN(chain);
  for (int i = 0; i < t.chain_module_count; i++) {
    mrb_value m = RARRAY_PTR(chain)[i];
    if (mrb_type(m) != MRB_TT_MODULE) return "its chain constant holds something but modules";
    t.chain_modules[i] = mrb_class_ptr(m);
  }

  // A template marked by the framework itself.
  mrb_value array = mrb_ary_new(mrb);
  mrb_funcall_argv(mrb, array, n.mark_methods[kind], 0, NULL);
  if (mrb->exc) {
    mrb->exc = NULL;
    return "its mark method raised";
  }
  RClass *sc = empty_singleton_class(array);
  if (!sc) return "its mark method left no singleton class without methods";
  if (!read_include_chain(class_past_empty_singleton(sc), mrb->array_class, &t.links)) {
    return "its mark method left a chain other than modules down to Array";
  }
  t.array = array;
  mrb_gc_register(mrb, array);
  t.shared_head = build_include_chain(mrb, t.links.modules, t.links.count, mrb->array_class);
  t.shared_holder = mrb_ary_new(mrb);
  set_object_class(mrb, t.shared_holder, t.shared_head);
  mrb_gc_register(mrb, t.shared_holder);

  if (!kind_owners_hold(mrb, sc, kind)) return "its fields are not answered by their modules";

  // Every method a reading stands in for must keep answering as now.
  add_reader_checks(mrb, sc);
  add_method_check(mrb, sc, n.sym_length);
  add_method_check(mrb, sc, mrb_intern_lit(mrb, "looks_like_a_sprite?"));
  add_method_check(mrb, sc, mrb_intern_lit(mrb, "defines_enums?"));
  t.usable = true;
  return NULL;
}

}  // namespace

void capture_marked_arrays(mrb_state *mrb) {
  primitive_natives_state &n = primitive_natives();
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    n.templates[kind].usable = false;
    n.chain_constants[kind] = mrb_nil_value();
  }
  n.arrays_usable = method_table_layout_holds(mrb);
  if (!n.arrays_usable) {
    host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_DRAW,
             "native draw path off for marked arrays: the method-table layout differs");
    return;
  }
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    const char *failure = capture_template(mrb, kind);
    if (failure)
      host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_DRAW, "native draw path off for marked %s arrays: %s",
               PRIMITIVE_KIND_NAMES[kind], failure);
  }
}

int marked_array_kind(mrb_state *mrb, mrb_value array) {
  primitive_natives_state &n = primitive_natives();
  if (!n.arrays_usable || !mrb_array_p(array)) return -1;
  // A singleton class with no methods of its own (the one `extend` made,
  // or one asked for later) answers as the chain below it.
  RClass *first = class_past_empty_singleton(mrb_basic_ptr(array)->c);
  if (!first) return -1;
  for (int kind = 0; kind < PRIMITIVE_KIND_COUNT; kind++) {
    const kind_template &t = n.templates[kind];
    if (!t.usable || t.links.count == 0) continue;
    if (include_chain_matches(t.links, first, mrb->array_class)) return kind;
  }
  return -1;
}

bool mark_fresh_array(mrb_state *mrb, mrb_value array, int kind) {
  primitive_natives_state &n = primitive_natives();
  if (!n.arrays_usable || kind < 0 || kind >= PRIMITIVE_KIND_COUNT) return false;
  const kind_template &t = n.templates[kind];
  if (!t.usable || !mrb_array_p(array) || MRB_FROZEN_P(mrb_basic_ptr(array))) return false;
  if (mrb_basic_ptr(array)->c != mrb->array_class) return false;
  if (answering_method(mrb, mrb->array_class, n.sym_extend) != n.kernel_extend) return false;

  // The modules extend would be given, with the interpreter's own hooks.
  mrb_value chain = n.chain_constants[kind];
  if (RARRAY_LEN(chain) != t.chain_module_count) return false;
  for (int i = 0; i < t.chain_module_count; i++) {
    mrb_value m = RARRAY_PTR(chain)[i];
    if (mrb_type(m) != MRB_TT_MODULE || mrb_class_ptr(m) != t.chain_modules[i]) return false;
    RClass *meta = mrb_basic_ptr(m)->c;
    if (answering_method(mrb, meta, n.sym_extend_object) != n.module_extend_object) return false;
    if (answering_method(mrb, meta, n.sym_extended) != n.module_extended) return false;
  }
  // The shared chain still holds the template's modules in its order: a
  // module included into one of them later is added to every include class
  // of it, the shared ones too, and the array is left to extend.
  if (!t.shared_head || !include_chain_matches(t.links, t.shared_head, mrb->array_class)) return false;

  // The array answers through the shared chain as through its own: a
  // singleton class, made when one is first asked for, sits above it.
  set_object_class(mrb, array, t.shared_head);
  return true;
}
