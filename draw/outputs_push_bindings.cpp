// Native steps of the output collections: Velk::FlatArray#__push_natively__
// does what << does for a plain Hash, an attr_sprite object, a fresh Array
// of values or an Array of marked Hashes and attr_sprite objects, and
// Array#__mark_fresh_natively__ marks a fresh Array as a kind. Each answers
// false, having done nothing, for anything else. Simulation thread.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/hash.h>
#include <mruby/variable.h>

#include "base/ffi_class.h"
#include "draw/primitive_natives.h"

namespace {

bool answers(mrb_state *mrb, RClass *klass, mrb_sym mid, const void *method) {
  const method_guard guard[] = {{mid, method}};
  return class_answers(mrb, klass, guard);
}

// What the pushes have checked about a class, kept while the interpreter's
// method serial stays the same: it moves with every change of a method
// table or of a class's ancestors, and when a class is freed. So a push
// repeated for every sprite checks each class once, not every time.
enum known_fact : uint8_t {
  FACT_COLLECTION = 1,   // a collection's class: FlatArray's steps of <<, push and concat
  FACT_ATTR_OBJECT = 2,  // an object's class: taken as it is through AttrSprite's marker
  FACT_HASH_PUSHED = 4,  // Hash: what << asks of one Hash
  FACT_HASH_LISTED = 8,  // Hash: what << asks of each Hash of a list
  FACT_ARRAY_ASKED = 16, // Array: what << asks of a list
  FACT_SYMBOL = 32,      // Symbol: the comparisons resolved? makes of a marker
};
void forget_class_facts(mrb_state *mrb) {
  class_facts &known = primitive_natives().known_classes;
  known.serial = mrb->method_serial;
  known.count = 0;
  known.next = 0;
}

// True when `fact` holds for `klass`: known already, or found by `check`
// and then kept.
template <typename Check>
bool class_fact(mrb_state *mrb, RClass *klass, known_fact fact, Check check) {
  class_facts &known = primitive_natives().known_classes;
  if (known.serial != mrb->method_serial) forget_class_facts(mrb);
  int at = -1;
  for (int i = 0; i < known.count; i++) {
    if (known.classes[i] == klass) at = i;
  }
  if (at >= 0 && (known.facts[at] & fact)) return true;
  if (!check()) return false;
  if (at < 0) {
    at = known.count < KNOWN_CLASSES ? known.count++ : known.next;
    known.next = (at + 1) % KNOWN_CLASSES;
    known.classes[at] = klass;
    known.facts[at] = 0;
  }
  known.facts[at] |= fact;
  return true;
}

// The steps of FlatArray#<< as the framework defined them, and the push and
// concat they end in.
bool collection_steps_answer(mrb_state *mrb, mrb_value self) {
  RClass *klass = mrb_class(mrb, self);
  return class_fact(mrb, klass, FACT_COLLECTION, [&] {
    const primitive_natives_state &n = primitive_natives();
    const method_guard guards[] = {{n.sym_push, n.array_push}, {n.sym_concat, n.array_concat}};
    return class_answers(mrb, klass, n.flat_step_guards, n.flat_step_count) && class_answers(mrb, klass, guards);
  });
}

// A counter `+= 1` can add to without leaving Integers.
bool countable(mrb_state *mrb, mrb_sym counter) {
  mrb_value value = mrb_gv_get(mrb, counter);
  return mrb_integer_p(value) && mrb_integer(value) < MRB_INT_MAX;
}

void count(mrb_state *mrb, mrb_sym counter) {
  mrb_gv_set(mrb, counter, mrb_int_value(mrb, mrb_integer(mrb_gv_get(mrb, counter)) + 1));
}

mrb_value hash_get(mrb_state *mrb, mrb_value hash, mrb_sym key) {
  return mrb_hash_fetch(mrb, hash, mrb_symbol_value(key), mrb_nil_value());
}

bool plain_hash(mrb_state *mrb, mrb_value value) {
  if (!mrb_hash_p(value)) return false;
  struct RHash *h = mrb_hash_ptr(value);
  return h->c == mrb->hash_class && !(h->flags & (MRB_HASH_DEFAULT | MRB_HASH_PROC_DEFAULT));
}

// resolve_collection, resolved? and mark_and_id! ask a plain Array these.
bool array_answers(mrb_state *mrb) {
  RClass *array = mrb->array_class;
  const primitive_natives_state &n = primitive_natives();
  const method_guard guards[] = {
      {n.sym_not, n.basic_not},
      {n.sym_is_a, n.kernel_is_a},
      {n.sym_empty, n.array_empty},
      {n.sym_respond_to, n.kernel_respond_to},
      {n.sym_respond_to_missing, n.kernel_respond_to_missing},
      {n.sym_draw_override, NULL},
      {n.sym_primitive_marker, n.object_primitive_marker},
      {n.sym_length, n.array_length},
      {n.sym_at, n.array_at},
      {n.sym_each, n.array_each},
  };
  return class_answers(mrb, array, guards);
}

// is_a? of an instance of `klass`, as the interpreter answers it.
bool class_is_kind_of(RClass *klass, RClass *kind) {
  MRB_CLASS_ORIGIN(kind);
  for (RClass *c = klass; c; c = c->super) {
    if (c == kind || c->mt == kind->mt) return true;
  }
  return false;
}

// The same for a list pushed whole, which is neither a value nor an entity
// unless a game included one into Array.
bool list_answers(mrb_state *mrb) {
  RClass *array = mrb->array_class;
  return class_fact(mrb, array, FACT_ARRAY_ASKED, [&] {
    const primitive_natives_state &n = primitive_natives();
    if (!array_answers(mrb)) return false;
    RClass *kinds[] = {n.value_type, n.open_entity};
    for (RClass *kind : kinds) {
      if (kind && class_is_kind_of(array, kind)) return false;
    }
    return true;
  });
}

// __mark_fresh__ asks each element is_a?(Array) and flattens when one is.
bool elements_unnested(mrb_state *mrb, mrb_value array) {
  const primitive_natives_state &n = primitive_natives();
  RClass *checked = NULL;
  for (mrb_int i = 0; i < RARRAY_LEN(array); i++) {
    mrb_value e = RARRAY_PTR(array)[i];
    // Only an object of the array type can have Array among its ancestors.
    if (mrb_array_p(e)) return false;
    // Nothing runs between two elements: a class checked once stays checked.
    RClass *klass = mrb_class(mrb, e);
    if (klass == checked) continue;
    if (!answers(mrb, klass, n.sym_is_a, n.kernel_is_a)) return false;
    checked = klass;
  }
  return true;
}

// Hash#primitive_marker is truthy.
bool hash_marked(mrb_state *mrb, mrb_value hash) {
  for (mrb_sym key : primitive_natives().marker_keys) {
    if (mrb_test(hash_get(mrb, hash, key))) return true;
  }
  return false;
}

// << of one plain Hash: counted and pushed as it is (ids are left to Ruby).
bool push_hash(mrb_state *mrb, mrb_value self, mrb_value hash) {
  const primitive_natives_state &n = primitive_natives();
  RClass *klass = mrb->hash_class;
  bool asked = class_fact(mrb, klass, FACT_HASH_PUSHED, [&] {
    const method_guard guards[] = {{n.sym_not, n.basic_not}, {n.sym_is_a, n.kernel_is_a}, {n.sym_id, n.hash_id}};
    return class_answers(mrb, klass, guards);
  });
  if (!asked || mrb_test(hash_get(mrb, hash, n.sym_id))) return false;
  count(mrb, n.push_counter);
  mrb_ary_push(mrb, self, hash);
  return true;
}

// The Hashes of a pushed list are asked their marker, is_a?, id and
// respond_to?.
bool listed_hashes_answer(mrb_state *mrb) {
  RClass *klass = mrb->hash_class;
  return class_fact(mrb, klass, FACT_HASH_LISTED, [&] {
    const primitive_natives_state &n = primitive_natives();
    const method_guard guards[] = {
        {n.sym_primitive_marker, n.hash_primitive_marker},
        {n.sym_is_a, n.kernel_is_a},
        {n.sym_id, n.hash_id},
        {n.sym_respond_to, n.kernel_respond_to},
    };
    return class_answers(mrb, klass, guards);
  });
}

// An object an output collection takes as it is, through AttrSprite's own
// marker: its class answers every question << asks of it with the
// framework's and the interpreter's methods (no draw_override), and it is
// none of the kinds resolve_collection and resolved? set apart. Its id is
// the caller's to read.
bool attr_object_answers(mrb_state *mrb, mrb_value object) {
  const primitive_natives_state &n = primitive_natives();
  if (!n.attr_marker) return false;
  bool symbols = class_fact(mrb, mrb->symbol_class, FACT_SYMBOL, [&] {
    const method_guard guards[] = {{n.sym_ne, n.symbol_ne}, {n.sym_eq, n.symbol_eq}};
    return class_answers(mrb, mrb->symbol_class, guards);
  });
  RClass *klass = mrb_basic_ptr(object)->c;
  return symbols && class_fact(mrb, klass, FACT_ATTR_OBJECT, [&] {
    const method_guard guards[] = {
        {n.sym_primitive_marker, n.attr_marker},
        {n.sym_id, n.attr_id},
        {n.sym_not, n.basic_not},
        {n.sym_is_a, n.kernel_is_a},
        {n.sym_respond_to, n.kernel_respond_to},
        {n.sym_respond_to_missing, n.kernel_respond_to_missing},
        {n.sym_draw_override, NULL},
    };
    if (!class_answers(mrb, klass, guards)) return false;
    RClass *kinds[] = {n.value_type, mrb->array_class, mrb->hash_class, n.enumerable, n.open_entity};
    for (RClass *kind : kinds) {
      if (!kind || class_is_kind_of(klass, kind)) return false;
    }
    return true;
  });
}

bool attr_id_set(mrb_state *mrb, mrb_value object) {
  return mrb_test(mrb_iv_get(mrb, object, primitive_natives().attr_id_ivar));
}

// << of an Array whose every element is a plain, marked Hash or an
// attr_sprite object, none with an id: every element is already resolved,
// so the list is counted and concatenated as it is.
bool push_marked_list(mrb_state *mrb, mrb_value self, mrb_value list) {
  const primitive_natives_state &n = primitive_natives();
  if (!list_answers(mrb)) return false;
  bool hashes_asked = false;
  RClass *checked = NULL;
  for (mrb_int i = 0; i < RARRAY_LEN(list); i++) {
    mrb_value e = RARRAY_PTR(list)[i];
    if (plain_hash(mrb, e)) {
      if (!hashes_asked && !listed_hashes_answer(mrb)) return false;
      hashes_asked = true;
      if (!hash_marked(mrb, e) || mrb_test(hash_get(mrb, e, n.sym_id))) return false;
    } else if (mrb_type(e) == MRB_TT_OBJECT) {
      // Nothing runs between two elements: a class checked once stays checked.
      RClass *klass = mrb_basic_ptr(e)->c;
      if (klass != checked && !attr_object_answers(mrb, e)) return false;
      checked = klass;
      if (attr_id_set(mrb, e)) return false;
    } else {
      return false;
    }
  }
  count(mrb, n.push_counter);
  mrb_ary_concat(mrb, self, list);
  return true;
}

// << of a fresh Array of values: one primitive, marked by the collection's
// mark method and pushed.
bool push_fresh_array(mrb_state *mrb, mrb_value self, mrb_value array) {
  const primitive_natives_state &n = primitive_natives();
  // The collection's mark method is a Ruby reader: asked first, so that
  // every check below sees whatever it may have done.
  mrb_value mark = mrb_funcall_argv(mrb, self, n.sym_mark_method, 0, NULL);
  if (!mrb_symbol_p(mark) || !collection_steps_answer(mrb, self) || !array_answers(mrb)) return false;
  if (MRB_FROZEN_P(mrb_basic_ptr(self)) || !countable(mrb, n.push_counter)) return false;
  if (!mrb_array_p(array) || mrb_basic_ptr(array)->c != mrb->array_class || RARRAY_LEN(array) == 0) return false;
  mrb_value first = RARRAY_PTR(array)[0];
  // __all_marked__? stops at a first element without a marker, and
  // __holds_a_value__? at a first element that is a plain value.
  if (!plain_value(mrb, first) || !mrb_obj_is_kind_of(mrb, first, n.value_type)) return false;
  if (!answers(mrb, mrb_class(mrb, first), n.sym_primitive_marker, n.object_primitive_marker)) return false;
  const method_guard array_guards[] = {
      {n.sym_id, n.object_id}, {n.sym_send, n.kernel_send}, {n.sym_mark_fresh, n.mark_fresh_method}};
  if (!class_answers(mrb, mrb->array_class, array_guards)) return false;
  if (!countable(mrb, n.array_counter) || mrb_obj_is_kind_of(mrb, array, n.common)) return false;
  if (!elements_unnested(mrb, array)) return false;
  int kind = -1;
  for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) {
    if (mrb_symbol(mark) == n.mark_methods[k]) kind = k;
  }
  if (kind < 0 || !answers(mrb, mrb->array_class, n.mark_methods[kind], n.mark_method_ids[kind])) return false;
  if (!mark_fresh_array(mrb, array, kind)) return false;
  count(mrb, n.push_counter);
  count(mrb, n.array_counter);
  mrb_ary_push(mrb, self, array);
  return true;
}

// << of an object that is a sprite through AttrSprite's own marker: no
// collection, resolved by its marker, pushed as it is (ids left to Ruby).
bool push_attr_object(mrb_state *mrb, mrb_value self, mrb_value object) {
  if (!attr_object_answers(mrb, object) || attr_id_set(mrb, object)) return false;
  count(mrb, primitive_natives().push_counter);
  mrb_ary_push(mrb, self, object);
  return true;
}

mrb_value push_natively(mrb_state *mrb, mrb_value self) {
  mrb_value other = mrb_get_arg1(mrb);
  if (!primitive_natives_enabled() || !mrb_array_p(self) || MRB_FROZEN_P(mrb_basic_ptr(self))) {
    return mrb_false_value();
  }
  if (!countable(mrb, primitive_natives().push_counter)) return mrb_false_value();
  bool plain_array = mrb_array_p(other) && mrb_basic_ptr(other)->c == mrb->array_class && RARRAY_LEN(other) > 0;
  mrb_value first = plain_array ? RARRAY_PTR(other)[0] : mrb_nil_value();
  // A fresh array's push asks the collection's mark method first and makes
  // every check after it, these included.
  if (plain_array && !plain_hash(mrb, first) && mrb_type(first) != MRB_TT_OBJECT) {
    return mrb_bool_value(push_fresh_array(mrb, self, other));
  }
  if (!collection_steps_answer(mrb, self)) return mrb_false_value();
  if (plain_array) return mrb_bool_value(push_marked_list(mrb, self, other));
  if (plain_hash(mrb, other)) return mrb_bool_value(push_hash(mrb, self, other));
  if (mrb_type(other) == MRB_TT_OBJECT) return mrb_bool_value(push_attr_object(mrb, self, other));
  return mrb_false_value();
}

// The start of __mark_fresh__(chain), for a chain the framework marks with.
mrb_value mark_fresh_natively(mrb_state *mrb, mrb_value self) {
  primitive_natives_state &n = primitive_natives();
  mrb_value chain = mrb_get_arg1(mrb);
  if (!primitive_natives_enabled() || !mrb_array_p(self) || mrb_basic_ptr(self)->c != mrb->array_class) {
    return mrb_false_value();
  }
  int kind = -1;
  for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) {
    if (mrb_obj_eq(mrb, chain, n.chain_constants[k])) kind = k;
  }
  if (kind < 0) return mrb_false_value();
  const method_guard guards[] = {{n.sym_length, n.array_length},
                                 {n.sym_at, n.array_at}};
  if (!class_answers(mrb, mrb->array_class, guards) || !elements_unnested(mrb, self)) return mrb_false_value();
  return mrb_bool_value(mark_fresh_array(mrb, self, kind));
}

void set_up_pushes(host_state *state, RClass *) {
  static const char *const keys[4] = {"primitive_marker", "text", "path", "x2"};
  for (int i = 0; i < 4; i++) primitive_natives().marker_keys[i] = mrb_intern_cstr(state->mrb, keys[i]);
  forget_class_facts(state->mrb);
}

const ffi_method flat_array_methods[] = {
    {"__push_natively__", push_natively, MRB_ARGS_REQ(1)},
};
const ffi_method conversion_methods[] = {
    {"__mark_fresh_natively__", mark_fresh_natively, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding framework_flat_array_binding =
    ffi_framework_class("Velk::FlatArray", flat_array_methods, primitive_natives_captured, set_up_pushes);
extern const ffi_class_binding framework_conversion_binding = ffi_framework_class(
    "Velk::Primitive::ConversionCapabilities", conversion_methods, primitive_natives_captured);
