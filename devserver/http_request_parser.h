// Reading one development-server request out of the bytes a connection has
// received: where the head ends, how long the body is, and the cut into
// method, path, header lines and body. No sockets; simulation thread.
#pragma once
#include <cstdint>

struct http_connection;

// One complete request. Every string points into the connection's receive
// buffer, cut into NUL-terminated pieces in place; the header pointers sit
// directly behind the record, which is one allocation.
struct http_server_request {
  char *method;
  char *path;
  char **headers;
  uint32_t header_count;
  char *body;
  uint32_t body_length;
  http_connection *connection;  // NULL once the server answered without it
  http_server_request *next;     // the list one poll returns
  http_server_request *held_next;  // the server's list of requests awaiting an answer
};

// Header plus body of one request, at most.
constexpr uint32_t HTTP_REQUEST_LIMIT = 524288;

enum http_head_result {
  HTTP_HEAD_INCOMPLETE,  // no blank line yet: wait for more bytes
  HTTP_HEAD_COMPLETE,    // `head` is filled in
  HTTP_HEAD_REFUSED,     // too large or a bad Content-Length: close without an answer
};

struct http_head {
  uint32_t header_bytes;    // through the "\n" of the blank line
  uint32_t header_lines;    // lines before the blank line, the request line included
  uint32_t content_length;  // 0 without the header
};

// Looks for the blank line that ends the head in `data[0, used)` and reads
// its Content-Length. A request larger than `limit` bytes (head plus body)
// is refused before any sum can overflow.
http_head_result http_scan_head(const char *data, uint32_t used, uint32_t limit, http_head *head);

// Cuts the complete request in `buffer` (header_bytes + content_length
// bytes, with room for one more) into a new record. NULL when the request
// line holds no space or memory runs out; free the record with SDL_free.
http_server_request *http_cut_request(char *buffer, const http_head &head);
