// The native draw walk: Velk::Runtime::Draw#__draw_pass_natively__(pass)
// draws a pass's layers in the walk's order, reading plain Hashes, marked
// Arrays and attr_sprite objects here and handing every other primitive
// to the runtime's Ruby method for its kind. Simulation thread.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include "draw/draw_values.h"
#include "draw/primitive_natives.h"
#include "base/ffi_class.h"
#include "base/host_state.h"
#include "base/symbol_cache.h"
#include "render/render_commands.h"
#include "render/primitive_kinds.h"

namespace {

struct walk_state {
  mrb_state *mrb;
  mrb_value runtime;
  message_buffer *frame;
  bool native;  // the readers may stand in for the Ruby methods
  bool dirty;   // Ruby ran since the methods were last checked
};

bool runtime_answers(mrb_state *mrb, mrb_value runtime) {
  const primitive_natives_state &n = primitive_natives();
  if (!class_answers(mrb, mrb_class(mrb, runtime), n.runtime_draw_guards)) return false;
  // The draw object: an FFI::Draw itself, answering with the host's methods.
  mrb_value ffi = mrb_iv_get(mrb, runtime, n.ffi_draw_ivar);
  if (mrb_type(ffi) != MRB_TT_OBJECT || mrb_basic_ptr(ffi)->c != n.draw_class) return false;
  return class_answers(mrb, n.draw_class, n.ffi_draw_guards);
}

void recheck(walk_state &w) {
  w.native = primitive_methods_unchanged(w.mrb) && runtime_answers(w.mrb, w.runtime);
  forget_attr_sprite_classes();
  w.dirty = false;
}

bool pass_answers(mrb_state *mrb, mrb_value pass) {
  const primitive_natives_state &n = primitive_natives();
  if (mrb_type(pass) != MRB_TT_OBJECT || mrb_basic_ptr(pass)->c != n.outputs) return false;
  return class_answers(mrb, n.outputs, n.layer_reader_guards);
}

// Array#each over the collection: index by index, the length read again
// before every step.
bool collection_answers(mrb_state *mrb, mrb_value collection) {
  const primitive_natives_state &n = primitive_natives();
  if (!mrb_array_p(collection)) return false;
  RClass *klass = mrb_class(mrb, collection);
  const method_guard guards[] = {{n.sym_each, n.array_each},
                                 {n.sym_length, n.array_length}};
  const void *aref = answering_method(mrb, klass, n.sym_aref);
  return class_answers(mrb, klass, guards) && (aref == n.flat_aref || aref == n.array_aref);
}

bool exact_string(mrb_state *mrb, mrb_value value) {
  return mrb_string_p(value) && mrb_basic_ptr(value)->c == mrb->string_class;
}

// `value ? value.to_s : missing`, for Strings and missing values only.
bool string_field(mrb_state *mrb, mrb_value value, record_text missing, record_text *out) {
  if (!mrb_test(value)) {
    *out = missing;
    return true;
  }
  if (!exact_string(mrb, value)) return false;
  *out = field_text(value);
  return true;
}

// Hash#x, #y, #w, #h, #r ... #a: the key, else a value taken from one of two
// other keys (:rect or :point for a position, :rect for a size, :rgb or
// :rgba for a colour), which is left to Ruby.
bool hash_field(const primitive_fields &f, int key, int source, int other_source, mrb_value *out) {
  if (mrb_test(f.v[key])) {
    *out = f.v[key];
    return true;
  }
  if (mrb_test(f.v[source]) || mrb_test(f.v[other_source])) return false;
  *out = mrb_nil_value();
  return true;
}

// The fields one draw call of a kind reads, as the primitive answers them.
struct kind_values {
  mrb_value v[PRIMITIVE_KEY_COUNT];
  record_text text, font;  // labels: text and font; sprites: path in text
};

// The shared steps of the readings below stay inside each reading: called,
// hash_colour alone was 4% of a walk of Hash sprites.
#define READING_STEP inline __attribute__((always_inline))

// Hash#x and #y; #w and #h; #r, #g, #b and #a.
READING_STEP bool hash_position(const primitive_fields &f, mrb_value *v) {
  return hash_field(f, KEY_X, KEY_RECT, KEY_POINT, &v[KEY_X]) && hash_field(f, KEY_Y, KEY_RECT, KEY_POINT, &v[KEY_Y]);
}
READING_STEP bool hash_size(const primitive_fields &f, mrb_value *v) {
  return hash_field(f, KEY_W, KEY_RECT, KEY_RECT, &v[KEY_W]) && hash_field(f, KEY_H, KEY_RECT, KEY_RECT, &v[KEY_H]);
}
READING_STEP bool hash_colour(const primitive_fields &f, mrb_value *v) {
  for (int key = KEY_A; key <= KEY_B; key++) {
    if (!hash_field(f, key, KEY_RGB, KEY_RGBA, &v[key])) return false;
  }
  return true;
}

mrb_value element(mrb_value array, mrb_int i) {
  return i < RARRAY_LEN(array) ? RARRAY_PTR(array)[i] : mrb_nil_value();
}

mrb_value or_zero(mrb_value value) { return mrb_test(value) ? value : mrb_fixnum_value(0); }

// Color's readers on a marked array: r, g, b, a at 4..7, or none (black) when
// Color#looks_like_a_sprite? (element 4 is_a?(String)) says so.
READING_STEP bool array_colour(mrb_state *mrb, mrb_value array, mrb_value *v) {
  mrb_value fifth = element(array, 4);
  if (!plain_value(mrb, fifth)) return false;
  bool sprite_like = mrb_string_p(fifth);
  v[KEY_R] = sprite_like ? mrb_fixnum_value(0) : fifth;
  v[KEY_G] = sprite_like ? mrb_fixnum_value(0) : element(array, 5);
  v[KEY_B] = sprite_like ? mrb_fixnum_value(0) : element(array, 6);
  v[KEY_A] = sprite_like ? mrb_fixnum_value(255) : element(array, 7);
  return true;
}

// How the walk reads one kind (the reading a row of render/primitive_kinds.h
// names): its values from a plain Hash, from a marked Array (the kind's
// modules' readers at their array positions) and from an attr_sprite object
// (NULL: left to Ruby), and the record it writes from them.
struct kind_reading {
  bool (*from_hash)(mrb_state *mrb, const primitive_fields &f, kind_values *out);
  bool (*from_array)(mrb_state *mrb, mrb_value array, kind_values *out);
  bool (*from_attr_sprite)(mrb_state *mrb, const primitive_fields &f, kind_values *out);
  void (*write)(message_buffer *frame, int kind, const kind_values &values);
};

// The rect record of a solid, border or line: a position, a second pair
// (width and height, or a line's far end) and a colour.
static void write_rect_record(message_buffer *frame, int kind, const mrb_value *v, int second_x, int second_y) {
  rect_command record;
  fill_rect_command(record, rect_values{v[KEY_X], v[KEY_Y], v[second_x], v[second_y], v[KEY_R], v[KEY_G], v[KEY_B],
                                        v[KEY_A]});
  write_rect_command(frame, primitive_kind_opcode(kind), record);
}

// Solids and borders: a rect and a colour.
constexpr kind_reading rect_reading = {
    [](mrb_state *, const primitive_fields &f, kind_values *out) {
      return hash_position(f, out->v) && hash_size(f, out->v) && hash_colour(f, out->v);
    },
    [](mrb_state *mrb, mrb_value array, kind_values *out) {
      mrb_value *v = out->v;
      if (!array_colour(mrb, array, v)) return false;
      v[KEY_X] = element(array, 0);
      v[KEY_Y] = element(array, 1);
      v[KEY_W] = or_zero(element(array, 2));
      v[KEY_H] = or_zero(element(array, 3));
      return true;
    },
    // AttrSprite's accessors: the instance variables as they are.
    [](mrb_state *, const primitive_fields &f, kind_values *out) {
      for (int key = 0; key < ATTR_SPRITE_FIELD_COUNT; key++) out->v[key] = f.v[key];
      return true;
    },
    [](message_buffer *frame, int kind, const kind_values &values) {
      write_rect_record(frame, kind, values.v, KEY_W, KEY_H);
    },
};

// Lines: two ends and a colour, in the rect record (x2, y2 as w, h).
constexpr kind_reading line_reading = {
    [](mrb_state *, const primitive_fields &f, kind_values *out) {
      out->v[KEY_X2] = f.v[KEY_X2];
      out->v[KEY_Y2] = f.v[KEY_Y2];
      return hash_position(f, out->v) && hash_colour(f, out->v);
    },
    [](mrb_state *mrb, mrb_value array, kind_values *out) {
      mrb_value *v = out->v;
      if (!array_colour(mrb, array, v)) return false;
      v[KEY_X] = element(array, 0);
      v[KEY_Y] = element(array, 1);
      v[KEY_X2] = element(array, 2);
      v[KEY_Y2] = element(array, 3);
      return true;
    },
    NULL,
    [](message_buffer *frame, int kind, const kind_values &values) {
      write_rect_record(frame, kind, values.v, KEY_X2, KEY_Y2);
    },
};

constexpr kind_reading label_reading = {
    [](mrb_state *mrb, const primitive_fields &f, kind_values *out) {
      mrb_value *v = out->v;
      if (!hash_position(f, v) || !hash_colour(f, v)) return false;
      v[KEY_SIZE_ENUM] = f.v[KEY_SIZE_ENUM];
      v[KEY_ALIGNMENT_ENUM] = f.v[KEY_ALIGNMENT_ENUM];
      return string_field(mrb, f.v[KEY_TEXT], record_text{"", 0}, &out->text) &&
             string_field(mrb, f.v[KEY_FONT], record_text{NULL, 0}, &out->font);
    },
    // Label#defines_enums?: the enums are at 3 and 4 unless the length says
    // the colour follows the text.
    [](mrb_state *mrb, mrb_value array, kind_values *out) {
      mrb_value *v = out->v;
      mrb_int length = RARRAY_LEN(array);
      bool enums = !(length < 3 || length == 6 || length == 7 || length == 3);
      v[KEY_X] = element(array, 0);
      v[KEY_Y] = element(array, 1);
      v[KEY_SIZE_ENUM] = enums ? element(array, 3) : mrb_fixnum_value(0);
      v[KEY_ALIGNMENT_ENUM] = enums ? element(array, 4) : mrb_fixnum_value(0);
      v[KEY_R] = element(array, enums ? 5 : 3);
      v[KEY_G] = element(array, enums ? 6 : 4);
      v[KEY_B] = element(array, enums ? 7 : 5);
      v[KEY_A] = element(array, enums ? 8 : 6);
      return string_field(mrb, element(array, 2), record_text{"", 0}, &out->text) &&
             string_field(mrb, element(array, 9), record_text{NULL, 0}, &out->font);
    },
    NULL,
    [](message_buffer *frame, int, const kind_values &values) {
      const mrb_value *v = values.v;
      label_command record;
      fill_label_command(record, label_values{v[KEY_X], v[KEY_Y], mrb_nil_value(), v[KEY_SIZE_ENUM],
                                              v[KEY_ALIGNMENT_ENUM], v[KEY_R], v[KEY_G], v[KEY_B], v[KEY_A]});
      record.text = values.text;
      record.font = values.font;
      write_label_command(frame, record);
    },
};

// Sprites: every sprite field; the sprite keys are the sprite slots, in the
// same order, and so are a sprite Array's places.
constexpr kind_reading sprite_reading = {
    [](mrb_state *mrb, const primitive_fields &f, kind_values *out) {
      mrb_value *v = out->v;
      if (!hash_position(f, v) || !hash_size(f, v) || !hash_colour(f, v)) return false;
      for (int key = 0; key < SPRITE_VALUE_COUNT; key++) {
        bool answered_above = key == KEY_X || key == KEY_Y || key == KEY_W || key == KEY_H || key == KEY_A ||
                              key == KEY_R || key == KEY_G || key == KEY_B;
        if (!answered_above) v[key] = f.v[key];
      }
      return string_field(mrb, f.v[KEY_PATH], record_text{"", 0}, &out->text);
    },
    // The fields at their places, w and h as Rect's (nil is 0).
    [](mrb_state *mrb, mrb_value array, kind_values *out) {
      mrb_value *v = out->v;
      for (int key = 0; key < SPRITE_VALUE_COUNT; key++) v[key] = element(array, sprite_array_position(key));
      v[KEY_W] = or_zero(v[KEY_W]);
      v[KEY_H] = or_zero(v[KEY_H]);
      return string_field(mrb, v[KEY_PATH], record_text{"", 0}, &out->text);
    },
    [](mrb_state *mrb, const primitive_fields &f, kind_values *out) {
      for (int key = 0; key < ATTR_SPRITE_FIELD_COUNT; key++) out->v[key] = f.v[key];
      return string_field(mrb, f.v[KEY_PATH], record_text{"", 0}, &out->text);
    },
    [](message_buffer *frame, int, const kind_values &values) {
      const mrb_value *v = values.v;
      sprite_command record;
      fill_sprite_command_from_slots(record, v);
      record.path = values.text;
      write_sprite_command(frame, record);
    },
};

// Runs `body` with the reading of the kind, from its row. Each kind's
// reading is a constant there, so its steps are compiled into the walk.
template <typename Body>
bool with_reading(int kind, Body body) {
  switch (kind) {
#define KIND_READING(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  case PRIMITIVE_##ID:                                                                                 \
    return body(reading##_reading);
    PRIMITIVE_KINDS(KIND_READING)
#undef KIND_READING
  }
  return false;
}

// Hash#primitive_marker's answer as a kind; -1 when it is none of them.
int hash_marker_kind(const primitive_fields &f) {
  mrb_value marker = f.v[KEY_PRIMITIVE_MARKER];
  if (mrb_test(marker)) {
    if (!mrb_symbol_p(marker)) return -1;
    for (int k = 0; k < PRIMITIVE_KIND_COUNT; k++) {
      if (mrb_symbol(marker) == primitive_natives().kind_markers[k]) return k;
    }
    return -1;
  }
  if (mrb_test(f.v[KEY_TEXT])) return PRIMITIVE_LABEL;
  if (mrb_test(f.v[KEY_PATH])) return PRIMITIVE_SPRITE;
  if (mrb_test(f.v[KEY_X2])) return PRIMITIVE_LINE;
  return -1;
}

// Draws one primitive of a layer here; false when Ruby must.
bool draw_here(walk_state &w, mrb_value p, primitive_kind layer_kind) {
  mrb_state *mrb = w.mrb;
  primitive_fields f;
  kind_values values;
  if (gather_plain_hash(mrb, p, &f)) {
    int kind = layer_kind == PRIMITIVE_BY_MARKER ? hash_marker_kind(f) : layer_kind;
    return with_reading(kind, [&](const kind_reading &reading) {
      if (!reading.from_hash(mrb, f, &values)) return false;
      reading.write(w.frame, kind, values);
      return true;
    });
  }
  int marked = marked_array_kind(mrb, p);
  if (marked >= 0) {
    if (layer_kind != PRIMITIVE_BY_MARKER && layer_kind != marked) return false;
    return with_reading(marked, [&](const kind_reading &reading) {
      if (!reading.from_array(mrb, p, &values)) return false;
      reading.write(w.frame, marked, values);
      return true;
    });
  }
  if (attr_sprite_object(mrb, p)) {
    int kind = layer_kind == PRIMITIVE_BY_MARKER ? PRIMITIVE_SPRITE : layer_kind;
    return with_reading(kind, [&](const kind_reading &reading) {
      if (!reading.from_attr_sprite) return false;
      gather_attr_sprite(mrb, p, &f);
      if (!reading.from_attr_sprite(mrb, f, &values)) return false;
      reading.write(w.frame, kind, values);
      return true;
    });
  }
  return false;
}

void walk_layer(walk_state &w, mrb_value collection, const draw_layer &layer) {
  const primitive_natives_state &n = primitive_natives();
  mrb_state *mrb = w.mrb;
  mrb_sym method = layer.kind == PRIMITIVE_BY_MARKER ? n.draw_primitive : n.draw_methods[layer.kind];
  for (mrb_int i = 0; i < RARRAY_LEN(collection); i++) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value p = RARRAY_PTR(collection)[i];
    if (w.dirty) recheck(w);
    bool drawn = w.native && (!mrb_test(p) || draw_here(w, p, layer.kind));
    if (!drawn) {
      mrb_funcall_argv(mrb, w.runtime, method, 1, &p);
      w.dirty = true;
    }
    mrb_gc_arena_restore(mrb, arena);
  }
}

mrb_value draw_pass_natively(mrb_state *mrb, mrb_value self) {
  const primitive_natives_state &n = primitive_natives();
  mrb_value pass = mrb_get_arg1(mrb);
  message_buffer *frame = ffi_host_state()->frame;
  if (!primitive_natives_enabled() || !frame || !pass_answers(mrb, pass)) return mrb_false_value();
  // Every collection must iterate as Array#each before anything is drawn.
  mrb_int elements = 0;
  for (int l = 0; l < DRAW_LAYER_COUNT; l++) {
    mrb_value collection = mrb_iv_get(mrb, pass, n.layer_ivars[l]);
    if (!collection_answers(mrb, collection)) return mrb_false_value();
    elements += RARRAY_LEN(collection);
  }
  // Empty collections draw nothing whatever the primitives would answer.
  if (elements == 0) return mrb_true_value();
  walk_state w = {mrb, self, frame, false, false};
  recheck(w);
  if (!w.native) return mrb_false_value();
  mrb_sym production = host_intern(mrb, "@production");
  mrb_sym each_layer = host_intern(mrb, "__draw_collection__");
  // Production is asked once, where the walk reaches the debug layers.
  bool debug_asked = false, skip_debug = false;
  for (int l = 0; l < DRAW_LAYER_COUNT; l++) {
    const draw_layer &layer = DRAW_LAYERS[l];
    if (layer.debug && !debug_asked) {
      skip_debug = mrb_test(mrb_iv_get(mrb, self, production));
      debug_asked = true;
    }
    if (layer.debug && skip_debug) continue;
    mrb_value collection = mrb_iv_get(mrb, pass, n.layer_ivars[l]);
    if (!collection_answers(mrb, collection)) {
      // Changed by a primitive's own drawing: the layer as Ruby walks it.
      mrb_value args[2] = {collection, mrb_symbol_value(layer.kind == PRIMITIVE_BY_MARKER
                                                            ? n.draw_primitive
                                                            : n.draw_methods[layer.kind])};
      mrb_funcall_argv(mrb, self, each_layer, 2, args);
      continue;
    }
    walk_layer(w, collection, layer);
  }
  return mrb_true_value();
}

const ffi_method draw_walk_methods[] = {
    {"__draw_pass_natively__", draw_pass_natively, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding framework_draw_walk_binding =
    ffi_framework_class("Velk::Runtime::Draw", draw_walk_methods, primitive_natives_captured);
