// FFI::Misc#run_command: a program run with an argument list, no shell.
// Simulation thread.
#include <SDL.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>
#include <string.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "system/command_runner.h"

namespace {

// Raises TypeError or ArgumentError for anything but a String without NUL.
void check_text(mrb_state *mrb, mrb_value value) {
  if (!mrb_string_p(value)) mrb_raise(mrb, E_TYPE_ERROR, "run_command takes Strings");
  mrb_string_value_cstr(mrb, &value);
}

// A copy the runner can hold without the interpreter (SDL_malloc).
char *copy_text(mrb_value value) {
  size_t length = (size_t)RSTRING_LEN(value);
  char *text = (char *)SDL_malloc(length + 1);
  if (text) {
    memcpy(text, RSTRING_PTR(value), length);
    text[length] = '\0';
  }
  return text;
}

char *copy_entry(mrb_value name, mrb_value value) {
  size_t name_length = (size_t)RSTRING_LEN(name), value_length = (size_t)RSTRING_LEN(value);
  char *text = (char *)SDL_malloc(name_length + value_length + 2);
  if (text) {
    memcpy(text, RSTRING_PTR(name), name_length);
    text[name_length] = '=';
    memcpy(text + name_length + 1, RSTRING_PTR(value), value_length);
    text[name_length + value_length + 1] = '\0';
  }
  return text;
}

void free_list(char **list, mrb_int count) {
  if (!list) return;
  for (mrb_int i = 0; i < count; i++) SDL_free(list[i]);
  SDL_free(list);
}

// run_command(argv, env): argv an Array of Strings (the program first), env
// nil or a Hash of String names to String values added to the environment.
// Answers [exit_status, output, errors]; exit_status is nil when the program
// could not be started, errors then saying why. nil when memory runs out.
mrb_value ffi_misc_run_command(mrb_state *mrb, mrb_value self) {
  mrb_value argv_value, env_value;
  mrb_get_args(mrb, "Ao", &argv_value, &env_value);
  mrb_int argc = RARRAY_LEN(argv_value);
  if (argc == 0) mrb_raise(mrb, E_ARGUMENT_ERROR, "run_command needs a program");
  for (mrb_int i = 0; i < argc; i++) check_text(mrb, mrb_ary_ref(mrb, argv_value, i));
  mrb_value keys = mrb_nil_value();
  mrb_int envc = 0;
  if (!mrb_nil_p(env_value)) {
    if (!mrb_hash_p(env_value)) mrb_raise(mrb, E_TYPE_ERROR, "run_command takes nil or a Hash of names and values");
    keys = mrb_hash_keys(mrb, env_value);
    envc = RARRAY_LEN(keys);
    for (mrb_int i = 0; i < envc; i++) {
      mrb_value name = mrb_ary_ref(mrb, keys, i);
      check_text(mrb, name);
      if (RSTRING_LEN(name) == 0 || memchr(RSTRING_PTR(name), '=', (size_t)RSTRING_LEN(name))) {
        mrb_raise(mrb, E_ARGUMENT_ERROR, "run_command: an environment name is empty or holds '='");
      }
      check_text(mrb, mrb_hash_get(mrb, env_value, name));
    }
  }

  // Nothing below raises until the runner is done and the copies are freed.
  char **argv = (char **)SDL_calloc((size_t)argc + 1, sizeof(char *));
  char **env = (char **)SDL_calloc((size_t)envc + 1, sizeof(char *));
  bool copied = argv && env;
  for (mrb_int i = 0; copied && i < argc; i++) copied = (argv[i] = copy_text(mrb_ary_ref(mrb, argv_value, i)));
  for (mrb_int i = 0; copied && i < envc; i++) {
    mrb_value name = mrb_ary_ref(mrb, keys, i);
    copied = (env[i] = copy_entry(name, mrb_hash_get(mrb, env_value, name)));
  }
  command_result result;
  bool ran = copied;
  if (ran) command_run(argv, env, &result);
  free_list(argv, argc);
  free_list(env, envc);
  if (!ran) return mrb_nil_value();

  const char *start_error = result.started ? nullptr : strerror(result.start_error);
  mrb_value status = result.started ? mrb_fixnum_value(result.exit_status) : mrb_nil_value();
  mrb_value output = mrb_str_new(mrb, result.output ? result.output : "", result.output ? result.output_size : 0);
  mrb_value errors = start_error ? mrb_str_new_cstr(mrb, start_error)
                                 : mrb_str_new(mrb, result.errors ? result.errors : "",
                                               result.errors ? result.errors_size : 0);
  command_result_free(&result);
  mrb_value answer[3] = {status, output, errors};
  return mrb_ary_new_from_values(mrb, 3, answer);
}

const ffi_method command_methods[] = {
    {"run_command", ffi_misc_run_command, MRB_ARGS_REQ(2)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_command_binding =
    ffi_class("Misc", command_methods, &host_state::misc_class);
