// FFI::Misc#http_get, #http_head, #http_post and #http_put, and the script
// side of every request: its progress Hash and the callback object that hears
// of headers, data and the end. Both stay registered with the collector until
// the request closes, whoever holds them. Simulation thread.
#include <SDL.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/error.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include "base/ffi_class.h"
#include "base/host_calls.h"
#include "base/host_state.h"
#include "base/symbol_cache.h"
#include "network/http_client.h"

namespace {

// request->context: what the callbacks need of the script.
struct script_request {
  mrb_state *mrb;
  mrb_value progress_hash;
  mrb_value callback_object;
};

mrb_value sym(mrb_state *mrb, const char *name) { return mrb_symbol_value(host_intern(mrb, name)); }

mrb_value text_or_nil(mrb_state *mrb, const char *text, uint32_t length) {
  return text ? mrb_str_new(mrb, text, length) : mrb_nil_value();
}

// The eight keys, always in this order.
void write_progress(mrb_state *mrb, mrb_value hash, const http_client_request *request) {
  mrb_hash_set(mrb, hash, sym(mrb, "complete"), mrb_bool_value(request->complete != 0));
  mrb_hash_set(mrb, hash, sym(mrb, "http_response_code"), mrb_int_value(mrb, request->response_code));
  mrb_hash_set(mrb, hash, sym(mrb, "request_written"), mrb_int_value(mrb, request->request_written));
  mrb_hash_set(mrb, hash, sym(mrb, "request_total"), mrb_int_value(mrb, request->request_total));
  mrb_hash_set(mrb, hash, sym(mrb, "response_read"), mrb_int_value(mrb, request->response_read));
  mrb_hash_set(mrb, hash, sym(mrb, "response_total"), mrb_int_value(mrb, request->response_total));
  mrb_hash_set(mrb, hash, sym(mrb, "key"), text_or_nil(mrb, request->key, request->key_length));
  mrb_hash_set(mrb, hash, sym(mrb, "value"), text_or_nil(mrb, request->value, request->value_length));
}

struct callback_call {
  http_client_request *request;
  const char *method;
};

mrb_value update_and_call(mrb_state *mrb, void *data) {
  callback_call *call = (callback_call *)data;
  script_request *script = (script_request *)call->request->context;
  write_progress(mrb, script->progress_hash, call->request);
  return mrb_funcall_argv(mrb, script->callback_object, mrb_intern_cstr(mrb, call->method), 0, NULL);
}

// Updates the Hash and calls the script; true for a truthy answer or an
// exception (logged), false for nil or false. A frozen Hash raises like any
// other script error.
bool call_script(http_client_request *request, const char *method) {
  script_request *script = (script_request *)request->context;
  mrb_state *mrb = script->mrb;
  int arena = mrb_gc_arena_save(mrb);
  callback_call call = {request, method};
  mrb_bool raised = FALSE;
  mrb_value answer = mrb_protect_error(mrb, update_and_call, &call, &raised);
  if (raised) {
    mrb->exc = mrb_obj_ptr(answer);
    host_log_pending_exception(mrb);
  }
  mrb_gc_arena_restore(mrb, arena);
  return raised || mrb_test(answer);
}

bool on_header(http_client_request *request) { return call_script(request, "http_response_header"); }
bool on_data(http_client_request *request) { return call_script(request, "http_response_data"); }

void release_script_side(script_request *script) {
  mrb_gc_unregister(script->mrb, script->progress_hash);
  mrb_gc_unregister(script->mrb, script->callback_object);
  SDL_free(script);
}

void on_done(http_client_request *request) {
  script_request *script = (script_request *)request->context;
  call_script(request, "http_done");
  release_script_side(script);
  request->context = NULL;
}

// Raises TypeError or ArgumentError for an element that is not a String or
// holds a NUL byte, before anything is allocated.
void check_texts(mrb_state *mrb, const mrb_value *values, mrb_int count) {
  for (mrb_int i = 0; i < count; i++) {
    mrb_value value = values[i];
    mrb_string_value_cstr(mrb, &value);
  }
}

void free_texts(char **texts) {
  for (char **text = texts; text && *text; text++) SDL_free(*text);
  SDL_free(texts);
}

// A NULL-terminated copy; NULL for no list or when memory runs out (`ok`
// tells the two apart).
char **copy_texts(const mrb_value *values, mrb_int count, bool *ok) {
  if (!values) return NULL;
  char **texts = (char **)SDL_calloc((size_t)count + 1, sizeof(char *));
  if (!texts) {
    *ok = false;
    return NULL;
  }
  for (mrb_int i = 0; i < count; i++) {
    size_t length = (size_t)RSTRING_LEN(values[i]);
    texts[i] = (char *)SDL_malloc(length + 1);
    if (!texts[i]) {
      free_texts(texts);
      *ok = false;
      return NULL;
    }
    SDL_memcpy(texts[i], RSTRING_PTR(values[i]), length);
    texts[i][length] = '\0';
  }
  return texts;
}

mrb_value start_request(mrb_state *mrb, int32_t method) {
  mrb_value callbacks = mrb_nil_value();
  const char *url = NULL;
  const mrb_value *header_values = NULL;
  mrb_int header_count = 0;
  const mrb_value *form_values = NULL;
  mrb_int form_count = 0;
  const char *put_path = NULL;
  if (method == HTTP_METHOD_POST) {
    mrb_get_args(mrb, "oza!a!", &callbacks, &url, &header_values, &header_count, &form_values, &form_count);
  } else if (method == HTTP_METHOD_PUT) {
    mrb_get_args(mrb, "oza!z", &callbacks, &url, &header_values, &header_count, &put_path);
  } else {
    mrb_get_args(mrb, "oza!", &callbacks, &url, &header_values, &header_count);
  }
  check_texts(mrb, header_values, header_count);
  check_texts(mrb, form_values, form_count);

  // The Hash first: from here on nothing raises but for memory.
  mrb_value progress = mrb_hash_new(mrb);
  http_client_request fresh = {};
  write_progress(mrb, progress, &fresh);

  bool ok = true;
  char **headers = copy_texts(header_values, header_count, &ok);
  char **form = copy_texts(form_values, form_count, &ok);
  script_request *script = ok ? (script_request *)SDL_calloc(1, sizeof(script_request)) : NULL;
  http_client_request *request = script ? http_client_request_new(script, on_header, on_data, on_done) : NULL;
  if (!request) {
    SDL_free(script);
    free_texts(headers);
    free_texts(form);
    return mrb_nil_value();
  }
  script->mrb = mrb;
  script->progress_hash = progress;
  script->callback_object = callbacks;
  mrb_gc_register(mrb, progress);
  mrb_gc_register(mrb, callbacks);
  bool started = http_request(method, url, headers, form, put_path, request);
  free_texts(headers);
  free_texts(form);
  if (!started) {
    release_script_side(script);
    http_client_request_free(request);
    return mrb_nil_value();
  }
  return progress;
}

mrb_value ffi_misc_http_get(mrb_state *mrb, mrb_value self) { return start_request(mrb, HTTP_METHOD_GET); }
mrb_value ffi_misc_http_head(mrb_state *mrb, mrb_value self) { return start_request(mrb, HTTP_METHOD_HEAD); }
mrb_value ffi_misc_http_post(mrb_state *mrb, mrb_value self) { return start_request(mrb, HTTP_METHOD_POST); }
mrb_value ffi_misc_http_put(mrb_state *mrb, mrb_value self) { return start_request(mrb, HTTP_METHOD_PUT); }

const ffi_method http_methods[] = {
    {"http_get",  ffi_misc_http_get,  MRB_ARGS_REQ(3)},
    {"http_head", ffi_misc_http_head, MRB_ARGS_REQ(3)},
    {"http_post", ffi_misc_http_post, MRB_ARGS_REQ(4)},
    {"http_put",  ffi_misc_http_put,  MRB_ARGS_REQ(4)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_http_binding = ffi_class("Misc", http_methods, &host_state::misc_class);
