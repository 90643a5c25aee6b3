// The HTTP client's worker thread: it alone owns the curl multi handle and
// every easy handle. The simulation thread reaches it only through commands
// on its queue (start, cancel) and a wake-up; it answers with events on the
// event queue. Worker thread, except where a function says otherwise.
#pragma once
#include <cstdint>

#include "base/message_queue.h"
#include "network/http_events.h"

struct PHYSFS_File;

// Everything a request needs, made by the simulation thread and handed over
// whole with HTTP_COMMAND_START; from then on the worker's alone.
struct http_transfer {
  uint64_t request;   // the request's identity in every event
  int32_t method;
  char *url;
  char **headers;     // NULL-terminated, complete header lines
  char *body;         // POST body (may be NULL)
  uint32_t body_length;
  PHYSFS_File *put_file;
  uint64_t upload_left;
  void *worker;       // the worker's own state for it (NULL until started)
};

// Frees a transfer the worker never took (simulation thread).
void http_transfer_free(http_transfer *transfer);

// Starts the worker thread with its multi handle (simulation thread, first
// request). True on success.
bool http_worker_start(message_queue *events, const char *user_agent);

// The next event for the pump, NULL when none waits (simulation thread).
message_buffer *http_worker_next_event(void);

// Wakes the worker when it paused reading and the pump has made room in the
// event queue (simulation thread, after each pump).
void http_worker_wake_if_room(void);

// A request that receives nothing for this long fails.
constexpr int HTTP_IDLE_TIMEOUT_SECONDS = 30;
// Applies to requests started afterwards (tests shorten it; any thread).
void http_worker_set_idle_timeout(int seconds);

// Queues a command and wakes the worker (simulation thread). True when sent.
bool http_worker_send(http_command_kind kind, uint64_t target);

// Stops and joins the worker; unfinished transfers are dropped without
// events (main thread, at shutdown). Safe when it never started.
void http_worker_stop(void);
