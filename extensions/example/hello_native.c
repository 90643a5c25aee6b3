/* A native extension: FFI::HelloNative.repeat(text, count) answers the text
 * repeated count times and raises ArgumentError for a count below 0 or an
 * answer longer than 255 bytes. Built from this folder (README.txt):
 *
 *   mkdir -p native/linux-amd64 && cc -shared -fPIC -I ../include hello_native.c -o native/linux-amd64/hello_native.so
 *
 * The library reaches the runtime only through the lookup handed to
 * lmf_register_c_extensions: each function it calls is asked for by name
 * and cast to the type extension_api.h gives that name. Use those types:
 * mrb_int is also a function-like macro in mruby.h, so a type of your own
 * written "typedef mrb_int (*fn)(...)" does not compile. */
#include <string.h>

#include <lumenforge/extension_api.h>

static lmf_get_args_fn get_args;
static lmf_str_new_cstr_fn str_new_cstr;
static lmf_exc_get_fn exc_get;
static lmf_raise_fn raise_error;

static mrb_value repeat(mrb_state *mrb, mrb_value self) {
  const char *text = "";
  mrb_int count = 0, i;
  char answer[256] = "";
  get_args(mrb, "zi", &text, &count);
  if (count < 0) raise_error(mrb, exc_get(mrb, "ArgumentError"), "count below 0");
  /* Checked before anything is written: a raise leaves this function at once
   * (mruby raises with longjmp), so nothing here may need freeing. */
  if (count > 0 && strlen(text) > (sizeof(answer) - 1) / (size_t)count) {
    raise_error(mrb, exc_get(mrb, "ArgumentError"), "answer longer than 255 bytes");
  }
  for (i = 0; i < count; i++) strcat(answer, text);
  return str_new_cstr(mrb, answer);
}

/* Called once each time the game loads the library, with module FFI. */
void lmf_register_c_extensions(extension_lookup_fn lookup, mrb_state *mrb, struct RClass *ffi_module) {
  lmf_define_module_under_fn define_module_under = (lmf_define_module_under_fn)lookup("mrb_define_module_under");
  lmf_define_method_fn define_module_function = (lmf_define_method_fn)lookup("mrb_define_module_function");
  struct RClass *module;
  get_args = (lmf_get_args_fn)lookup("mrb_get_args");
  str_new_cstr = (lmf_str_new_cstr_fn)lookup("mrb_str_new_cstr");
  exc_get = (lmf_exc_get_fn)lookup("mrb_exc_get");
  raise_error = (lmf_raise_fn)lookup("mrb_raise");
  module = define_module_under(mrb, ffi_module, "HelloNative");
  define_module_function(mrb, module, "repeat", repeat, MRB_ARGS_REQ(2));
}
