// What a native extension sees of the host: the lookup it is handed, its
// entry point and the foreign-object record it may give the host to free.
// Shared by the host and by extensions; plain C.
#pragma once
#include <stdint.h>

struct mrb_state;
struct RClass;

#ifdef __cplusplus
extern "C" {
#endif

// Answers the address of one of the host's interpreter functions by name,
// or NULL for a name it does not hand out.
typedef void *(*extension_lookup_fn)(const char *name);

// Exported by the extension; called once per load with the lookup, the
// interpreter and module FFI. Its answer is ignored.
typedef void (*extension_register_fn)(extension_lookup_fn lookup, struct mrb_state *mrb, struct RClass *ffi_module);

// Made by an extension with malloc and released by lmf_free_foreign_object:
// with kind 1 and `owned` set, `pointer` is the extension's own malloc'd
// block and goes with the record.
struct foreign_object {
  uint32_t kind;
  void *pointer;
  uint32_t owned;
};

#define FOREIGN_OBJECT_KIND_OWNED_BLOCK 1u

#ifdef __cplusplus
}
#endif
