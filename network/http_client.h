// The asynchronous HTTP client, the simulation thread's side: requests are
// started here and handed to the worker thread (network/http_worker.cpp),
// whose events the tick pumps back into each request's record and callbacks.
// Simulation thread, except http_client_shutdown (main thread, at shutdown).
#pragma once
#include <cstdint>

enum http_method : int32_t {
  HTTP_METHOD_GET = 0,
  HTTP_METHOD_POST = 1,
  HTTP_METHOD_PUT = 2,
  HTTP_METHOD_HEAD = 3,
};

struct http_client_request;
// Header and data callbacks answer false to cancel the request.
typedef bool (*http_request_callback)(http_client_request *request);

// One request, from its start to the pump's handling of its closing event.
// Only the simulation thread touches it; the worker knows it by address.
struct http_client_request {
  void *context;  // the caller's own state (the script side)
  http_request_callback on_header;
  http_request_callback on_data;
  void (*on_done)(http_client_request *request);
  uint32_t complete;
  int32_t response_code;  // -1 when the request failed or was cancelled
  uint32_t request_written;
  uint32_t request_total;
  uint32_t response_read;
  uint32_t response_total;
  const char *value;  // the event being delivered: header value or data
  uint32_t value_length;
  const char *key;    // header name; NULL for data
  uint32_t key_length;
  int32_t method;
  uint32_t cancel_sent;
};

// A zeroed record with its callbacks; NULL when memory runs out.
http_client_request *http_client_request_new(void *context, http_request_callback on_header,
                                             http_request_callback on_data,
                                             void (*on_done)(http_client_request *request));
void http_client_request_free(http_client_request *request);

// Starts a request. `headers` and `form` are NULL-terminated lists (either
// may be NULL); `form` is read for POST, `put_path` (a path of the virtual
// file system) for PUT. True when it started; false when it could not (a bad URL or
// scheme, a header with a line break, a PUT file that cannot be opened), and
// then the record holds complete 1 and response code -1 and is the caller's.
bool http_request(int32_t method, const char *url, const char *const *headers, const char *const *form,
                  const char *put_path, http_client_request *request);

// The form body "name=value&..." with both sides percent-encoded; an odd
// last name ends with "=". SDL_malloc'd; NULL when memory runs out.
char *http_form_body(const char *const *form, uint32_t *length_out);

// Delivers pending events to their requests, at most a tick's share (the
// rest waits); frees a request after its closing event and on_done. Events
// of a cancelled request are dropped but its closing. Once per tick.
void http_client_pump(void);

// Stops and joins the worker, then drops the queues (pending requests are
// abandoned). Main thread, after the simulation thread has ended.
void http_client_shutdown(void);
