// The native-extension loader and the table of host functions an extension
// may look up. A library inside the game's archive is written to an anonymous
// in-memory file (memfd) and loaded from /proc/self/fd, so no copy ever lands
// on disk and two loads can never overwrite each other's file.
// Simulation thread (inside FFI::Misc#velk_dlopen).
#include "extensions/native_extensions.h"

#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <mruby.h>
#include <mruby/data.h>
#include <mruby/string.h>
#include <physfs.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <type_traits>

#include "base/file_utils.h"
#include "draw/pixel_uploads.h"
#include "render/images.h"

// Extensions are told these types (extension_api.h); the compiler holds
// the host's functions to them.
static_assert(std::is_same<decltype(&lmf_free_foreign_object), lmf_free_foreign_object_fn>::value, "");
static_assert(std::is_same<decltype(&lmf_upload_pixel_array), lmf_upload_pixel_array_fn>::value, "");
static_assert(std::is_same<decltype(&lmf_load_image), lmf_load_image_fn>::value, "");
static_assert(std::is_same<decltype(&lmf_free_image), lmf_free_image_fn>::value, "");
static_assert(std::is_same<decltype(&lmf_register_c_extensions), extension_register_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_get_args), lmf_get_args_fn>::value, "");
// clang counts mrb_raise's noreturn in its type; the pointer converts.
static_assert(std::is_convertible<decltype(&mrb_raise), lmf_raise_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_module_get), lmf_module_get_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_class_get_under), lmf_class_get_under_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_module_get_under), lmf_module_get_under_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_define_module_under), lmf_define_module_under_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_define_class_under), lmf_define_class_under_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_str_new_cstr), lmf_str_new_cstr_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_define_module_function), lmf_define_method_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_define_method), lmf_define_method_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_define_class_method), lmf_define_method_fn>::value, "");
static_assert(std::is_same<decltype(&mrb_data_object_alloc), lmf_data_object_alloc_fn>::value, "");

const char *const EXTENSION_PLATFORM = "linux-amd64";
const char *const EXTENSION_SUFFIX = "so";

namespace {

// mrb_exc_get is a macro; the table needs a function to point at.
RClass *api_exc_get(mrb_state *mrb, const char *name) { return mrb_exc_get_id(mrb, mrb_intern_cstr(mrb, name)); }
static_assert(std::is_same<decltype(&api_exc_get), lmf_exc_get_fn>::value, "");

struct api_entry {
  const char *name;
  void *address;
};

// In the order the names are compared.
const api_entry api_table[] = {
    {"mrb_raise",                  (void *)mrb_raise},
    {"mrb_module_get",             (void *)mrb_module_get},
    {"mrb_class_get_under",        (void *)mrb_class_get_under},
    {"mrb_get_args",               (void *)mrb_get_args},
    {"lmf_free_foreign_object",    (void *)lmf_free_foreign_object},
    {"mrb_define_module_under",    (void *)mrb_define_module_under},
    {"mrb_str_new_cstr",           (void *)mrb_str_new_cstr},
    {"mrb_define_class_under",     (void *)mrb_define_class_under},
    {"mrb_define_module_function", (void *)mrb_define_module_function},
    {"mrb_data_object_alloc",      (void *)mrb_data_object_alloc},
    {"mrb_module_get_under",       (void *)mrb_module_get_under},
    {"mrb_define_method",          (void *)mrb_define_method},
    {"mrb_define_class_method",    (void *)mrb_define_class_method},
    {"mrb_exc_get",                (void *)api_exc_get},
    {"lmf_upload_pixel_array",     (void *)lmf_upload_pixel_array},
    {"lmf_load_image",             (void *)lmf_load_image},
    {"lmf_free_image",             (void *)lmf_free_image},
};

bool is_native_directory(const char *path) {
  struct stat info;
  return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool write_all(int fd, const char *bytes, uint64_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= (uint64_t)written;
  }
  return true;
}

extension_library *new_record(void *handle, int memory_fd) {
  extension_library *library = (extension_library *)SDL_calloc(1, sizeof(extension_library));
  if (!library) return NULL;
  library->handle = handle;
  library->memory_fd = memory_fd;
  return library;
}

// The library's bytes from the file system, loaded from an anonymous file.
// The file stays open for the life of the process: the loader knows the
// library by its /proc/self/fd name, which must never come to mean another.
extension_library *load_from_memory(const char *file) {
  uint64_t length = 0;
  char *bytes = lumen_read_file(file, &length);
  if (!bytes) return NULL;
  int fd = memfd_create("lumenforge-extension", MFD_CLOEXEC);
  bool written = fd >= 0 && write_all(fd, bytes, length);
  SDL_free(bytes);
  if (!written) {
    if (fd >= 0) close(fd);
    return NULL;
  }
  char fd_path[64];
  SDL_snprintf(fd_path, sizeof(fd_path), "/proc/self/fd/%d", fd);
  void *handle = dlopen(fd_path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    close(fd);
    return NULL;
  }
  // Without a record the file stays open all the same: it names the library.
  return new_record(handle, fd);
}

}  // namespace

extension_library *load_library(const char *dir, const char *relative_path) {
  if (!dir || !relative_path) return NULL;
  size_t dir_length = SDL_strlen(dir);
  const char *separator = dir_length == 0 || dir[dir_length - 1] == '/' ? "" : "/";
  char *joined = lumen_str_printf("%s%s%s", dir, separator, relative_path);
  if (!joined) return NULL;
  // Absolute, so the loader never searches its own library path for it.
  char *absolute = realpath(joined, NULL);
  SDL_free(joined);
  if (!absolute) return NULL;
  void *handle = dlopen(absolute, RTLD_NOW | RTLD_LOCAL);
  free(absolute);
  if (!handle) return NULL;
  return new_record(handle, -1);
}

extension_library *load_extension(const char *path) {
  char *file = lumen_str_printf("%s.%s", path, EXTENSION_SUFFIX);
  if (!file) return NULL;
  extension_library *library = NULL;
  // The file system has already refused names that leave their mount (".."
  // and the like) here, so the native path is built only for a real file.
  PHYSFS_Stat info;
  const char *mount = PHYSFS_getRealDir(file);
  bool regular = PHYSFS_stat(file, &info) && info.filetype == PHYSFS_FILETYPE_REGULAR;
  if (mount && regular) {
    library = is_native_directory(mount) ? load_library(mount, file) : load_from_memory(file);
  }
  SDL_free(file);
  return library;
}

extension_register_fn extension_entry_point(extension_library *library) {
  if (!library || !library->handle) return NULL;
  return (extension_register_fn)dlsym(library->handle, "lmf_register_c_extensions");
}

extern "C" void *extension_api_lookup(const char *name) {
  if (!name) return NULL;
  for (const api_entry &entry : api_table) {
    if (SDL_strcmp(entry.name, name) == 0) return entry.address;
  }
  return NULL;
}

extern "C" void lmf_free_foreign_object(struct mrb_state *mrb, void *record) {
  foreign_object *object = (foreign_object *)record;
  if (!object) return;
  if (object->kind == FOREIGN_OBJECT_KIND_OWNED_BLOCK && object->owned) free(object->pointer);
  free(object);
}
