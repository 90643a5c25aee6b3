// The development HTTP server: HTTP/1.0, one request and one answer per
// connection, non-blocking sockets advanced by one poll per tick. No thread
// of its own: simulation thread, and the main thread for the stop at
// shutdown after the simulation thread has ended.
#pragma once
#include <netinet/in.h>

#include <cstdint>

#include "devserver/http_request_parser.h"

enum http_connection_state : uint32_t {
  HTTP_CONN_READ_HEADER = 0,
  HTTP_CONN_READ_BODY = 1,
  HTTP_CONN_HANDED_OVER = 2,
  HTTP_CONN_SENDING = 3,
  HTTP_CONN_CLOSING = 4,
  HTTP_CONN_DONE = 5,
};

struct http_connection {
  int socket;
  uint32_t state;
  char *buffer;       // the request as received; later the whole answer
  uint32_t capacity;  // reading: allocated size; sending: answer length
  uint32_t used;      // reading: bytes received; sending: bytes sent
  uint64_t deadline;       // SDL_GetTicks64 value after which a stalled connection closes
  uint64_t request_deadline;  // the whole request, head and body, must have arrived by then
  uint32_t header_lines;
  uint32_t expected_total;  // head plus Content-Length
  uint32_t head_request;    // 1 for HEAD
  sockaddr_in peer_address;
  http_server_request *request;  // while handed over
  http_connection *next;
};

// Limits that keep the server answering whatever its clients do. Tests
// shorten the times.
struct http_server_limits {
  uint32_t max_request_bytes = HTTP_REQUEST_LIMIT;
  uint32_t idle_ms = 60000;     // no byte moved for this long: closed
  uint32_t request_ms = 10000;  // head and body must be complete within this
  uint32_t max_connections = 64;
};

void http_server_set_limits(const http_server_limits &limits);

// Opens the listening socket on 127.0.0.1, or on every interface when
// `listen_wide` is set. True on success; on failure a log line says why and
// the server stays off.
bool http_server_start(uint16_t port, bool listen_wide);

// One step of every connection. Returns the requests completed in this
// poll, oldest connection first, or NULL. Does nothing before the start.
http_server_request *http_server_poll(void);

// Answers a request the server handed over and still holds, then frees its
// record. False, with nothing sent or freed, for any other pointer: a
// request answered already, or not a request at all.
bool http_server_respond_and_free(http_server_request *request, int status, const char *const *headers,
                                  uint32_t header_count, const char *body, uint32_t body_length);

// True when `request` is one the server handed over and still holds.
bool http_server_holds(const http_server_request *request);

// The peer of a held request as dotted IPv4 text; false when not held.
bool http_server_peer_text(const http_server_request *request, char *out, size_t out_size);

// The port the server listens on (0 when off).
uint16_t http_server_port(void);

// Answers what is still pending with 503, closes everything. Shutdown only.
void http_server_stop(void);
