// FFI::Draw: each method reads its arguments, converts them to the fields of
// one render command and appends it to the tick's frame. Simulation thread
// (and the main thread at start-up, while the runtime is built).
#include "render/draw_bindings.h"

#include <SDL.h>
#include <mruby/class.h>
#include <mruby/string.h>

#include "render/render_ops.h"
#include "services/ffi_module.h"

namespace {

// `o` arguments: a number of the wrong kind (nil included) writes the
// field's default.
void put_f32(message_buffer *frame, mrb_value value, float fallback) {
  buffer_write_value_f32_or(frame, value, fallback);
}

// Written through the i32 writer: the unsigned default converts to its int32 parameter, and the
// defaults used here (0 and 255) pass through unchanged.
void put_u32(message_buffer *frame, mrb_value value, uint32_t fallback) {
  buffer_write_value_i32_or(frame, value, fallback);
}

// Solids, borders and lines share one layout: four f32, then r, g, b, a.
mrb_value draw_rect_record(mrb_state *mrb, uint32_t opcode) {
  mrb_value x, y, w, h, r, g, b, a;
  // Each "o" takes the value as given with no type check, so a wrong kind is only caught field by
  // field in put_f32 and put_u32, where it becomes that field's default instead of raising.
  mrb_get_args(mrb, "oooooooo", &x, &y, &w, &h, &r, &g, &b, &a);
  message_buffer *frame = current_frame_buffer;
  // mrb_get_args has already checked the argument count, so a wrong call still raises even when
  // there is no frame to write into; without a frame nothing is recorded.
  if (!frame) return mrb_nil_value();
  // Fields follow the opcode in a fixed order that the reader must match. Colour channels default
  // to 0 but alpha to 255, so draw_solid(0, 0, 10, 10, nil, nil, nil, nil) records black with
  // alpha 255.
  buffer_write_u32(frame, opcode);
  put_f32(frame, x, 0.0f);
  put_f32(frame, y, 0.0f);
  put_f32(frame, w, 0.0f);
  put_f32(frame, h, 0.0f);
  put_u32(frame, r, 0);
  put_u32(frame, g, 0);
  put_u32(frame, b, 0);
  put_u32(frame, a, 255);
  return mrb_nil_value();
}

// The three wrappers differ only in the opcode; the fields and their defaults are the same.
mrb_value draw_solid(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_SOLID); }
mrb_value draw_line(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_LINE); }
mrb_value draw_border(mrb_state *mrb, mrb_value self) { return draw_rect_record(mrb, RENDER_OP_BORDER); }

// The sprite arguments in the order of the longest call; the shorter forms
// leave the rest nil, which writes each field's default.
enum sprite_arg {
  // These are indexes into the v arrays below. Their order follows draw_sprite_3's arguments
  // except for the two flips, which are read as mrb_bool outside the array; write_sprite writes
  // the fields in a different order.
  SP_X, SP_Y, SP_W, SP_H, SP_PATH, SP_ANGLE, SP_A, SP_R, SP_G, SP_B,
  SP_TILE_X, SP_TILE_Y, SP_TILE_W, SP_TILE_H,
  SP_ANCHOR_X, SP_ANCHOR_Y, SP_SOURCE_X, SP_SOURCE_Y, SP_SOURCE_W, SP_SOURCE_H,
  SPRITE_ARG_COUNT
};

// draw_sprite and draw_sprite_2 fill only the first five or seven slots, so the rest must be nil
// before write_sprite reads all twenty.
void nil_fill(mrb_value *values, int count) {
  for (int i = 0; i < count; i++) values[i] = mrb_nil_value();
}

// Path comes first, then geometry. Colour defaults are 255 on every channel, tile and source sizes
// default to -1.0, and the anchors to 0.5. The flips are written as 0 or 1 between the source box
// and the anchors.
void write_sprite(message_buffer *frame, const mrb_value *v, mrb_bool flip_h, mrb_bool flip_v) {
  buffer_write_u32(frame, RENDER_OP_SPRITE);
  buffer_write_value_string(frame, v[SP_PATH]);
  put_f32(frame, v[SP_X], 0.0f);
  put_f32(frame, v[SP_Y], 0.0f);
  put_f32(frame, v[SP_W], 0.0f);
  put_f32(frame, v[SP_H], 0.0f);
  put_f32(frame, v[SP_ANGLE], 0.0f);
  put_u32(frame, v[SP_R], 255);
  put_u32(frame, v[SP_G], 255);
  put_u32(frame, v[SP_B], 255);
  put_u32(frame, v[SP_A], 255);
  put_f32(frame, v[SP_TILE_X], 0.0f);
  put_f32(frame, v[SP_TILE_Y], 0.0f);
  put_f32(frame, v[SP_TILE_W], -1.0f);
  put_f32(frame, v[SP_TILE_H], -1.0f);
  put_f32(frame, v[SP_SOURCE_X], 0.0f);
  put_f32(frame, v[SP_SOURCE_Y], 0.0f);
  put_f32(frame, v[SP_SOURCE_W], -1.0f);
  put_f32(frame, v[SP_SOURCE_H], -1.0f);
  buffer_write_u32(frame, flip_h ? 1 : 0);
  buffer_write_u32(frame, flip_v ? 1 : 0);
  put_f32(frame, v[SP_ANCHOR_X], 0.5f);
  put_f32(frame, v[SP_ANCHOR_Y], 0.5f);
}

mrb_value draw_sprite(mrb_state *mrb, mrb_value self) {
  mrb_value v[SPRITE_ARG_COUNT];
  nil_fill(v, SPRITE_ARG_COUNT);
  // "S" makes the path a required String and raises on anything else, unlike the numeric "o"
  // arguments.
  mrb_get_args(mrb, "ooooS", &v[SP_X], &v[SP_Y], &v[SP_W], &v[SP_H], &v[SP_PATH]);
  if (current_frame_buffer) write_sprite(current_frame_buffer, v, FALSE, FALSE);
  return mrb_nil_value();
}

mrb_value draw_sprite_2(mrb_state *mrb, mrb_value self) {
  mrb_value v[SPRITE_ARG_COUNT];
  nil_fill(v, SPRITE_ARG_COUNT);
  // Angle and alpha are added, while r, g and b stay nil and so are written as 255.
  mrb_get_args(mrb, "ooooSoo", &v[SP_X], &v[SP_Y], &v[SP_W], &v[SP_H], &v[SP_PATH], &v[SP_ANGLE], &v[SP_A]);
  if (current_frame_buffer) write_sprite(current_frame_buffer, v, FALSE, FALSE);
  return mrb_nil_value();
}

// All twenty slots are set by mrb_get_args, so no nil_fill is needed here.
mrb_value draw_sprite_3(mrb_state *mrb, mrb_value self) {
  mrb_value v[SPRITE_ARG_COUNT];
  mrb_bool flip_h = FALSE, flip_v = FALSE;
  // The 22 specifiers are 4 numbers, the path, 9 numbers, two "b" flips (any value but nil and
  // false counts as true) and 6 numbers.
  mrb_get_args(mrb, "ooooSooooooooobboooooo", &v[SP_X], &v[SP_Y], &v[SP_W], &v[SP_H], &v[SP_PATH],
               &v[SP_ANGLE], &v[SP_A], &v[SP_R], &v[SP_G], &v[SP_B], &v[SP_TILE_X], &v[SP_TILE_Y],
               &v[SP_TILE_W], &v[SP_TILE_H], &flip_h, &flip_v, &v[SP_ANCHOR_X], &v[SP_ANCHOR_Y],
               &v[SP_SOURCE_X], &v[SP_SOURCE_Y], &v[SP_SOURCE_W], &v[SP_SOURCE_H]);
  if (current_frame_buffer) write_sprite(current_frame_buffer, v, flip_h, flip_v);
  return mrb_nil_value();
}

mrb_value draw_label(mrb_state *mrb, mrb_value self) {
  mrb_value x, y, text, size, alignment, r, g, b, a, font;
  // The font is the last argument but is written right after the text. Alignment falls back to
  // LABEL_ALIGN_LEFT.
  mrb_get_args(mrb, "ooSooooooo", &x, &y, &text, &size, &alignment, &r, &g, &b, &a, &font);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();
  buffer_write_u32(frame, RENDER_OP_LABEL);
  put_f32(frame, x, 0.0f);
  put_f32(frame, y, 0.0f);
  buffer_write_value_string(frame, text);
  // A font that is not a String is the default font, like nil.
  buffer_write_value_string(frame, font);
  put_f32(frame, size, 0.0f);
  put_u32(frame, alignment, LABEL_ALIGN_LEFT);
  put_u32(frame, r, 0);
  put_u32(frame, g, 0);
  put_u32(frame, b, 0);
  put_u32(frame, a, 255);
  return mrb_nil_value();
}

// The same 22-argument shape as draw_sprite_3; the last twelve are ignored.
mrb_value draw_screenshot(mrb_state *mrb, mrb_value self) {
  // The path comes first here, unlike the sprite calls. The ignored values and flips are parsed
  // only so the 22-argument call is accepted.
  mrb_value path, x, y, w, h, tolerance, a, r, g, b, ignored[10];
  mrb_bool ignored_flip_h, ignored_flip_v;
  mrb_get_args(mrb, "Sooooooooooooobboooooo", &path, &x, &y, &w, &h, &tolerance, &a, &r, &g, &b,
               &ignored[0], &ignored[1], &ignored[2], &ignored[3], &ignored_flip_h, &ignored_flip_v,
               &ignored[4], &ignored[5], &ignored[6], &ignored[7], &ignored[8], &ignored[9]);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();
  buffer_write_u32(frame, RENDER_OP_SCREENSHOT);
  buffer_write_value_string(frame, path);
  put_f32(frame, x, 0.0f);
  put_f32(frame, y, 0.0f);
  put_f32(frame, w, 0.0f);
  put_f32(frame, h, 0.0f);
  // Alpha is read seventh but written last. Its default is 0, unlike the 255 used by the other
  // records.
  put_u32(frame, tolerance, 0);
  put_u32(frame, r, 0);
  put_u32(frame, g, 0);
  put_u32(frame, b, 0);
  put_u32(frame, a, 0);
  return mrb_nil_value();
}

mrb_value set_grid(mrb_state *mrb, mrb_value self) {
  mrb_float origin_x = 0, origin_y = 0;
  mrb_int y_direction = 0;
  // "f" and "i" convert numeric arguments to float and integer.
  mrb_get_args(mrb, "ffi", &origin_x, &origin_y, &y_direction);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();
  buffer_write_u32(frame, RENDER_OP_SET_GRID);
  buffer_write_f32(frame, (float)origin_x);
  buffer_write_f32(frame, (float)origin_y);
  // The cast keeps the low 32 bits, so a y_direction of -1 travels as 0xFFFFFFFF, which a reader
  // can take back as an int32 of -1.
  buffer_write_u32(frame, (uint32_t)(uint64_t)y_direction);
  return mrb_nil_value();
}

// Records of one opcode and one text.
mrb_value text_record(mrb_state *mrb, uint32_t opcode) {
  const char *text = NULL;
  // "z" requires a String and gives a C string that the record copies at once.
  mrb_get_args(mrb, "z", &text);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();
  buffer_write_u32(frame, opcode);
  buffer_write_string(frame, text);
  return mrb_nil_value();
}

// Both share text_record's layout, differing only in the opcode.
mrb_value unload_sprite(mrb_state *mrb, mrb_value self) { return text_record(mrb, RENDER_OP_UNLOAD_SPRITE); }
mrb_value openurl(mrb_state *mrb, mrb_value self) { return text_record(mrb, RENDER_OP_OPEN_URL); }

// Records of one opcode and one flag.
mrb_value flag_record(mrb_state *mrb, uint32_t opcode) {
  mrb_bool on = FALSE;
  // Any value but nil and false turns the flag on, and it is written as 1.
  mrb_get_args(mrb, "b", &on);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();
  buffer_write_u32(frame, opcode);
  buffer_write_u32(frame, on ? 1 : 0);
  return mrb_nil_value();
}

mrb_value toggle_cursor(mrb_state *mrb, mrb_value self) { return flag_record(mrb, RENDER_OP_TOGGLE_CURSOR); }
mrb_value toggle_fullscreen(mrb_state *mrb, mrb_value self) {
  return flag_record(mrb, RENDER_OP_TOGGLE_FULLSCREEN);
}

// The pixels go as one 0xAABBGGRR word per element (R, G, B, A in memory).
// An Array shorter than width x height travels as it is, and the reader then
// ignores the upload.
mrb_value upload_pixel_array(mrb_state *mrb, mrb_value self) {
  const char *name = NULL;
  mrb_int width = 0, height = 0;
  const mrb_value *elements = NULL;
  mrb_int length = 0;
  mrb_get_args(mrb, "ziia", &name, &width, &height, &elements, &length);
  message_buffer *frame = current_frame_buffer;
  if (!frame) return mrb_nil_value();

  // Only the low 32 bits survive the casts, so a negative width stays negative and the w > 0 test
  // below makes the word count 0.
  int32_t w = (int32_t)(uint32_t)(uint64_t)width;
  int32_t h = (int32_t)(uint32_t)(uint64_t)height;
  // The product is taken in int64, so 65536 x 65536 does not overflow. Capping at the array length
  // keeps every read inside elements: w = 4, h = 4 with a 10-element Array gives 10 words.
  int64_t words = (w > 0 && h > 0) ? (int64_t)w * h : 0;
  if (words > length) words = length;
  // A byte string's length must fit below the null-string marker.
  if (words * 4 >= (int64_t)NULL_STRING_LENGTH) return mrb_nil_value();

  // Nothing from here on can raise, so the copy is always freed.
  uint32_t *copy = (uint32_t *)SDL_malloc(words > 0 ? (size_t)words * 4 : 1);
  // Even zero words allocate one byte, so NULL here can only mean the allocation failed, and then
  // nothing is written.
  if (!copy) return mrb_nil_value();
  // A non-numeric element becomes 0. The cast to uint32 keeps the bit pattern of the 0xAABBGGRR
  // word.
  for (int64_t i = 0; i < words; i++) copy[i] = (uint32_t)script_value_to_i32(elements[i], 0);
  buffer_write_u32(frame, RENDER_OP_UPLOAD_PIXELS);
  buffer_write_string(frame, name);
  // w and h are written uncapped, so a short Array shows up as fewer than w x h x 4 bytes after
  // them.
  buffer_write_u32(frame, (uint32_t)w);
  buffer_write_u32(frame, (uint32_t)h);
  buffer_write_bytes(frame, copy, (uint32_t)(words * 4));
  SDL_free(copy);
  return mrb_nil_value();
}

// Each entry gives the Ruby name, the function and the required argument count; each count equals
// the length of that function's mrb_get_args format.
const ffi_method draw_methods[] = {
    {"draw_solid",         draw_solid,         MRB_ARGS_REQ(8),  NULL},
    {"draw_sprite",        draw_sprite,        MRB_ARGS_REQ(5),  NULL},
    {"draw_sprite_2",      draw_sprite_2,      MRB_ARGS_REQ(7),  NULL},
    {"draw_sprite_3",      draw_sprite_3,      MRB_ARGS_REQ(22), NULL},
    {"draw_label",         draw_label,         MRB_ARGS_REQ(10), NULL},
    {"draw_line",          draw_line,          MRB_ARGS_REQ(8),  NULL},
    {"draw_border",        draw_border,        MRB_ARGS_REQ(8),  NULL},
    {"draw_screenshot",    draw_screenshot,    MRB_ARGS_REQ(22), NULL},
    {"set_grid",           set_grid,           MRB_ARGS_REQ(3),  NULL},
    {"unload_sprite",      unload_sprite,      MRB_ARGS_REQ(1),  NULL},
    {"toggle_cursor",      toggle_cursor,      MRB_ARGS_REQ(1),  NULL},
    {"toggle_fullscreen",  toggle_fullscreen,  MRB_ARGS_REQ(1),  NULL},
    {"upload_pixel_array", upload_pixel_array, MRB_ARGS_REQ(4),  NULL},
    {"openurl",            openurl,            MRB_ARGS_REQ(1),  NULL},
};

}  // namespace

void bind_draw_class(host_state *state) {
  mrb_state *mrb = state->mrb;
  // Restoring the arena drops only the temporary GC protection of objects made in between; the new
  // class stays reachable as the Draw constant under the FFI module.
  int arena = mrb_gc_arena_save(mrb);
  state->draw_class = mrb_define_class_under(mrb, state->ffi_module, "Draw", mrb->object_class);
  mrb_gc_arena_restore(mrb, arena);
  // Methods are defined only once the class exists and has been stored in state->draw_class.
  ffi_define_methods(mrb, state->draw_class, draw_methods);
}
