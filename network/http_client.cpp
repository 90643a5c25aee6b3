// The HTTP client's simulation-thread side: checks and prepares a request,
// hands it to the worker, and pumps the worker's events into the request
// records and their callbacks once per tick. Simulation thread, except
// http_client_shutdown (main thread).
#include "network/http_client.h"

#include <SDL.h>
#include <curl/curl.h>
#include <physfs.h>

#include "base/file_utils.h"
#include "base/metadata.h"
#include "network/http_events.h"
#include "network/http_worker.h"

namespace {

// Made by the first request, gone at shutdown.
message_queue *http_event_queue;

// What one pump delivers at most; the rest waits for the next tick, and the
// worker stops reading while the queue is full.
constexpr int PUMP_EVENTS_PER_TICK = 512;
constexpr uint64_t PUMP_BYTES_PER_TICK = 512 * 1024;

const char *const CONTENT_TYPE_FORM = "application/x-www-form-urlencoded";
const char *const CONTENT_TYPE_BYTES = "application/octet-stream";

bool session_start(void) {
  if (http_event_queue) return true;
  http_event_queue = queue_create();
  if (!http_event_queue) return false;
  game_metadata *metadata = get_game_metadata();
  char *user_agent = lumen_str_printf("Lumenforge-%s-%s/%s (%s)", metadata ? metadata->devid : "",
                                      metadata ? metadata->gameid : "", metadata ? metadata->version : "",
                                      SDL_GetPlatform());
  bool started = user_agent && http_worker_start(http_event_queue, user_agent);
  SDL_free(user_agent);
  if (!started) {
    queue_destroy(http_event_queue);
    http_event_queue = NULL;
  }
  return started;
}

// http or https, with a host; anything else is refused before it starts.
bool url_is_http(const char *url) {
  CURLU *parts = curl_url();
  if (!parts) return false;
  bool ok = false;
  char *scheme = NULL;
  char *host = NULL;
  if (curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    ok = (SDL_strcasecmp(scheme, "http") == 0 || SDL_strcasecmp(scheme, "https") == 0) && host[0];
  }
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parts);
  return ok;
}

bool names_content_type(const char *line) { return SDL_strncasecmp(line, "Content-Type:", 13) == 0; }

// A line break inside a header line would smuggle in headers of its own.
bool header_line_is_safe(const char *line) { return !SDL_strchr(line, '\r') && !SDL_strchr(line, '\n'); }

// The lines the request carries: empty "Expect:" and "Accept:" keep curl's
// own out, then the script's lines, then the default Content-Type.
char **request_header_lines(const char *const *headers, const char *default_content_type) {
  size_t count = 0;
  bool typed = false;
  for (const char *const *line = headers; line && *line; line++) {
    if (!header_line_is_safe(*line)) return NULL;
    typed = typed || names_content_type(*line);
    count++;
  }
  char **lines = (char **)SDL_calloc(count + 4, sizeof(char *));
  if (!lines) return NULL;
  size_t at = 0;
  bool ok = (lines[at++] = SDL_strdup("Expect:")) && (lines[at++] = SDL_strdup("Accept:"));
  for (size_t i = 0; ok && i < count; i++) ok = (lines[at++] = SDL_strdup(headers[i])) != NULL;
  if (ok && !typed) ok = (lines[at++] = lumen_str_printf("Content-Type: %s", default_content_type)) != NULL;
  if (!ok) {
    for (size_t i = 0; i < at; i++) SDL_free(lines[i]);
    SDL_free(lines);
    return NULL;
  }
  return lines;
}

// Prepares everything the worker needs; NULL when the request cannot start.
http_transfer *prepare_transfer(int32_t method, const char *url, const char *const *headers,
                                const char *const *form, const char *put_path, http_client_request *request) {
  if (method < HTTP_METHOD_GET || method > HTTP_METHOD_HEAD) return NULL;
  http_transfer *transfer = (http_transfer *)SDL_calloc(1, sizeof(http_transfer));
  if (!transfer) return NULL;
  transfer->request = (uint64_t)(uintptr_t)request;
  transfer->method = method;
  transfer->url = SDL_strdup(url);
  transfer->headers =
      request_header_lines(headers, method == HTTP_METHOD_POST ? CONTENT_TYPE_FORM : CONTENT_TYPE_BYTES);
  bool ok = transfer->url && transfer->headers;
  if (ok && method == HTTP_METHOD_POST && form) {
    transfer->body = http_form_body(form, &transfer->body_length);
    ok = transfer->body != NULL;
  }
  if (ok && method == HTTP_METHOD_PUT) {
    transfer->put_file = put_path ? PHYSFS_openRead(put_path) : NULL;
    PHYSFS_sint64 length = transfer->put_file ? PHYSFS_fileLength(transfer->put_file) : -1;
    ok = length >= 0 && (uint64_t)length <= UINT32_MAX;
    transfer->upload_left = ok ? (uint64_t)length : 0;
  }
  if (!ok) {
    http_transfer_free(transfer);
    return NULL;
  }
  request->request_total = method == HTTP_METHOD_PUT ? (uint32_t)transfer->upload_left : transfer->body_length;
  return transfer;
}

void cancel(http_client_request *request) {
  request->response_code = -1;
  if (request->cancel_sent) return;
  request->cancel_sent = 1;
  http_worker_send(HTTP_COMMAND_CANCEL, (uint64_t)(uintptr_t)request);
}

void run_callback(http_client_request *request, http_request_callback callback) {
  if (callback && !callback(request)) cancel(request);
  // The event's bytes go back to the pool with its buffer.
  request->key = request->value = NULL;
  request->key_length = request->value_length = 0;
}

// False when the event was dropped unseen: a cancelled request hears
// nothing more but its end.
bool deliver(const http_event &event) {
  http_client_request *request = (http_client_request *)(uintptr_t)event.request;
  if (request->cancel_sent && event.kind != HTTP_EVENT_CLOSED) return false;
  switch (event.kind) {
    case HTTP_EVENT_BYTES_WRITTEN:
      request->request_written += event.number;
      break;
    case HTTP_EVENT_STATUS:
      request->response_code = (int32_t)event.number;
      break;
    case HTTP_EVENT_CONTENT_LENGTH:
      request->response_total = event.number;
      break;
    case HTTP_EVENT_HEADER:
      request->key = event.key;
      request->key_length = event.key_length;
      request->value = event.value;
      request->value_length = event.value_length;
      run_callback(request, request->on_header);
      break;
    case HTTP_EVENT_DATA:
      request->key = NULL;
      request->key_length = 0;
      request->value = event.value;
      request->value_length = event.value_length;
      request->response_read += event.value_length;
      run_callback(request, request->on_data);
      break;
    case HTTP_EVENT_CLOSED:
      request->complete = 1;
      if (request->on_done) request->on_done(request);
      http_client_request_free(request);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

http_client_request *http_client_request_new(void *context, http_request_callback on_header,
                                             http_request_callback on_data,
                                             void (*on_done)(http_client_request *request)) {
  http_client_request *request = (http_client_request *)SDL_calloc(1, sizeof(http_client_request));
  if (!request) return NULL;
  request->context = context;
  request->on_header = on_header;
  request->on_data = on_data;
  request->on_done = on_done;
  return request;
}

void http_client_request_free(http_client_request *request) { SDL_free(request); }

char *http_form_body(const char *const *form, uint32_t *length_out) {
  *length_out = 0;
  uint64_t room = 1;
  for (const char *const *text = form; text && *text; text++) room += 3 * ((uint64_t)SDL_strlen(*text) + 1);
  if (room > UINT32_MAX) return NULL;
  char *body = (char *)SDL_malloc((size_t)room);
  if (!body) return NULL;
  static const char *const HEX = "0123456789ABCDEF";
  size_t at = 0;
  for (size_t i = 0; form && form[i]; i++) {
    if (i % 2 == 0 && i > 0) body[at++] = '&';
    for (const unsigned char *c = (const unsigned char *)form[i]; *c; c++) {
      bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                   *c == '-' || *c == '.' || *c == '_' || *c == '~';
      if (plain) {
        body[at++] = (char)*c;
      } else {
        body[at++] = '%';
        body[at++] = HEX[*c >> 4];
        body[at++] = HEX[*c & 15];
      }
    }
    if (i % 2 == 0) body[at++] = '=';
  }
  body[at] = '\0';
  *length_out = (uint32_t)at;
  return body;
}

bool http_request(int32_t method, const char *url, const char *const *headers, const char *const *form,
                  const char *put_path, http_client_request *request) {
  if (!url || !request) return false;
  request->complete = 0;
  request->response_code = 0;
  request->request_written = request->request_total = 0;
  request->response_read = request->response_total = 0;
  request->key = request->value = NULL;
  request->key_length = request->value_length = 0;
  request->cancel_sent = 0;
  request->method = method;
  // A URL that cannot work is refused before the client starts its thread.
  bool startable = url_is_http(url) && session_start();
  http_transfer *transfer = startable ? prepare_transfer(method, url, headers, form, put_path, request) : NULL;
  if (transfer && !http_worker_send(HTTP_COMMAND_START, (uint64_t)(uintptr_t)transfer)) {
    http_transfer_free(transfer);
    transfer = NULL;
  }
  if (!transfer) {
    request->complete = 1;
    request->response_code = -1;
    return false;
  }
  return true;
}

void http_client_pump(void) {
  if (!http_event_queue) return;
  uint64_t bytes = 0;
  for (int events = 0; events < PUMP_EVENTS_PER_TICK && bytes < PUMP_BYTES_PER_TICK; events++) {
    message_buffer *buffer = http_worker_next_event();
    if (!buffer) break;
    http_event event;
    // Dropped events cost no time worth counting.
    if (http_event_read(buffer, &event) && event.request && deliver(event)) bytes += buffer->size;
    buffer_release(buffer);
  }
  http_worker_wake_if_room();
}

void http_client_shutdown(void) {
  http_worker_stop();
  // Queued events go back to the pool; their requests hear nothing more.
  queue_destroy(http_event_queue);
  http_event_queue = NULL;
}
