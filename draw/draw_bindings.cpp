// FFI::Draw: each method reads its arguments, converts them to the fields of
// one render command and appends it to the tick's frame. Simulation thread
// (and the main thread at start-up, while the runtime is built).
#include <SDL.h>
#include <mruby.h>
#include <mruby/class.h>
#include <mruby/string.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "draw/draw_values.h"
#include "draw/primitive_natives.h"
#include "render/render_commands.h"

namespace {

// The methods that write a primitive's record take its fields in the
// record's list order (render/render_commands.h), each as mrb_get_args
// takes it: S a String, anything else any value (a flag is its truth).
#define FFI_FORMAT_o "o"
#define FFI_FORMAT_S "S"
#define FFI_FORMAT_b "o"
#define FFI_FORMAT_OF(arg, ...) FFI_FORMAT_##arg
#define FFI_FORMAT(type, name, fallback, ...) FFI_FORMAT_OF(__VA_ARGS__, )
#define FFI_COUNT(type, name, ...) +1
#define FFI_POINTER(type, name, ...) , &values.name

constexpr char RECT_FORMAT[] = RECT_RECORD_FIELDS(FFI_FORMAT);
constexpr char SPRITE_FORMAT[] = SPRITE_RECORD_FIELDS(FFI_FORMAT);
constexpr char LABEL_FORMAT[] = LABEL_RECORD_FIELDS(FFI_FORMAT);
constexpr int RECT_ARGS = 0 RECT_RECORD_FIELDS(FFI_COUNT);
constexpr int SPRITE_ARGS = 0 SPRITE_RECORD_FIELDS(FFI_COUNT);
constexpr int LABEL_ARGS = 0 LABEL_RECORD_FIELDS(FFI_COUNT);

// The shorter sprite forms take the list's first fields; the rest stay nil,
// which writes each field's fallback.
template <int N>
struct format_prefix {
  char text[N + 1];
};
template <int N, size_t M>
constexpr format_prefix<N> first_of(const char (&format)[M]) {
  static_assert(N < static_cast<int>(M), "a prefix of the format");
  format_prefix<N> prefix{};
  for (int i = 0; i < N; i++) prefix.text[i] = format[i];
  return prefix;
}
constexpr int SPRITE_ARGS_1 = 5;  // x, y, w, h, path
constexpr int SPRITE_ARGS_2 = 7;  // and angle, a
constexpr format_prefix<SPRITE_ARGS_1> SPRITE_FORMAT_1 = first_of<SPRITE_ARGS_1>(SPRITE_FORMAT);
constexpr format_prefix<SPRITE_ARGS_2> SPRITE_FORMAT_2 = first_of<SPRITE_ARGS_2>(SPRITE_FORMAT);

// Solids, borders and lines share one record.
mrb_value draw_rect_record(mrb_state *mrb, uint32_t opcode) {
  rect_values values;
  mrb_get_args(mrb, RECT_FORMAT RECT_RECORD_FIELDS(FFI_POINTER));
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  rect_command record;
  fill_rect_command(record, values);
  write_rect_command(frame, opcode, record);
  return mrb_nil_value();
}

mrb_value ffi_draw_solid(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_SOLID); }
mrb_value ffi_draw_line(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_LINE); }
mrb_value ffi_draw_border(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_BORDER); }

// Takes the sprite's first fields as `format` says (the pointers past it
// are not read).
mrb_value draw_sprite_record(mrb_state *mrb, const char *format) {
  sprite_values values;
  mrb_get_args(mrb, format SPRITE_RECORD_FIELDS(FFI_POINTER));
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  sprite_command record;
  fill_sprite_command(record, values);
  write_sprite_command(frame, record);
  return mrb_nil_value();
}

mrb_value ffi_draw_sprite(mrb_state *mrb, mrb_value self) { return draw_sprite_record(mrb, SPRITE_FORMAT_1.text); }
mrb_value ffi_draw_sprite_2(mrb_state *mrb, mrb_value self) { return draw_sprite_record(mrb, SPRITE_FORMAT_2.text); }
mrb_value ffi_draw_sprite_3(mrb_state *mrb, mrb_value self) { return draw_sprite_record(mrb, SPRITE_FORMAT); }

mrb_value ffi_draw_label(mrb_state *mrb, mrb_value self) {
  label_values values;
  mrb_get_args(mrb, LABEL_FORMAT LABEL_RECORD_FIELDS(FFI_POINTER));
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  label_command record;
  fill_label_command(record, values);
  write_label_command(frame, record);
  return mrb_nil_value();
}

// The same 22-argument shape as draw_sprite_3; the last twelve are ignored.
mrb_value ffi_draw_screenshot(mrb_state *mrb, mrb_value self) {
  mrb_value path, x, y, w, h, tolerance, a, r, g, b, ignored[10];
  mrb_bool ignored_flip_h, ignored_flip_v;
  mrb_get_args(mrb, "Sooooooooooooobboooooo", &path, &x, &y, &w, &h, &tolerance, &a, &r, &g, &b,
               &ignored[0], &ignored[1], &ignored[2], &ignored[3], &ignored_flip_h, &ignored_flip_v,
               &ignored[4], &ignored[5], &ignored[6], &ignored[7], &ignored[8], &ignored[9]);
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  screenshot_command record;
  record.path = field_text(path);
  record.x = field_f32(x, 0.0f);
  record.y = field_f32(y, 0.0f);
  record.w = field_f32(w, 0.0f);
  record.h = field_f32(h, 0.0f);
  record.tolerance = field_u32(tolerance, 0);
  record.r = field_u32(r, 0);
  record.g = field_u32(g, 0);
  record.b = field_u32(b, 0);
  record.a = field_u32(a, 0);
  write_screenshot_command(frame, record);
  return mrb_nil_value();
}

mrb_value ffi_draw_set_grid(mrb_state *mrb, mrb_value self) {
  mrb_float origin_x = 0, origin_y = 0;
  mrb_int y_direction = 0;
  mrb_get_args(mrb, "ffi", &origin_x, &origin_y, &y_direction);
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  int32_t direction = (int32_t)(uint32_t)(uint64_t)y_direction;
  write_grid_command(frame, grid_command{(float)origin_x, (float)origin_y, direction});
  return mrb_nil_value();
}

// Records of one opcode and one text.
mrb_value text_record(mrb_state *mrb, uint32_t opcode) {
  const char *text = NULL;
  mrb_get_args(mrb, "z", &text);
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  write_text_command(frame, opcode, text_command{record_text_of(text)});
  return mrb_nil_value();
}

mrb_value ffi_draw_unload_sprite(mrb_state *mrb, mrb_value self) {
  return text_record(mrb, RENDER_OP_UNLOAD_SPRITE);
}
mrb_value ffi_draw_openurl(mrb_state *mrb, mrb_value self) { return text_record(mrb, RENDER_OP_OPEN_URL); }

// Records of one opcode and one flag.
mrb_value flag_record(mrb_state *mrb, uint32_t opcode) {
  mrb_bool on = FALSE;
  mrb_get_args(mrb, "b", &on);
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();
  write_flag_command(frame, opcode, flag_command{on ? 1u : 0u});
  return mrb_nil_value();
}

mrb_value ffi_draw_toggle_cursor(mrb_state *mrb, mrb_value self) {
  return flag_record(mrb, RENDER_OP_TOGGLE_CURSOR);
}
mrb_value ffi_draw_toggle_fullscreen(mrb_state *mrb, mrb_value self) {
  return flag_record(mrb, RENDER_OP_TOGGLE_FULLSCREEN);
}

// The pixels go as one 0xAABBGGRR word per element (R, G, B, A in memory).
// An Array shorter than width x height travels as it is, and the reader then
// ignores the upload.
mrb_value ffi_draw_upload_pixel_array(mrb_state *mrb, mrb_value self) {
  const char *name = NULL;
  mrb_int width = 0, height = 0;
  const mrb_value *elements = NULL;
  mrb_int length = 0;
  mrb_get_args(mrb, "ziia", &name, &width, &height, &elements, &length);
  message_buffer *frame = ffi_host_state()->frame;
  if (!frame) return mrb_nil_value();

  int32_t w = (int32_t)(uint32_t)(uint64_t)width;
  int32_t h = (int32_t)(uint32_t)(uint64_t)height;
  int64_t words = (w > 0 && h > 0) ? (int64_t)w * h : 0;
  if (words > length) words = length;
  // A byte string's length must fit below the null-string marker.
  if (words * 4 >= (int64_t)NULL_STRING_LENGTH) return mrb_nil_value();

  // Nothing from here on can raise, so the copy is always freed.
  uint32_t *copy = (uint32_t *)SDL_malloc(words > 0 ? (size_t)words * 4 : 1);
  if (!copy) return mrb_nil_value();
  for (int64_t i = 0; i < words; i++) copy[i] = (uint32_t)script_value_to_i32(elements[i], 0);
  write_upload_command(frame, upload_command{record_text_of(name), (uint32_t)w, (uint32_t)h,
                                             record_text{(const char *)copy, (uint64_t)(words * 4)}});
  SDL_free(copy);
  return mrb_nil_value();
}

constexpr ffi_method draw_methods[] = {
    {"draw_solid",         ffi_draw_solid,              MRB_ARGS_REQ(RECT_ARGS)},
    {"draw_sprite",        ffi_draw_sprite,             MRB_ARGS_REQ(SPRITE_ARGS_1)},
    {"draw_sprite_2",      ffi_draw_sprite_2,           MRB_ARGS_REQ(SPRITE_ARGS_2)},
    {"draw_sprite_3",      ffi_draw_sprite_3,           MRB_ARGS_REQ(SPRITE_ARGS)},
    {"draw_label",         ffi_draw_label,              MRB_ARGS_REQ(LABEL_ARGS)},
    {"draw_line",          ffi_draw_line,               MRB_ARGS_REQ(RECT_ARGS)},
    {"draw_border",        ffi_draw_border,             MRB_ARGS_REQ(RECT_ARGS)},
    {"draw_screenshot",    ffi_draw_screenshot,         MRB_ARGS_REQ(22)},
    {"set_grid",           ffi_draw_set_grid,           MRB_ARGS_REQ(3)},
    {"unload_sprite",      ffi_draw_unload_sprite,      MRB_ARGS_REQ(1)},
    {"toggle_cursor",      ffi_draw_toggle_cursor,      MRB_ARGS_REQ(1)},
    {"toggle_fullscreen",  ffi_draw_toggle_fullscreen,  MRB_ARGS_REQ(1)},
    {"upload_pixel_array", ffi_draw_upload_pixel_array, MRB_ARGS_REQ(4)},
    {"openurl",            ffi_draw_openurl,            MRB_ARGS_REQ(1)},
};

constexpr bool same_name(const char *a, const char *b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}

constexpr bool draw_method_named(const char *name) {
  for (const ffi_method &method : draw_methods) {
    if (same_name(method.name, name)) return true;
  }
  return false;
}

// Each kind's row names the method above that writes its record.
#define FFI_DRAW_BOUND(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  &&draw_method_named(#ffi_draw)
static_assert(true PRIMITIVE_KINDS(FFI_DRAW_BOUND), "every kind's FFI::Draw method is bound");
#undef FFI_DRAW_BOUND

}  // namespace

// The native draw path checks FFI::Draw's methods, so it starts once they
// are defined.
static void draw_class_bound(host_state *state, RClass *klass) { capture_primitive_natives(state); }

extern const ffi_class_binding ffi_draw_binding =
    ffi_class("Draw", draw_methods, &host_state::draw_class, draw_class_bound);
