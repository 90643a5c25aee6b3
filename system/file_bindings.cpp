// FFI::File over PhysicsFS: reads through the search path, writes below the
// game or base directory (selected under the write-directory lock). Every
// path a script gives stays a PhysicsFS path, never joined onto a native one.
// Bound on the main thread at start-up; called on the simulation thread.

#include <SDL.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include "base/file_stamp.h"
#include "base/file_utils.h"
#include "render/images.h"
#include "base/ffi_class.h"
#include "base/host_state.h"

namespace {

// Seconds as the file system gives them; -1 when the path cannot be examined.
mrb_value ffi_file_mtime(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  return mrb_int_value(mrb, file_modified_time(path));
}

// Finer than mtime: the hot reload compares these to see sub-second saves.
mrb_value ffi_file_change_stamp(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  return mrb_int_value(mrb, file_change_stamp(path));
}

mrb_value ffi_file_path_exists(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  return mrb_bool_value(file_exists(path));
}

// The whole file, byte for byte; nil when it is missing or cannot be read whole.
mrb_value ffi_file_read(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  uint64_t length = 0;
  char *bytes = lumen_read_file(path, &length);
  if (!bytes) return mrb_nil_value();
  mrb_value text = mrb_str_new(mrb, bytes, (size_t)length);
  SDL_free(bytes);
  return text;
}

const char *game_dir(void) {
  host_state *state = ffi_host_state();
  return state ? state->game_dir : NULL;
}

const char *base_dir(void) {
  host_state *state = ffi_host_state();
  return state ? state->base_dir : NULL;
}

// True only when the directory could be selected and every byte was written.
mrb_value write_below(mrb_state *mrb, const char *directory, bool append) {
  const char *path = NULL;
  const char *bytes = NULL;
  mrb_int length = 0;
  mrb_get_args(mrb, "zs", &path, &bytes, &length);
  bool ok = append ? append_file_in(directory, path, bytes, (uint64_t)length)
                   : write_file_in(directory, path, bytes, (uint64_t)length);
  return mrb_bool_value(ok);
}

mrb_value ffi_file_write(mrb_state *mrb, mrb_value self) { return write_below(mrb, game_dir(), false); }
mrb_value ffi_file_append(mrb_state *mrb, mrb_value self) { return write_below(mrb, game_dir(), true); }
mrb_value ffi_file_write_root(mrb_state *mrb, mrb_value self) { return write_below(mrb, base_dir(), false); }
mrb_value ffi_file_append_root(mrb_state *mrb, mrb_value self) { return write_below(mrb, base_dir(), true); }

mrb_value directory_string(mrb_state *mrb, const char *directory) {
  mrb_get_args(mrb, "");
  return directory ? mrb_str_new_cstr(mrb, directory) : mrb_nil_value();
}

mrb_value ffi_file_get_base_dir(mrb_state *mrb, mrb_value self) { return directory_string(mrb, base_dir()); }
mrb_value ffi_file_get_game_dir(mrb_state *mrb, mrb_value self) { return directory_string(mrb, game_dir()); }

// [pixels, width, height]: one Integer per pixel, rows from the top, each the
// little-endian reading of its R, G, B, A bytes.
mrb_value ffi_file_load_image(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  int width = 0, height = 0;
  uint8_t *rgba = lmf_load_image(path, &width, &height);
  if (!rgba) return mrb_nil_value();
  int64_t count = (int64_t)width * height;
  if (width <= 0 || height <= 0 || count > MRB_INT_MAX / (int64_t)sizeof(mrb_value)) {
    lmf_free_image(rgba);
    return mrb_nil_value();
  }
  // Allocation raises only when memory runs out; the decoded pixels would
  // then be lost, not corrupted.
  mrb_value pixels = mrb_ary_new_capa(mrb, (mrb_int)count);
  mrb_value *slots = RARRAY_PTR(pixels);
  for (int64_t i = 0; i < count; i++) {
    const uint8_t *p = rgba + i * 4;
    uint32_t word = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    slots[i] = mrb_int_value(mrb, (mrb_int)word);
  }
  ARY_SET_LEN(mrb_ary_ptr(pixels), (mrb_int)count);
  lmf_free_image(rgba);
  mrb_value result[3] = {pixels, mrb_int_value(mrb, width), mrb_int_value(mrb, height)};
  return mrb_ary_new_from_values(mrb, 3, result);
}

const ffi_method file_methods[] = {
    {"mtime",        ffi_file_mtime,        MRB_ARGS_REQ(1)},
    {"change_stamp", ffi_file_change_stamp, MRB_ARGS_REQ(1)},
    {"path_exists",  ffi_file_path_exists,  MRB_ARGS_REQ(1)},
    {"read",         ffi_file_read,         MRB_ARGS_REQ(1)},
    {"write",        ffi_file_write,        MRB_ARGS_REQ(2)},
    {"append",       ffi_file_append,       MRB_ARGS_REQ(2)},
    {"write_root",   ffi_file_write_root,   MRB_ARGS_REQ(2)},
    {"append_root",  ffi_file_append_root,  MRB_ARGS_REQ(2)},
    {"get_base_dir", ffi_file_get_base_dir, MRB_ARGS_NONE()},
    {"get_game_dir", ffi_file_get_game_dir, MRB_ARGS_NONE()},
    {"load_image",   ffi_file_load_image,   MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_file_binding = ffi_class("File", file_methods, &host_state::file_class);
