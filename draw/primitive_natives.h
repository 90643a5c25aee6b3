// What the native draw walk and the native output-collection pushes stand
// on: the framework's methods as the framework defined them at start-up,
// the checks that a value still answers through exactly those methods, and
// native readers and marking that give what those methods would. Anything a
// check cannot prove goes to the Ruby methods, which stay the reference.
// Captured in primitive_natives.cpp (names, classes, identities, checks),
// primitive_readers.cpp (Hash and attr_sprite readers) and marked_arrays.cpp.
// Simulation thread.
#pragma once
#include <mruby.h>

#include "base/host_state.h"
#include "draw/draw_layers.h"
#include "draw/interpreter_classes.h"
#include "draw/sprite_fields.h"

// Hash keys the readers know: the sprite fields first, in their order (so a
// key is also the field's SV_ slot; they are attr_sprite's instance
// variables too), then the rest.
enum primitive_key {
#define PRIMITIVE_SPRITE_KEY(type, name, fallback, arg, id) KEY_##id,
  SPRITE_FIELDS(PRIMITIVE_SPRITE_KEY)
#undef PRIMITIVE_SPRITE_KEY
  KEY_TEXT, KEY_FONT, KEY_SIZE_ENUM, KEY_ALIGNMENT_ENUM, KEY_X2, KEY_Y2,
  KEY_RECT, KEY_POINT, KEY_RGB, KEY_RGBA, KEY_PRIMITIVE_MARKER, KEY_ID,
  PRIMITIVE_KEY_COUNT
};
constexpr int ATTR_SPRITE_FIELD_COUNT = SPRITE_VALUE_COUNT;
static_assert((int)KEY_TEXT == (int)SPRITE_VALUE_COUNT, "the sprite keys are the sprite slots");

// Set up after the framework image has loaded and FFI::Draw is bound:
// captures the framework's methods the native methods stand on. Without
// the framework it does nothing (and the native methods stay unbound).
void capture_primitive_natives(host_state *state);

// True once the captures hold: the native methods themselves, the draw
// walk (draw_walk_bindings.cpp) and the output-collection pushes
// (outputs_push_bindings.cpp), are then bound onto the framework's classes
// (host/ffi_module.cpp's list, right after FFI::Draw).
bool primitive_natives_captured(host_state *state);

// Forces the Ruby reference path everywhere (differential tests); the
// environment variable LUMENFORGE_REFERENCE_DRAW does the same from start-up.
void primitive_natives_force_reference(bool on);
bool primitive_natives_enabled(void);

// ---- For the native walk and pushes ----

struct primitive_fields {
  mrb_value v[PRIMITIVE_KEY_COUNT];
};

// The method a class answers `mid` with, as an identity (NULL: none).
const void *answering_method(mrb_state *mrb, RClass *klass, mrb_sym mid);

// One method a guard expects a class to answer a name with (NULL: that the
// class does not answer it). Every guard of the native paths is a table of
// these, checked by class_answers.
struct method_guard {
  mrb_sym mid;
  const void *method;
};

bool class_answers(mrb_state *mrb, RClass *klass, const method_guard *guards, int count);

template <int N>
inline bool class_answers(mrb_state *mrb, RClass *klass, const method_guard (&guards)[N]) {
  return class_answers(mrb, klass, guards, N);
}

// True when every framework and core method the native readers stand in
// for still answers as it did at start-up.
bool primitive_methods_unchanged(mrb_state *mrb);

// Which kind a marked Array's singleton chain is, exactly as marking made
// it, with no methods of its own; -1 for anything else.
int marked_array_kind(mrb_state *mrb, mrb_value array);

// A plain Hash (no subclass, no singleton, no default) read in one pass.
bool gather_plain_hash(mrb_state *mrb, mrb_value hash, primitive_fields *out);

// An object whose class answers every sprite field and the marker through
// AttrSprite's own accessors (cached per walk); reads its instance
// variables in one pass.
bool attr_sprite_object(mrb_state *mrb, mrb_value object);
void gather_attr_sprite(mrb_state *mrb, mrb_value object, primitive_fields *out);
void forget_attr_sprite_classes(void);

// A value whose is_a? is the interpreter's own, so that what the framework
// asks of it can be answered here.
bool plain_value(mrb_state *mrb, mrb_value value);

// Marks a plain, unfrozen Array with no nested Arrays as the kind, giving
// it the singleton chain extend would give it; false (nothing done) when
// extend or the kind's modules do not answer as at start-up.
bool mark_fresh_array(mrb_state *mrb, mrb_value array, int kind);

// One method a check expects: `klass` answers `mid` with `method`.
struct method_check {
  RClass *klass;
  mrb_sym mid;
  const void *method;
};
constexpr int MAX_METHOD_CHECKS = 320;

// Symbol -> key slot, open addressing.
constexpr int SLOT_TABLE_SIZE = 128;
struct slot_table {
  mrb_sym syms[SLOT_TABLE_SIZE];
  int8_t slots[SLOT_TABLE_SIZE];
};

// A kind's template array, marked by the framework at start-up, and the
// chain of include classes the host's marked arrays share.
constexpr int MAX_CHAIN_MODULES = 8;
struct kind_template {
  bool usable;
  mrb_value array;
  include_chain links;  // the template's, below its singleton class
  RClass *shared_head;
  mrb_value shared_holder;
  RClass *chain_modules[MAX_CHAIN_MODULES];  // the framework's chain constant
  int chain_module_count;
};

// What the pushes have checked about a class, kept while the interpreter's
// method serial stays the same (outputs_push_bindings.cpp).
constexpr int KNOWN_CLASSES = 16;
struct class_facts {
  uint32_t serial;
  int count, next;
  RClass *classes[KNOWN_CLASSES];
  uint8_t facts[KNOWN_CLASSES];
};

// The classes found answering through AttrSprite's accessors (or not) in
// the current walk.
constexpr int ATTR_CACHE = 8;

// The draw side's one record: what the capture found at start-up (names,
// classes and method identities, filled from the tables in
// primitive_natives.cpp; per kind and layer the methods the walk calls and
// checks), and what the native paths keep between calls.
struct primitive_natives_state {
  bool ready;
  bool force_reference;
  // The framework's classes (draw_class: FFI::Draw).
  RClass *draw_class, *flat_array, *outputs, *runtime_draw, *value_type, *open_entity, *conversion, *common,
      *primitive_module, *enumerable;
  // Per kind.
  mrb_value chain_constants[PRIMITIVE_KIND_COUNT];
  mrb_sym kind_markers[PRIMITIVE_KIND_COUNT];      // :solid ...
  mrb_sym mark_methods[PRIMITIVE_KIND_COUNT];      // :mark_as_solid! ...
  const void *mark_method_ids[PRIMITIVE_KIND_COUNT];
  mrb_sym draw_methods[PRIMITIVE_KIND_COUNT];      // the runtime's draw_solid ...
  method_guard runtime_draw_guards[PRIMITIVE_KIND_COUNT + 1];  // each kind's draw method, draw_primitive
  method_guard ffi_draw_guards[PRIMITIVE_KIND_COUNT];          // draw_solid ... draw_sprite_3
  // Per layer.
  mrb_sym layer_readers[DRAW_LAYER_COUNT];
  mrb_sym layer_ivars[DRAW_LAYER_COUNT];
  method_guard layer_reader_guards[DRAW_LAYER_COUNT];
  // FlatArray's own steps of <<.
  method_guard flat_step_guards[8];
  int flat_step_count;
  // Names the native paths ask by, variables and counters they read.
  mrb_sym sym_each, sym_aref, sym_length, sym_push, sym_concat, sym_at, sym_empty, sym_not, sym_is_a,
      sym_respond_to, sym_respond_to_missing, sym_draw_override, sym_primitive_marker, sym_id, sym_send,
      sym_extend, sym_mark_method, sym_mark_fresh, sym_ne, sym_eq, sym_extend_object, sym_extended,
      draw_primitive, ffi_draw_ivar, attr_id_ivar, push_counter, array_counter;
  // The methods those names were answered with at start-up.
  const void *array_each, *array_aref, *array_length, *array_push, *array_concat, *array_at, *array_empty,
      *basic_not, *kernel_is_a, *kernel_respond_to, *kernel_respond_to_missing, *kernel_send, *kernel_extend,
      *object_primitive_marker, *object_id, *hash_id, *hash_primitive_marker, *flat_aref, *mark_fresh_method,
      *symbol_ne, *symbol_eq, *module_extend_object, *module_extended;
  // AttrSprite's marker and id (NULL: not captured).
  const void *attr_marker, *attr_id;

  // The checks every native reading stands on (primitive_natives.cpp).
  method_check checks[MAX_METHOD_CHECKS];
  int check_count;
  bool checks_overflowed;
  // The readers (primitive_readers.cpp): each key's symbol, the keys by Hash
  // key and by instance variable, AttrSprite's accessors and marker, and
  // the classes found answering with them (or not) in the current walk.
  mrb_sym key_syms[PRIMITIVE_KEY_COUNT];
  slot_table hash_keys, ivar_keys;
  method_guard attr_field_guards[ATTR_SPRITE_FIELD_COUNT];
  const void *attr_marker_method;
  bool attr_usable;
  RClass *attr_yes[ATTR_CACHE];
  RClass *attr_no[ATTR_CACHE];
  int attr_yes_count, attr_no_count, attr_no_next;
  // Marked arrays (marked_arrays.cpp): a template per kind.
  kind_template templates[PRIMITIVE_KIND_COUNT];
  bool arrays_usable;
  // The output-collection pushes (outputs_push_bindings.cpp): what they
  // checked of classes, and the keys Hash#primitive_marker looks at.
  class_facts known_classes;
  mrb_sym marker_keys[4];
};

// The record's one door, as the host record's is ffi_host_state(): one
// record for the process, zeroed until the capture fills it.
inline primitive_natives_state &primitive_natives() {
  static primitive_natives_state state;
  return state;
}
