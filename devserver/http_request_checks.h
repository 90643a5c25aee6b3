// Who may talk to the development server: a request must name this server
// in its Host header (no DNS rebinding), and a request that may act (any
// method but GET and HEAD) must come from one of this server's own pages
// or from a client that is not a browser (no cross-site forms). No sockets.
#pragma once
#include <cstdint>

struct http_server_request;

struct http_server_identity {
  uint16_t port;
  bool listen_wide;          // listening beyond the loopback interface
  const char *machine_name;  // this machine's host name; NULL or "" when unknown
  // This machine's IPv4 addresses as dotted text; pages served from them
  // are this server's own when it listens wide.
  const char *const *own_addresses;
  uint32_t own_address_count;
};

enum http_request_verdict {
  HTTP_REQUEST_ALLOWED,
  HTTP_REQUEST_FOREIGN_HOST,    // Host names another server
  HTTP_REQUEST_FOREIGN_ORIGIN,  // a request that may act, from another site's page
};

http_request_verdict http_check_request(const http_server_request *request, const http_server_identity &identity);

// True when "host[:port]" names this server.
bool http_host_is_own(const char *host, uint32_t length, const http_server_identity &identity);
