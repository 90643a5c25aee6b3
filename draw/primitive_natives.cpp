// The capture of the framework methods the native draw paths stand in for:
// the names, classes and method identities they check against, read once
// the framework has loaded from the tables below, and the method checks
// every native reading stands on. The readers (primitive_readers.cpp) and
// marked arrays (marked_arrays.cpp) capture their own parts from here.
// Simulation thread (set up on the main thread at start-up).
#include "draw/primitive_natives.h"

#include <mruby/class.h>
#include <mruby/proc.h>
#include <mruby/variable.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "draw/primitive_capture.h"
#include "base/log.h"

namespace {

using natives = primitive_natives_state;

// Read once, before any capture: when the environment variable is set at all, force_reference
// starts on, so primitive_natives_enabled answers false even after a successful capture.
const bool reference_from_start = getenv("LUMENFORGE_REFERENCE_DRAW") != NULL;

// The framework's classes the native paths check values against. Without a
// required one the native paths stay off.
struct captured_class {
  // The field of primitive_natives_state that the class found at `path` is stored in, or NULL when
  // framework_class finds nothing there.
  RClass *natives::*field;
  const char *path;
  bool required;
};
// Seven entries are required. The last two may be NULL: list_answers skips a NULL kind, while
// attr_object_answers then refuses every object.
const captured_class CAPTURED_CLASSES[] = {
    {&natives::primitive_module, "Velk::Primitive", true},
    {&natives::conversion, "Velk::Primitive::ConversionCapabilities", true},
    {&natives::common, "Velk::Primitive::Common", true},
    {&natives::runtime_draw, "Velk::Runtime::Draw", true},
    {&natives::flat_array, "Velk::FlatArray", true},
    {&natives::outputs, "Velk::Outputs", true},
    {&natives::value_type, "ValueType", true},
    {&natives::open_entity, "Velk::OpenEntity", false},
    {&natives::enumerable, "Enumerable", false},
};

// The class a captured method is looked up in.
enum method_owner { OWNER_NONE, OWNER_OBJECT, OWNER_ARRAY, OWNER_HASH, OWNER_SYMBOL, OWNER_MODULE, OWNER_FLAT_ARRAY };

// OWNER_FLAT_ARRAY reads the captured flat_array field, so capture_classes must run before
// capture_names. OWNER_NONE gives NULL, which answering_method turns into a NULL identity.
RClass *owner_class(mrb_state *mrb, method_owner owner) {
  switch (owner) {
    case OWNER_OBJECT:
      return mrb->object_class;
    case OWNER_ARRAY:
      return mrb->array_class;
    case OWNER_HASH:
      return mrb->hash_class;
    case OWNER_SYMBOL:
      return mrb->symbol_class;
    case OWNER_MODULE:
      return mrb->module_class;
    case OWNER_FLAT_ARRAY:
      return primitive_natives().flat_array;
    case OWNER_NONE:
      break;
  }
  return NULL;
}

// Each name the native paths ask by or read, and where one is, the method
// its owner answered it with at start-up.
struct captured_name {
  mrb_sym natives::*name;
  const char *text;
  // With a NULL `identity`, the name is only interned and stored; no method is looked up.
  const void *natives::*identity;
  method_owner owner;
};
// "[]", "primitive_marker" and "id" each appear twice: one symbol field, with an identity per
// owner class. draw_override is only a name, because the guards that use it require it to be
// undefined (NULL).
const captured_name CAPTURED_NAMES[] = {
    {&natives::sym_each, "each", &natives::array_each, OWNER_ARRAY},
    {&natives::sym_aref, "[]", &natives::array_aref, OWNER_ARRAY},
    {&natives::sym_aref, "[]", &natives::flat_aref, OWNER_FLAT_ARRAY},
    {&natives::sym_length, "length", &natives::array_length, OWNER_ARRAY},
    {&natives::sym_push, "push", &natives::array_push, OWNER_ARRAY},
    {&natives::sym_concat, "concat", &natives::array_concat, OWNER_ARRAY},
    {&natives::sym_at, "at", &natives::array_at, OWNER_ARRAY},
    {&natives::sym_empty, "empty?", &natives::array_empty, OWNER_ARRAY},
    {&natives::sym_mark_fresh, "__mark_fresh__", &natives::mark_fresh_method, OWNER_ARRAY},
    {&natives::sym_not, "!", &natives::basic_not, OWNER_OBJECT},
    {&natives::sym_is_a, "is_a?", &natives::kernel_is_a, OWNER_OBJECT},
    {&natives::sym_respond_to, "respond_to?", &natives::kernel_respond_to, OWNER_OBJECT},
    {&natives::sym_respond_to_missing, "respond_to_missing?", &natives::kernel_respond_to_missing, OWNER_OBJECT},
    {&natives::sym_send, "send", &natives::kernel_send, OWNER_OBJECT},
    {&natives::sym_extend, "extend", &natives::kernel_extend, OWNER_OBJECT},
    {&natives::sym_primitive_marker, "primitive_marker", &natives::object_primitive_marker, OWNER_OBJECT},
    {&natives::sym_primitive_marker, "primitive_marker", &natives::hash_primitive_marker, OWNER_HASH},
    {&natives::sym_id, "id", &natives::object_id, OWNER_OBJECT},
    {&natives::sym_id, "id", &natives::hash_id, OWNER_HASH},
    {&natives::sym_ne, "!=", &natives::symbol_ne, OWNER_SYMBOL},
    {&natives::sym_eq, "==", &natives::symbol_eq, OWNER_SYMBOL},
    {&natives::sym_extend_object, "extend_object", &natives::module_extend_object, OWNER_MODULE},
    {&natives::sym_extended, "extended", &natives::module_extended, OWNER_MODULE},
    {&natives::sym_draw_override, "draw_override", NULL, OWNER_NONE},
    {&natives::sym_mark_method, "mark_method", NULL, OWNER_NONE},
    {&natives::draw_primitive, "draw_primitive", NULL, OWNER_NONE},
    {&natives::ffi_draw_ivar, "@ffi_draw", NULL, OWNER_NONE},
    {&natives::attr_id_ivar, "@id", NULL, OWNER_NONE},
    {&natives::push_counter, "$perf_counter_outputs_push_count", NULL, OWNER_NONE},
    {&natives::array_counter, "$perf_counter_primitive_is_array", NULL, OWNER_NONE},
};

// Per kind: the runtime's drawing method, and FFI::Draw's it ends in.
#define RUNTIME_DRAW_NAME(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  #runtime_draw,
#define FFI_DRAW_NAME(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) #ffi_draw,
// Columns of PRIMITIVE_KIND_COLUMN, one string per kind, in kind order: the same index as
// templates and mark_methods.
const char *const RUNTIME_DRAW_NAMES[] = PRIMITIVE_KIND_COLUMN(RUNTIME_DRAW_NAME);
const char *const FFI_DRAW_NAMES[] = PRIMITIVE_KIND_COLUMN(FFI_DRAW_NAME);
#undef RUNTIME_DRAW_NAME
#undef FFI_DRAW_NAME
static_assert(one_per_kind(RUNTIME_DRAW_NAMES) && one_per_kind(FFI_DRAW_NAMES), "one name per kind");

// FlatArray's own steps of <<.
const char *const FLAT_STEPS[] = {"add_dwim",         "resolve_collection",    "resolved?",
                                  "mark_and_id!",     "__all_marked__?",       "__single_primitive__?",
                                  "__holds_a_value__?", "push"};
// There are eight steps; capture_kinds_and_layers writes them into flat_step_guards with no bound
// check of its own.
static_assert(sizeof(FLAT_STEPS) / sizeof(FLAT_STEPS[0]) <= sizeof(natives::flat_step_guards) / sizeof(method_guard),
              "room for every step");

// True when every required class is there.
bool capture_classes(mrb_state *mrb) {
  // Every field is written, a missing class as NULL, even after a required one is found missing.
  // So no class from an earlier capture survives.
  bool found = true;
  for (const captured_class &c : CAPTURED_CLASSES) {
    RClass *klass = framework_class(mrb, c.path);
    primitive_natives().*c.field = klass;
    if (c.required && !klass) found = false;
  }
  return found;
}

void capture_names(mrb_state *mrb) {
  primitive_natives_state &n = primitive_natives();
  for (const captured_name &entry : CAPTURED_NAMES) {
    mrb_sym name = mrb_intern_cstr(mrb, entry.text);
    n.*entry.name = name;
    // The identity is what the owner answers now. class_answers and the pushes later compare
    // against exactly this.
    if (entry.identity) n.*entry.identity = answering_method(mrb, owner_class(mrb, entry.owner), name);
  }
}

// A guard that holds while `klass` keeps answering `mid` with its current method, or keeps
// answering nothing.
method_guard guard_of(mrb_state *mrb, RClass *klass, mrb_sym mid) { return {mid, answering_method(mrb, klass, mid)}; }

void capture_kinds_and_layers(mrb_state *mrb) {
  primitive_natives_state &n = primitive_natives();
  for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) {
    // For example, the kind "sprite" gives "mark_as_sprite!". Eight characters of prefix plus "!"
    // and the terminator leave room for 22; snprintf cuts a longer kind name.
    char name[32];
    n.kind_markers[k] = mrb_intern_cstr(mrb, PRIMITIVE_KIND_NAMES[k]);
    snprintf(name, sizeof(name), "mark_as_%s!", PRIMITIVE_KIND_NAMES[k]);
    n.mark_methods[k] = mrb_intern_cstr(mrb, name);
    // NULL when Array does not answer the mark method. push_fresh_array then requires the same
    // NULL.
    n.mark_method_ids[k] = answering_method(mrb, mrb->array_class, n.mark_methods[k]);
    n.draw_methods[k] = mrb_intern_cstr(mrb, RUNTIME_DRAW_NAMES[k]);
    n.runtime_draw_guards[k] = guard_of(mrb, n.runtime_draw, n.draw_methods[k]);
    n.ffi_draw_guards[k] = guard_of(mrb, n.draw_class, mrb_intern_cstr(mrb, FFI_DRAW_NAMES[k]));
  }
  // runtime_draw_guards holds one entry past the kinds, for the runtime's draw_primitive.
  n.runtime_draw_guards[PRIMITIVE_KIND_COUNT] = guard_of(mrb, n.runtime_draw, n.draw_primitive);
  for (int i = 0; i < DRAW_LAYER_COUNT; i++) {
    char name[32];
    n.layer_readers[i] = mrb_intern_cstr(mrb, DRAW_LAYERS[i].collection);
    // For a collection named sprites, this gives the reader :sprites and the symbol :@sprites.
    snprintf(name, sizeof(name), "@%s", DRAW_LAYERS[i].collection);
    n.layer_ivars[i] = mrb_intern_cstr(mrb, name);
    n.layer_reader_guards[i] = guard_of(mrb, n.outputs, n.layer_readers[i]);
  }
  // Reset first, so a repeated capture starts the step guards over instead of appending past them.
  n.flat_step_count = 0;
  for (const char *step : FLAT_STEPS) {
    n.flat_step_guards[n.flat_step_count++] = guard_of(mrb, n.flat_array, mrb_intern_cstr(mrb, step));
  }
}

}  // namespace

// A C method is identified by its function pointer and a Ruby one by its RProc. A redefinition
// with the same body makes a new RProc and so compares different.
const void *method_identity(mrb_method_t m) {
  if (MRB_METHOD_UNDEF_P(m)) return NULL;
  if (MRB_METHOD_FUNC_P(m)) return (const void *)MRB_METHOD_FUNC(m);
  return (const void *)MRB_METHOD_PROC(m);
}

void add_method_check(mrb_state *mrb, RClass *klass, mrb_sym mid) {
  primitive_natives_state &n = primitive_natives();
  // An overflow is remembered rather than ignored; capture_primitive_natives then leaves the
  // native paths off.
  if (n.check_count >= MAX_METHOD_CHECKS) {
    n.checks_overflowed = true;
    return;
  }
  n.checks[n.check_count++] = {klass, mid, answering_method(mrb, klass, mid)};
}

const void *answering_method(mrb_state *mrb, RClass *klass, mrb_sym mid) {
  if (!klass) return NULL;
  // mrb_method_search_vm can move the class pointer it is given to the class where the method was
  // found. Only this local copy moves, so the caller's pointer stays unchanged.
  return method_identity(mrb_method_search_vm(mrb, &klass, mid));
}

bool class_answers(mrb_state *mrb, RClass *klass, const method_guard *guards, int count) {
  for (int i = 0; i < count; i++) {
    // Guards are checked in order, stopping at the first mismatch. A guard whose method is NULL
    // holds only while the name stays unanswered.
    if (answering_method(mrb, klass, guards[i].mid) != guards[i].method) return false;
  }
  return true;
}

// Rechecks every check that add_method_check recorded during capture. Any method answered
// differently since then makes this false.
bool primitive_methods_unchanged(mrb_state *mrb) {
  const primitive_natives_state &n = primitive_natives();
  for (int i = 0; i < n.check_count; i++) {
    if (answering_method(mrb, n.checks[i].klass, n.checks[i].mid) != n.checks[i].method) return false;
  }
  return true;
}

void primitive_natives_force_reference(bool on) { primitive_natives().force_reference = on; }

// Both conditions are needed: a completed capture, and no forced reference path.
bool primitive_natives_enabled(void) {
  const primitive_natives_state &n = primitive_natives();
  return n.ready && !n.force_reference;
}

void capture_primitive_natives(host_state *state) {
  mrb_state *mrb = state->mrb;
  primitive_natives_state &n = primitive_natives();
  // Cleared first, so any early return leaves the native paths off.
  n.ready = false;
  n.force_reference = reference_from_start;
  n.draw_class = state->draw_class;
  // Lookups and the mark calls create temporaries that this arena restore drops. Whatever
  // marked_arrays keeps is registered with mrb_gc_register before the restore.
  int arena = mrb_gc_arena_save(mrb);

  // A capture failure or a mark method may leave an exception pending, so it is cleared here as
  // after a full capture.
  if (!capture_classes(mrb) || !n.draw_class) {
    mrb->exc = NULL;
    mrb_gc_arena_restore(mrb, arena);
    host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_DRAW, "native draw path off: the framework's drawing classes are missing");
    return;
  }
  // Names, kinds and layers come first, because the reader and array captures use sym_length,
  // mark_methods and the owner identities.
  capture_names(mrb);
  capture_kinds_and_layers(mrb);

  // check_count is reset before the two captures that add checks, and only they add them.
  n.check_count = 0;
  n.checks_overflowed = false;
  capture_readers(mrb);
  capture_marked_arrays(mrb);
  mrb->exc = NULL;
  mrb_gc_arena_restore(mrb, arena);
  // With too many checks, ready stays false, so the templates captured above stay unused.
  if (n.checks_overflowed) {
    host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_DRAW, "native draw path off: more than %d method checks",
             MAX_METHOD_CHECKS);
    return;
  }
  n.ready = true;
}

// The readiness test the FlatArray and ConversionCapabilities bindings are given; it reflects only
// the last capture.
bool primitive_natives_captured(host_state *state) { return primitive_natives().ready; }
