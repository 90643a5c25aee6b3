// The development HTTP server's sockets and connections. Polled once per
// tick on the simulation thread; stopped on the main thread at shutdown,
// after the simulation thread has ended, so the state needs no lock.
#include "devserver/http_server.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devserver/http_request_checks.h"
#include "devserver/http_response.h"
#include "base/log.h"

namespace {

struct http_server_state {
  int listen_socket = -1;
  uint8_t server_running = 0;
  http_connection *connections = NULL;  // newest first
  uint32_t connection_count = 0;
  http_server_request *held = NULL;     // handed over, not answered yet
  http_server_identity identity = {};
  char machine_name[256] = {};
  char own_address_text[16][INET_ADDRSTRLEN] = {};
  const char *own_addresses[16] = {};
};

http_server_state server;
http_server_limits limits;

const uint32_t RECEIVE_STEP = 1024;
const char PLAIN_TEXT[] = "Content-Type: text/plain; charset=utf-8";
const char SHUTTING_DOWN[] = "This server is shutting down, sorry.\n";
const char BUSY[] = "This server has too many open requests, sorry.\n";
const char FOREIGN_HOST[] = "This request names another server in its Host header, refused.\n";
const char FOREIGN_ORIGIN[] = "This request comes from a page of another site, refused.\n";

bool passed(uint64_t now, uint64_t deadline) { return (int64_t)(now - deadline) > 0; }

bool transient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

void send_step(http_connection *connection, uint64_t now) {
  ssize_t sent = send(connection->socket, connection->buffer + connection->used,
                      connection->capacity - connection->used, MSG_NOSIGNAL);
  if (sent > 0) {
    connection->used += (uint32_t)sent;
    connection->deadline = now + limits.idle_ms;
    // Closed at once: a client that waits for the end of the answer hears
    // it in this tick, not the next.
    if (connection->used >= connection->capacity) {
      close(connection->socket);
      connection->state = HTTP_CONN_DONE;
    }
  } else if (sent < 0 && (!transient(errno) || passed(now, connection->deadline))) {
    connection->state = HTTP_CONN_CLOSING;
  }
}

// Builds the answer in the connection's buffer and sends what the socket
// takes at once: a client waiting for it hears back within the same tick.
void answer_connection(http_connection *connection, int status, const char *const *headers, uint32_t header_count,
                       const char *body, uint32_t body_length) {
  uint32_t allocated = connection->capacity;
  uint32_t length = 0;
  if (!http_format_response(&connection->buffer, &allocated, &length, status, headers, header_count, body,
                            body_length, connection->head_request != 0)) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  uint64_t now = SDL_GetTicks64();
  connection->capacity = length;
  connection->used = 0;
  connection->deadline = now + limits.idle_ms;
  connection->state = HTTP_CONN_SENDING;
  send_step(connection, now);
}

void answer_text(http_connection *connection, int status, const char *text) {
  const char *headers[] = {PLAIN_TEXT};
  answer_connection(connection, status, headers, 1, text, (uint32_t)SDL_strlen(text));
}

void hold(http_server_request *request) {
  request->held_next = server.held;
  server.held = request;
}

bool release(http_server_request *request) {
  for (http_server_request **link = &server.held; *link; link = &(*link)->held_next) {
    if (*link == request) {
      *link = request->held_next;
      return true;
    }
  }
  return false;
}

// The server answers for the framework; the record stays held until the
// framework answers it too, and then is only freed.
void answer_held_connection(http_connection *connection, int status, const char *text) {
  if (connection->request) connection->request->connection = NULL;
  connection->request = NULL;
  answer_text(connection, status, text);
}

void log_socket_error(const char *what) {
  host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_HTTP_SERVER, "%s: %s", what, strerror(errno));
}

void free_connection(http_connection *connection);

// True when a client waits to be accepted: room is made only for one.
bool client_waiting(void) {
  pollfd listener = {server.listen_socket, POLLIN, 0};
  return poll(&listener, 1, 0) > 0 && (listener.revents & POLLIN) != 0;
}

// The connection that has gone longest without moving a byte, sending its
// request or taking its answer (its idle deadline comes first); the oldest
// of equals. NULL when none is receiving or sending.
http_connection **least_progress(void) {
  http_connection **found = NULL;
  for (http_connection **link = &server.connections; *link; link = &(*link)->next) {
    http_connection *c = *link;
    if (c->state != HTTP_CONN_READ_HEADER && c->state != HTTP_CONN_READ_BODY && c->state != HTTP_CONN_SENDING) {
      continue;
    }
    if (!found || (int64_t)(c->deadline - (*found)->deadline) <= 0) found = link;
  }
  return found;
}

// Makes room for a new connection when the cap is reached: the connection
// that has made the least progress for longest is dropped, so clients that
// trickle their requests or never read their answers cannot fill every
// slot; when every connection waits for the framework, the request that has
// waited longest is answered 503. Only for a client that waits to be
// accepted. False when no slot is free yet.
bool make_room(void) {
  if (server.connection_count < limits.max_connections) return true;
  if (!client_waiting()) return false;
  if (http_connection **stalled = least_progress()) {
    http_connection *dropped = *stalled;
    *stalled = dropped->next;
    close(dropped->socket);
    free_connection(dropped);
    return true;
  }
  http_connection *oldest = NULL;
  for (http_connection *c = server.connections; c; c = c->next) {
    if (c->state == HTTP_CONN_HANDED_OVER) oldest = c;
  }
  if (!oldest) return false;
  answer_held_connection(oldest, 503, BUSY);
  return false;  // counted until it has been sent and closed
}

void accept_one(uint64_t now) {
  if (!make_room()) return;
  sockaddr_in peer = {};
  socklen_t peer_length = sizeof(peer);
  int socket = accept4(server.listen_socket, (sockaddr *)&peer, &peer_length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (socket < 0) {
    int error = errno;
    if (transient(error)) return;
    if (error == ECONNABORTED || error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM ||
        error == EPROTO || error == EPERM) {
      return;  // this client is lost; the listener is fine
    }
    log_socket_error("accepting failed, the development server stops listening");
    close(server.listen_socket);
    server.listen_socket = -1;
    return;
  }
  http_connection *connection = (http_connection *)SDL_calloc(1, sizeof(http_connection));
  if (!connection) {
    close(socket);
    return;
  }
  connection->socket = socket;
  connection->state = HTTP_CONN_READ_HEADER;
  connection->deadline = now + limits.idle_ms;
  connection->request_deadline = now + limits.request_ms;
  connection->peer_address = peer;
  connection->next = server.connections;
  server.connections = connection;
  server.connection_count++;
}

// Room for the next receive: steps of 1,024 bytes while the head is read,
// the whole request at once for the body, never more than the limit plus
// the terminating NUL.
bool grow_buffer(http_connection *connection) {
  uint32_t wanted = connection->capacity;
  if (connection->state == HTTP_CONN_READ_BODY) {
    wanted = connection->expected_total + 1;
  } else if (connection->capacity - connection->used < RECEIVE_STEP) {
    wanted = connection->capacity + RECEIVE_STEP;
    if (wanted > limits.max_request_bytes + 1) wanted = limits.max_request_bytes + 1;
  }
  if (wanted <= connection->capacity) return true;
  char *grown = (char *)SDL_realloc(connection->buffer, wanted);
  if (!grown) return false;
  connection->buffer = grown;
  connection->capacity = wanted;
  return true;
}

void complete_request(http_connection *connection, const http_head &head, http_server_request **completed) {
  http_server_request *request = http_cut_request(connection->buffer, head);
  if (!request) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  connection->head_request = SDL_strcasecmp(request->method, "HEAD") == 0 ? 1 : 0;
  connection->state = HTTP_CONN_HANDED_OVER;
  http_request_verdict verdict = http_check_request(request, server.identity);
  if (verdict != HTTP_REQUEST_ALLOWED) {
    SDL_free(request);
    answer_text(connection, 403, verdict == HTTP_REQUEST_FOREIGN_HOST ? FOREIGN_HOST : FOREIGN_ORIGIN);
    return;
  }
  request->connection = connection;
  connection->request = request;
  hold(request);
  request->next = *completed;
  *completed = request;
}

void receive_step(http_connection *connection, uint64_t now, http_server_request **completed) {
  if (passed(now, connection->request_deadline)) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  if (!grow_buffer(connection)) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  // One byte stays free for the NUL that ends the body.
  size_t room = connection->capacity - connection->used - 1;
  if (room == 0) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  ssize_t received = recv(connection->socket, connection->buffer + connection->used, room, 0);
  if (received == 0) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  if (received < 0) {
    if (!transient(errno) || passed(now, connection->deadline)) connection->state = HTTP_CONN_CLOSING;
    return;
  }
  connection->used += (uint32_t)received;
  connection->deadline = now + limits.idle_ms;
  http_head head = {};
  if (connection->state == HTTP_CONN_READ_HEADER) {
    switch (http_scan_head(connection->buffer, connection->used, limits.max_request_bytes, &head)) {
      case HTTP_HEAD_INCOMPLETE:
        return;
      case HTTP_HEAD_REFUSED:
        connection->state = HTTP_CONN_CLOSING;
        return;
      case HTTP_HEAD_COMPLETE:
        break;
    }
    connection->header_lines = head.header_lines;
    connection->expected_total = head.header_bytes + head.content_length;
    connection->state = HTTP_CONN_READ_BODY;
  }
  if (connection->used < connection->expected_total) return;
  // The head is scanned again: its numbers are not kept between polls.
  if (http_scan_head(connection->buffer, connection->used, limits.max_request_bytes, &head) != HTTP_HEAD_COMPLETE) {
    connection->state = HTTP_CONN_CLOSING;
    return;
  }
  complete_request(connection, head, completed);
}


void free_connection(http_connection *connection) {
  if (connection->request) connection->request->connection = NULL;
  SDL_free(connection->buffer);
  SDL_free(connection);
  server.connection_count--;
}

// This machine's IPv4 addresses, for the pages a wide server serves from
// them; at most as many as there is room for.
uint32_t collect_own_addresses(void) {
  ifaddrs *list = NULL;
  if (getifaddrs(&list) != 0) return 0;
  uint32_t count = 0;
  const uint32_t room = sizeof(server.own_addresses) / sizeof(server.own_addresses[0]);
  for (ifaddrs *entry = list; entry && count < room; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char *text = server.own_address_text[count];
    if (!inet_ntop(AF_INET, &((sockaddr_in *)entry->ifa_addr)->sin_addr, text, INET_ADDRSTRLEN)) continue;
    server.own_addresses[count++] = text;
  }
  freeifaddrs(list);
  return count;
}

}  // namespace

void http_server_set_limits(const http_server_limits &new_limits) { limits = new_limits; }

bool http_server_start(uint16_t port, bool listen_wide) {
  if (server.server_running) return false;
  const char *address = listen_wide ? "0.0.0.0" : "127.0.0.1";
  int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (socket_fd < 0) {
    log_socket_error("no socket, the development server is off");
    return false;
  }
  int on = 1;
  setsockopt(socket_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(port);
  bound.sin_addr.s_addr = htonl(listen_wide ? INADDR_ANY : INADDR_LOOPBACK);
  if (bind(socket_fd, (sockaddr *)&bound, sizeof(bound)) != 0 || listen(socket_fd, 5) != 0) {
    host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_HTTP_SERVER, "cannot listen on %s:%u: %s; the development server is off.",
             address, (unsigned)port, strerror(errno));
    close(socket_fd);
    return false;
  }
  socklen_t bound_length = sizeof(bound);
  getsockname(socket_fd, (sockaddr *)&bound, &bound_length);
  server.listen_socket = socket_fd;
  server.server_running = 1;
  if (gethostname(server.machine_name, sizeof(server.machine_name) - 1) != 0) server.machine_name[0] = '\0';
  server.identity.port = ntohs(bound.sin_port);
  server.identity.listen_wide = listen_wide;
  server.identity.machine_name = server.machine_name;
  server.identity.own_addresses = server.own_addresses;
  server.identity.own_address_count = listen_wide ? collect_own_addresses() : 0;
  return true;
}

uint16_t http_server_port(void) { return server.server_running ? server.identity.port : 0; }

http_server_request *http_server_poll(void) {
  uint64_t now = SDL_GetTicks64();
  if (server.listen_socket >= 0) accept_one(now);
  if (!server.connections) return NULL;
  http_server_request *completed = NULL;
  http_connection **link = &server.connections;
  while (http_connection *connection = *link) {
    switch (connection->state) {
      case HTTP_CONN_READ_HEADER:
      case HTTP_CONN_READ_BODY:
        receive_step(connection, now, &completed);
        break;
      case HTTP_CONN_SENDING:
        send_step(connection, now);
        break;
      case HTTP_CONN_CLOSING:
        close(connection->socket);
        connection->state = HTTP_CONN_DONE;
        break;
      case HTTP_CONN_DONE:
        *link = connection->next;
        free_connection(connection);
        continue;
      default:  // handed over: no deadline while the framework holds it
        break;
    }
    link = &connection->next;
  }
  return completed;
}

bool http_server_holds(const http_server_request *request) {
  for (http_server_request *held = server.held; held; held = held->held_next) {
    if (held == request) return true;
  }
  return false;
}

bool http_server_peer_text(const http_server_request *request, char *out, size_t out_size) {
  if (!request || !http_server_holds(request) || !request->connection || out_size == 0) return false;
  return inet_ntop(AF_INET, &request->connection->peer_address.sin_addr, out, (socklen_t)out_size) != NULL;
}

bool http_server_respond_and_free(http_server_request *request, int status, const char *const *headers,
                                  uint32_t header_count, const char *body, uint32_t body_length) {
  if (!request || !release(request)) return false;
  http_connection *connection = request->connection;
  if (connection && connection->state == HTTP_CONN_HANDED_OVER && connection->request == request) {
    connection->request = NULL;
    answer_connection(connection, status, headers, header_count, body, body_length);
  }
  SDL_free(request);
  return true;
}

void http_server_stop(void) {
  if (server.server_running != 1) return;
  if (server.listen_socket >= 0) close(server.listen_socket);
  server.listen_socket = -1;
  uint64_t started = SDL_GetTicks64();
  while (server.connections) {
    http_server_request *completed = http_server_poll();
    while (completed) {
      http_server_request *next = completed->next;
      const char *headers[] = {PLAIN_TEXT};
      http_server_respond_and_free(completed, 503, headers, 1, SHUTTING_DOWN, sizeof(SHUTTING_DOWN) - 1);
      completed = next;
    }
    for (http_connection *c = server.connections; c; c = c->next) {
      if (c->state == HTTP_CONN_HANDED_OVER) answer_held_connection(c, 503, SHUTTING_DOWN);
    }
    if (SDL_GetTicks64() - started >= 300) break;
    SDL_Delay(10);
  }
  while (http_connection *connection = server.connections) {
    server.connections = connection->next;
    if (connection->state != HTTP_CONN_DONE) close(connection->socket);
    free_connection(connection);
  }
  // Nothing can answer the records the framework still held.
  while (http_server_request *request = server.held) {
    server.held = request->held_next;
    SDL_free(request);
  }
  server.server_running = 0;
}
