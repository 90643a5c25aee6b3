// What a native extension sees of the host: the lookup it is handed, its
// entry point, a function pointer type for every name the lookup hands out
// (the host's own functions among them), and the foreign-object record it
// may give the host to free.
// Shared by the host and by extensions (installed as
// include/lumenforge/extension_api.h); plain C.
#pragma once
#include <mruby.h>
#include <mruby/data.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers the address of one of the host's functions by name, or NULL for a
// name it does not hand out. The names: mrb_raise, mrb_module_get,
// mrb_class_get_under, mrb_get_args, lmf_free_foreign_object,
// mrb_define_module_under, mrb_str_new_cstr, mrb_define_class_under,
// mrb_define_module_function, mrb_data_object_alloc, mrb_module_get_under,
// mrb_define_method, mrb_define_class_method, mrb_exc_get,
// lmf_upload_pixel_array, lmf_load_image, lmf_free_image. The mrb_ ones
// have mruby.h's signatures, but for mrb_exc_get (a macro there); the
// types below name each one.
typedef void *(*extension_lookup_fn)(const char *name);

// Exported by the extension; called once per load with the lookup, the
// interpreter and module FFI. Its answer is ignored.
typedef void (*extension_register_fn)(extension_lookup_fn lookup, struct mrb_state *mrb, struct RClass *ffi_module);

#if defined(__GNUC__)
#define LMF_EXPORT __attribute__((visibility("default")))
#else
#define LMF_EXPORT
#endif

// The entry point an extension defines; exported even from a library built
// with hidden visibility.
LMF_EXPORT void lmf_register_c_extensions(extension_lookup_fn lookup, struct mrb_state *mrb,
                                          struct RClass *ffi_module);

// What the lookup answers for each name, as function pointer types: cast the
// lookup's answer to the type of the name, as in
//   lmf_get_args_fn get_args = (lmf_get_args_fn)lookup("mrb_get_args");
// "mrb_get_args": mruby.h also defines mrb_int as a function-like macro, so
// "typedef mrb_int (*fn)(...)" is taken as a call of that macro and fails to
// compile; its answer type is named through lmf_get_args_count.
typedef mrb_int lmf_get_args_count;
typedef lmf_get_args_count (*lmf_get_args_fn)(mrb_state *mrb, mrb_args_format format, ...);
typedef void (*lmf_raise_fn)(mrb_state *mrb, struct RClass *c, const char *msg);
typedef struct RClass *(*lmf_module_get_fn)(mrb_state *mrb, const char *name);
typedef struct RClass *(*lmf_class_get_under_fn)(mrb_state *mrb, struct RClass *outer, const char *name);
typedef struct RClass *(*lmf_module_get_under_fn)(mrb_state *mrb, struct RClass *outer, const char *name);
typedef struct RClass *(*lmf_define_module_under_fn)(mrb_state *mrb, struct RClass *outer, const char *name);
typedef struct RClass *(*lmf_define_class_under_fn)(mrb_state *mrb, struct RClass *outer, const char *name,
                                                    struct RClass *super);
typedef mrb_value (*lmf_str_new_cstr_fn)(mrb_state *mrb, const char *text);
// "mrb_define_module_function", "mrb_define_method" and
// "mrb_define_class_method" share one shape.
typedef void (*lmf_define_method_fn)(mrb_state *mrb, struct RClass *cla, const char *name, mrb_func_t func,
                                     mrb_aspec aspec);
typedef struct RData *(*lmf_data_object_alloc_fn)(mrb_state *mrb, struct RClass *klass, void *datap,
                                                  const mrb_data_type *type);
// "lmf_free_foreign_object": frees a foreign_object (below) with free; its
// shape fits an mrb_data_type's release function.
typedef void (*lmf_free_foreign_object_fn)(struct mrb_state *mrb, void *record);
// "lmf_upload_pixel_array": queues width x height RGBA pixels as a texture
// named `name` into the frame being built; nothing outside a tick.
typedef void (*lmf_upload_pixel_array_fn)(const char *name, int width, int height, const uint32_t *pixels);
// "lmf_load_image": decodes an image of the game's files into RGBA rows
// from the top, or NULL; release it with "lmf_free_image".
typedef uint8_t *(*lmf_load_image_fn)(const char *path, int *width_out, int *height_out);
typedef void (*lmf_free_image_fn)(void *pixels);
// "mrb_exc_get": the exception class of that name.
typedef struct RClass *(*lmf_exc_get_fn)(struct mrb_state *mrb, const char *name);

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
