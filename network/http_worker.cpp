// The HTTP client's worker thread over libcurl's multi interface. It owns
// every curl handle, turns what curl reports into events (status, content
// length and headers of the final response only, data in blocks of at most
// 8192 bytes, upload progress, closing) and posts them on the event queue.
// While that queue holds more than the pump takes in a few ticks, responses
// are paused (curl stops reading their sockets, so the server waits too) and
// resumed once the pump has made room.
// Worker thread; start, send and stop are called from the threads they name.
#include "network/http_worker.h"

#include <SDL.h>
#include <curl/curl.h>
#include <physfs.h>

#include <cstring>

#include "base/log.h"

namespace {

constexpr uint32_t BLOCK_SIZE = 8192;

// Back-pressure marks of the event queue: reading pauses at the high mark
// and resumes at half of it, in bytes and in events alike.
constexpr int QUEUE_HIGH_BYTES = 1 << 20;
constexpr int QUEUE_HIGH_EVENTS = 1024;

struct worker_transfer {
  http_transfer *transfer;
  CURL *easy;
  curl_slist *header_list;
  // Header lines of the newest response ("\n" after each); an earlier
  // response (1xx, a followed redirect) is dropped when the next one starts.
  char *header_block;
  size_t header_length;
  size_t header_capacity;
  bool headers_posted;
  bool paused;  // by back-pressure, until the queue has room
  worker_transfer *next;
};

struct worker_state {
  SDL_Thread *thread;
  CURLM *multi;
  message_queue *commands;
  message_queue *events;
  char *user_agent;
  SDL_atomic_t stop;
  worker_transfer *active;
  SDL_atomic_t queued_bytes;  // of the events on the queue
  SDL_atomic_t paused;        // transfers paused by back-pressure
};

worker_state worker;
SDL_atomic_t idle_timeout_seconds = {HTTP_IDLE_TIMEOUT_SECONDS};

bool queue_is_full(void) {
  return SDL_AtomicGet(&worker.queued_bytes) >= QUEUE_HIGH_BYTES ||
         queue_count(worker.events) >= QUEUE_HIGH_EVENTS;
}

bool queue_has_room(void) {
  return SDL_AtomicGet(&worker.queued_bytes) <= QUEUE_HIGH_BYTES / 2 &&
         queue_count(worker.events) <= QUEUE_HIGH_EVENTS / 2;
}

void mark_paused(worker_transfer *wt, bool paused) {
  if (wt->paused == paused) return;
  wt->paused = paused;
  SDL_AtomicAdd(&worker.paused, paused ? 1 : -1);
}

// Lets paused transfers read again once the pump has made room. Resuming
// may deliver held data at once, which can pause the transfer again.
void resume_paused(void) {
  if (SDL_AtomicGet(&worker.paused) == 0 || !queue_has_room()) return;
  for (worker_transfer *wt = worker.active; wt; wt = wt->next) {
    if (!wt->paused) continue;
    mark_paused(wt, false);
    curl_easy_pause(wt->easy, CURLPAUSE_CONT);
  }
}

// Posts one event; false when no buffer could be had or written.
template <typename Write>
bool post(Write write) {
  message_buffer *buffer = buffer_acquire();
  if (!buffer) return false;
  if (!write(buffer) || buffer->failed) {
    buffer_release(buffer);
    return false;
  }
  SDL_AtomicAdd(&worker.queued_bytes, (int)buffer->size);
  queue_push(worker.events, buffer);
  return true;
}

bool post_number(uint64_t request, http_event_kind kind, uint32_t number) {
  return post([&](message_buffer *b) { return http_event_write_number(b, request, kind, number); });
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The Content-Length of the final response, when it has one.
bool content_length_of(const char *line, size_t length, uint32_t *out) {
  static const char name[] = "Content-Length:";
  const size_t name_length = sizeof(name) - 1;
  if (length <= name_length || SDL_strncasecmp(line, name, name_length) != 0) return false;
  size_t at = name_length;
  while (at < length && is_blank(line[at])) at++;
  uint64_t value = 0;
  bool digits = false;
  for (; at < length && line[at] >= '0' && line[at] <= '9'; at++) {
    digits = true;
    value = value * 10 + (uint64_t)(line[at] - '0');
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  if (!digits) return false;
  *out = (uint32_t)value;
  return true;
}

// Status, content length (when present) and every header line, in order.
bool flush_headers(worker_transfer *wt) {
  uint64_t request = wt->transfer->request;
  wt->headers_posted = true;
  long code = 0;
  curl_easy_getinfo(wt->easy, CURLINFO_RESPONSE_CODE, &code);
  if (!post_number(request, HTTP_EVENT_STATUS, (uint32_t)code)) return false;
  const char *block = wt->header_block ? wt->header_block : "";
  for (size_t start = 0; start < wt->header_length;) {
    const char *end = (const char *)memchr(block + start, '\n', wt->header_length - start);
    size_t line_end = end ? (size_t)(end - block) : wt->header_length;
    uint32_t length = 0;
    if (content_length_of(block + start, line_end - start, &length)) {
      if (!post_number(request, HTTP_EVENT_CONTENT_LENGTH, length)) return false;
      break;
    }
    start = line_end + 1;
  }
  for (size_t start = 0; start < wt->header_length;) {
    const char *end = (const char *)memchr(block + start, '\n', wt->header_length - start);
    size_t first = start, last = end ? (size_t)(end - block) : wt->header_length;
    start = last + 1;
    while (first < last && is_blank(block[first])) first++;
    while (last > first && is_blank(block[last - 1])) last--;
    const char *line = block + first;
    size_t length = last - first;
    const char *colon = (const char *)memchr(line, ':', length);
    size_t name_length = colon ? (size_t)(colon - line) : length;
    if (name_length == 0) continue;
    const char *value = NULL;
    size_t value_length = 0;
    if (colon) {
      value = colon + 1;
      value_length = length - name_length - 1;
      while (value_length > 0 && (*value == ' ' || *value == '\t')) {
        value++;
        value_length--;
      }
    }
    bool posted = post([&](message_buffer *b) {
      return http_event_write_header(b, request, line, (uint32_t)name_length, value, (uint32_t)value_length);
    });
    if (!posted) return false;
  }
  return true;
}

size_t on_header_line(char *line, size_t size, size_t count, void *data) {
  worker_transfer *wt = (worker_transfer *)data;
  size_t length = size * count;
  if (wt->headers_posted) return length;  // trailers after the body
  if (length >= 5 && SDL_memcmp(line, "HTTP/", 5) == 0) {
    wt->header_length = 0;
    return length;
  }
  if (wt->header_length + length + 1 > wt->header_capacity) {
    size_t capacity = (wt->header_length + length + 1) * 2;
    char *grown = (char *)SDL_realloc(wt->header_block, capacity);
    if (!grown) return 0;
    wt->header_block = grown;
    wt->header_capacity = capacity;
  }
  SDL_memcpy(wt->header_block + wt->header_length, line, length);
  wt->header_length += length;
  wt->header_block[wt->header_length++] = '\n';
  return length;
}

size_t on_body(char *data, size_t size, size_t count, void *user) {
  worker_transfer *wt = (worker_transfer *)user;
  size_t length = size * count;
  if (queue_is_full()) {
    // curl keeps these bytes and hands them over again on resuming.
    mark_paused(wt, true);
    return CURL_WRITEFUNC_PAUSE;
  }
  if (!wt->headers_posted && !flush_headers(wt)) return 0;
  for (size_t done = 0; done < length;) {
    uint32_t n = (uint32_t)SDL_min((size_t)BLOCK_SIZE, length - done);
    const char *block = data + done;
    bool posted = post([&](message_buffer *b) { return http_event_write_data(b, wt->transfer->request, block, n); });
    if (!posted) return 0;  // ends the transfer as failed
    done += n;
  }
  return length;
}

size_t on_upload(char *out, size_t size, size_t count, void *user) {
  worker_transfer *wt = (worker_transfer *)user;
  http_transfer *t = wt->transfer;
  if (queue_is_full()) {
    mark_paused(wt, true);
    return CURL_READFUNC_PAUSE;
  }
  uint64_t n = SDL_min(SDL_min(t->upload_left, (uint64_t)BLOCK_SIZE), (uint64_t)(size * count));
  if (n == 0 || !t->put_file) {
    if (t->put_file) PHYSFS_close(t->put_file);
    t->put_file = NULL;
    return 0;
  }
  if (PHYSFS_readBytes(t->put_file, out, n) != (PHYSFS_sint64)n) return CURL_READFUNC_ABORT;
  t->upload_left -= n;
  if (!post_number(t->request, HTTP_EVENT_BYTES_WRITTEN, (uint32_t)n)) return CURL_READFUNC_ABORT;
  return (size_t)n;
}

// Drops a transfer and all it holds; with `tell`, posts its closing event
// last, after which the worker never names the request again.
void close_transfer(worker_transfer *wt, bool tell) {
  for (worker_transfer **link = &worker.active; *link; link = &(*link)->next) {
    if (*link == wt) {
      *link = wt->next;
      break;
    }
  }
  uint64_t request = wt->transfer->request;
  mark_paused(wt, false);
  if (wt->easy) {
    curl_multi_remove_handle(worker.multi, wt->easy);
    curl_easy_cleanup(wt->easy);
  }
  curl_slist_free_all(wt->header_list);
  SDL_free(wt->header_block);
  http_transfer_free(wt->transfer);
  SDL_free(wt);
  // A closing event that cannot be posted leaves the request unfinished.
  if (tell) post([&](message_buffer *b) { return http_event_write_closed(b, request); });
}

bool configure(worker_transfer *wt) {
  http_transfer *t = wt->transfer;
  CURL *easy = wt->easy;
  for (char **line = t->headers; line && *line; line++) {
    curl_slist *list = curl_slist_append(wt->header_list, *line);
    if (!list) return false;
    wt->header_list = list;
  }
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, t->url) == CURLE_OK &&
            // Only http and https, also where a redirect leads.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L) == CURLE_OK &&
            // A server that goes silent fails the request (a paused transfer
            // is not measured).
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (long)SDL_AtomicGet(&idle_timeout_seconds)) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_USERAGENT, worker.user_agent) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, wt->header_list) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, wt) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, wt) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_PRIVATE, wt) == CURLE_OK;
  if (!ok) return false;
  switch (t->method) {
    case 0:  // GET
      return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    case 1:  // POST; without a body curl would read one from standard input
      return curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, (long)t->body_length) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body ? t->body : "") == CURLE_OK;
    case 2:  // PUT
      return curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_READFUNCTION, on_upload) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_READDATA, wt) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, (curl_off_t)t->upload_left) == CURLE_OK;
    case 3:  // HEAD
      return curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
    default:
      return false;
  }
}

void start_transfer(http_transfer *transfer) {
  worker_transfer *wt = (worker_transfer *)SDL_calloc(1, sizeof(worker_transfer));
  if (!wt) {
    uint64_t request = transfer->request;
    http_transfer_free(transfer);
    post_number(request, HTTP_EVENT_STATUS, HTTP_STATUS_FAILED);
    post([&](message_buffer *b) { return http_event_write_closed(b, request); });
    return;
  }
  wt->transfer = transfer;
  wt->next = worker.active;
  worker.active = wt;
  wt->easy = curl_easy_init();
  if (!wt->easy || !configure(wt) || curl_multi_add_handle(worker.multi, wt->easy) != CURLM_OK) {
    post_number(transfer->request, HTTP_EVENT_STATUS, HTTP_STATUS_FAILED);
    close_transfer(wt, true);
  }
}

void cancel_transfer(uint64_t request) {
  for (worker_transfer *wt = worker.active; wt; wt = wt->next) {
    if (wt->transfer->request == request) {
      close_transfer(wt, true);
      return;
    }
  }
  // Already finished: its closing event is on its way.
}

void finish_transfer(worker_transfer *wt, CURLcode result) {
  bool ok = result == CURLE_OK;
  if (ok && !wt->headers_posted) ok = flush_headers(wt);
  if (!ok) post_number(wt->transfer->request, HTTP_EVENT_STATUS, HTTP_STATUS_FAILED);
  close_transfer(wt, true);
}

void run_commands(bool stopping) {
  while (message_buffer *buffer = queue_pop(worker.commands)) {
    http_command command;
    if (http_command_read(buffer, &command)) {
      http_transfer *transfer = (http_transfer *)(uintptr_t)command.target;
      if (command.kind == HTTP_COMMAND_START && transfer) {
        if (stopping) {
          http_transfer_free(transfer);
        } else {
          start_transfer(transfer);
        }
      } else if (command.kind == HTTP_COMMAND_CANCEL && !stopping) {
        cancel_transfer(command.target);
      }
    }
    buffer_release(buffer);
  }
}

int worker_main(void *) {
  while (!SDL_AtomicGet(&worker.stop)) {
    run_commands(false);
    resume_paused();
    int running = 0;
    curl_multi_perform(worker.multi, &running);
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(worker.multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      worker_transfer *wt = NULL;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, (char **)&wt);
      if (wt) finish_transfer(wt, message->data.result);
    }
    // Sleeps until a socket is ready, a command wakes it, or a second passes.
    curl_multi_poll(worker.multi, NULL, 0, 1000, NULL);
  }
  run_commands(true);
  while (worker.active) close_transfer(worker.active, false);
  return 0;
}

}  // namespace

void http_transfer_free(http_transfer *transfer) {
  if (!transfer) return;
  SDL_free(transfer->url);
  for (char **line = transfer->headers; line && *line; line++) SDL_free(*line);
  SDL_free(transfer->headers);
  SDL_free(transfer->body);
  if (transfer->put_file) PHYSFS_close(transfer->put_file);
  SDL_free(transfer);
}

bool http_worker_start(message_queue *events, const char *user_agent) {
  if (worker.thread) return true;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  worker.events = events;
  worker.multi = curl_multi_init();
  worker.commands = queue_create();
  worker.user_agent = SDL_strdup(user_agent ? user_agent : "");
  SDL_AtomicSet(&worker.stop, 0);
  if (worker.multi && worker.commands && worker.user_agent) {
    worker.thread = SDL_CreateThread(worker_main, "http", NULL);
  }
  if (worker.thread) return true;
  host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_HTTP, "the client could not start: %s", SDL_GetError());
  if (worker.multi) curl_multi_cleanup(worker.multi);
  queue_destroy(worker.commands);
  SDL_free(worker.user_agent);
  worker = worker_state{};
  return false;
}

message_buffer *http_worker_next_event(void) {
  if (!worker.events) return NULL;
  message_buffer *buffer = queue_pop(worker.events);
  if (buffer) SDL_AtomicAdd(&worker.queued_bytes, -(int)buffer->size);
  return buffer;
}

void http_worker_wake_if_room(void) {
  if (worker.thread && SDL_AtomicGet(&worker.paused) > 0 && queue_has_room()) curl_multi_wakeup(worker.multi);
}

void http_worker_set_idle_timeout(int seconds) { SDL_AtomicSet(&idle_timeout_seconds, seconds); }

bool http_worker_send(http_command_kind kind, uint64_t target) {
  if (!worker.thread) return false;
  message_buffer *buffer = buffer_acquire();
  if (!buffer) return false;
  if (!http_command_write(buffer, kind, target)) {
    buffer_release(buffer);
    return false;
  }
  queue_push(worker.commands, buffer);
  curl_multi_wakeup(worker.multi);
  return true;
}

void http_worker_stop(void) {
  if (!worker.thread) return;
  SDL_AtomicSet(&worker.stop, 1);
  curl_multi_wakeup(worker.multi);
  SDL_WaitThread(worker.thread, NULL);
  // Commands sent after the worker's last look at its queue.
  run_commands(true);
  curl_multi_cleanup(worker.multi);
  queue_destroy(worker.commands);
  SDL_free(worker.user_agent);
  worker = worker_state{};
}
