// Loading a game's native extensions: shared libraries under
// "native/linux-amd64/" of the mounted file system, loaded in place from a
// real folder or from an anonymous in-memory file when they lie in the game's
// archive. Simulation thread (inside FFI::Misc#velk_dlopen).
#pragma once
#include "extensions/extension_api.h"

// One loaded library; never released (libraries are never unloaded).
struct extension_library {
  void *handle;
  int memory_fd;  // the anonymous file a library from the archive was loaded from; -1 in place
};

// The platform folder and file suffix of this build.
extern const char *const EXTENSION_PLATFORM;
extern const char *const EXTENSION_SUFFIX;

// `path` without its suffix, as the file system names it. NULL on any failure.
extension_library *load_extension(const char *path);

// Loads "<dir>/<relative_path>" in place. NULL on failure.
extension_library *load_library(const char *dir, const char *relative_path);

// The entry point of a loaded library; NULL when it has none.
extension_register_fn extension_entry_point(extension_library *library);

// The host functions an extension may ask for (17 names); NULL for others.
extern "C" void *extension_api_lookup(const char *name);

// Frees a foreign_object (and its block when it owns one) with free; its
// shape fits the interpreter's data-type release function.
extern "C" void lmf_free_foreign_object(struct mrb_state *mrb, void *record);
