// FFI::Misc methods of the development server and the tick's hand-over of
// requests to the runtime. Simulation thread.
#include "devserver/http_server_bindings.h"

#include <SDL.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include "devserver/http_server.h"
#include "base/cptr.h"
#include "base/ffi_class.h"
#include "base/host_calls.h"
#include "base/host_state.h"

static mrb_value ffi_misc_httpserver_init(mrb_state *mrb, mrb_value self) {
  mrb_int port = 0;
  mrb_bool listen_wide = FALSE;
  mrb_get_args(mrb, "i|b", &port, &listen_wide);
  // Only the low 16 bits of the port are kept, so 65616 becomes 80. The result of the start is
  // dropped: a failure is logged there, and the method still returns nil.
  http_server_start((uint16_t)(port & 0xFFFF), listen_wide);
  return mrb_nil_value();
}

// The headers as C strings, copied so that each ends with a NUL. Every
// element is checked before anything is allocated: the check can raise.
static char **header_strings(mrb_state *mrb, mrb_value headers, mrb_int count) {
  // Every element is checked before anything is allocated, so a raise here leaks no memory.
  for (mrb_int i = 0; i < count; i++) {
    if (!mrb_string_p(mrb_ary_entry(headers, i))) mrb_raise(mrb, E_TYPE_ERROR, "expected String");
  }
  // An empty Array or nil headers gives NULL with a count of 0.
  if (count == 0) return NULL;
  char **strings = (char **)SDL_calloc((size_t)count, sizeof(char *));
  if (!strings) return NULL;
  for (mrb_int i = 0; i < count; i++) {
    mrb_value header = mrb_ary_entry(headers, i);
    size_t length = (size_t)RSTRING_LEN(header);
    strings[i] = (char *)SDL_malloc(length + 1);
    // A copy that failed stays NULL and is dropped by the caller.
    if (strings[i]) {
      SDL_memcpy(strings[i], RSTRING_PTR(header), length);
      strings[i][length] = '\0';
    }
  }
  return strings;
}

static void free_header_strings(char **strings, mrb_int count) {
  if (!strings) return;
  // Frees the first `count` entries only; the caller passes the compacted count.
  for (mrb_int i = 0; i < count; i++) SDL_free(strings[i]);
  SDL_free(strings);
}

static mrb_value ffi_misc_http_respond(mrb_state *mrb, mrb_value self) {
  mrb_value request_value;
  mrb_int status = 0;
  const char *body = NULL;
  mrb_int body_length = 0;
  mrb_value headers = mrb_nil_value();
  // The body may be nil, which gives NULL and length 0, and the headers may be nil.
  mrb_get_args(mrb, "ois!A!", &request_value, &status, &body, &body_length, &headers);
  http_server_request *request = (http_server_request *)cptr_get(mrb, request_value);
  // Only a request the server handed over and still holds is answered.
  if (!request || !http_server_holds(request)) return mrb_nil_value();
  mrb_int count = mrb_array_p(headers) ? RARRAY_LEN(headers) : 0;
  char **strings = header_strings(mrb, headers, count);
  // Out of memory: nothing is answered, and the request stays held for a later call.
  if (count > 0 && !strings) return mrb_nil_value();
  // A header that could not be copied is left out.
  mrb_int kept = 0;
  // Moves the copied headers to the front: [a, NULL, c] becomes [a, c] with kept 2. The stale c in
  // slot 2 is not freed twice, since only kept entries are freed.
  for (mrb_int i = 0; i < count; i++) {
    if (strings[i]) strings[kept++] = strings[i];
  }
  http_server_respond_and_free(request, (int)status, strings, (uint32_t)kept, body, (uint32_t)body_length);
  // Freed afterwards because the formatter has already copied the headers into the connection's
  // buffer.
  free_header_strings(strings, kept);
  cptr_clear(mrb, request_value);
  return mrb_nil_value();
}

static mrb_value ffi_misc_http_request_peer(mrb_state *mrb, mrb_value self) {
  mrb_value request_value;
  mrb_get_args(mrb, "o", &request_value);
  // Well above the 16 bytes dotted IPv4 text needs.
  char text[64];
  // Nil also when the server has already answered the request without the script, because its
  // connection pointer is then NULL.
  if (!http_server_peer_text((http_server_request *)cptr_get(mrb, request_value), text, sizeof(text))) {
    return mrb_nil_value();
  }
  return mrb_str_new_cstr(mrb, text);
}

static mrb_value ffi_misc_get_local_ip_address(mrb_state *mrb, mrb_value self) { return mrb_nil_value(); }

static const ffi_method http_server_methods[] = {
    {"httpserver_init",      ffi_misc_httpserver_init,      MRB_ARGS_ARG(1, 1)},
    {"http_respond",         ffi_misc_http_respond,         MRB_ARGS_REQ(4)},
    {"http_request_peer",    ffi_misc_http_request_peer,    MRB_ARGS_REQ(1)},
    {"get_local_ip_address", ffi_misc_get_local_ip_address, MRB_ARGS_NONE()},
};

extern const ffi_class_binding ffi_misc_http_server_binding =
    ffi_class("Misc", http_server_methods, &host_state::misc_class);

// One header line as the Hash holds it: the name before the first colon,
// the value from the second character after it.
static void add_header(mrb_state *mrb, mrb_value hash, const char *line) {
  // "Host: example" gives "Host" => "example". A line without a colon becomes a name with an empty
  // value. A repeated name keeps its last value.
  const char *colon = SDL_strchr(line, ':');
  if (!colon) {
    mrb_hash_set(mrb, hash, mrb_str_new_cstr(mrb, line), mrb_str_new_lit(mrb, ""));
    return;
  }
  mrb_value name = mrb_str_new(mrb, line, colon - line);
  // Checking colon[1] keeps colon + 2 from reading past the terminating NUL of "Name:".
  mrb_value value = colon[1] == '\0' ? mrb_str_new_lit(mrb, "") : mrb_str_new_cstr(mrb, colon + 2);
  mrb_hash_set(mrb, hash, name, value);
}

void hand_over_http_requests(mrb_state *mrb, mrb_value runtime) {
  http_server_request *request = http_server_poll();
  while (request) {
    // Next is read before the call, because the runtime may answer the request inside
    // new_http_request, and answering frees the record.
    http_server_request *next = request->next;
    // Saving and restoring the arena for each request keeps the temporary objects of many requests
    // in one tick from piling up.
    int arena = mrb_gc_arena_save(mrb);
    mrb_value headers = mrb_hash_new(mrb);
    for (uint32_t i = 0; i < request->header_count; i++) add_header(mrb, headers, request->headers[i]);
    mrb_value args[5] = {
        mrb_str_new_cstr(mrb, request->method ? request->method : ""),
        mrb_str_new_cstr(mrb, request->path ? request->path : ""),
        headers,
        mrb_str_new(mrb, request->body, request->body_length),
        cptr_new(mrb, request),
    };
    host_call_argv(mrb, runtime, "new_http_request", NULL, 5, args);
    mrb_gc_arena_restore(mrb, arena);
    request = next;
  }
}
