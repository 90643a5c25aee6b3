// FFI::File's reading services over the virtual file system's search path.
// Bound on the main thread at start-up; called on the simulation thread.
#include "services/file_bindings.h"

#include <SDL.h>
#include <mruby/string.h>

#include "host/file_utils.h"

// Seconds as the file system gives them; -1 when the path cannot be examined.
static mrb_value file_mtime(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  return mrb_int_value(mrb, file_modified_time(path));
}

static mrb_value file_path_exists(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  return mrb_bool_value(file_exists(path) != 0);
}

// The whole file, byte for byte; nil when it is missing or cannot be read whole.
static mrb_value file_read(mrb_state *mrb, mrb_value self) {
  const char *path = NULL;
  mrb_get_args(mrb, "z", &path);
  uint64_t length = 0;
  char *bytes = read_file(path, &length);
  if (!bytes) return mrb_nil_value();
  mrb_value text = mrb_str_new(mrb, bytes, (size_t)length);
  SDL_free(bytes);
  return text;
}

void bind_file_services(mrb_state *mrb, RClass *file_class) {
  int arena = mrb_gc_arena_save(mrb);
  mrb_define_method(mrb, file_class, "mtime",       file_mtime,       MRB_ARGS_REQ(1));
  mrb_define_method(mrb, file_class, "path_exists", file_path_exists, MRB_ARGS_REQ(1));
  mrb_define_method(mrb, file_class, "read",        file_read,        MRB_ARGS_REQ(1));
  mrb_gc_arena_restore(mrb, arena);
}
