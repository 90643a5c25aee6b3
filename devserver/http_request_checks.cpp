// Host and Origin checks of development-server requests. Simulation thread.
#include "devserver/http_request_checks.h"

#include <SDL.h>

#include <cstring>

#include "devserver/http_request_parser.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool equal_ignoring_case(const char *text, uint32_t length, const char *word) {
  return SDL_strlen(word) == length && SDL_strncasecmp(text, word, length) == 0;
}

// Four dot-separated numbers of 0 to 255: a literal address, which a
// rebinding attack cannot use.
bool is_ipv4_literal(const char *text, uint32_t length) {
  int parts = 0;
  uint32_t i = 0;
  while (i < length) {
    uint32_t value = 0;
    uint32_t digits = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      value = value * 10 + (uint32_t)(text[i] - '0');
      digits++;
      i++;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    parts++;
    if (i == length) break;
    if (text[i] != '.' || parts == 4) return false;
    i++;
    if (i == length) return false;
  }
  return parts == 4;
}

bool is_ipv6_literal(const char *text, uint32_t length) {
  if (length < 3 || text[0] != '[' || text[length - 1] != ']') return false;
  for (uint32_t i = 1; i + 1 < length; i++) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return true;
}

bool is_own_name(const char *name, uint32_t length, const http_server_identity &identity) {
  if (equal_ignoring_case(name, length, "localhost")) return true;
  if (is_ipv4_literal(name, length) || is_ipv6_literal(name, length)) return true;
  if (!identity.listen_wide || !identity.machine_name || !*identity.machine_name) return false;
  uint32_t machine_length = (uint32_t)SDL_strlen(identity.machine_name);
  if (length < machine_length || SDL_strncasecmp(name, identity.machine_name, machine_length) != 0) return false;
  return length == machine_length || equal_ignoring_case(name + machine_length, length - machine_length, ".local");
}

// The value of a header line "Name: value" when its name is `name`, without
// the blanks around it; NULL for another header.
const char *header_value(const char *line, const char *name, uint32_t *length) {
  size_t name_length = SDL_strlen(name);
  if (SDL_strncasecmp(line, name, name_length) != 0 || line[name_length] != ':') return NULL;
  const char *value = line + name_length + 1;
  while (is_blank(*value)) value++;
  size_t value_length = SDL_strlen(value);
  while (value_length > 0 && is_blank(value[value_length - 1])) value_length--;
  *length = (uint32_t)value_length;
  return value;
}

// One header's value; `*count` says how many lines carried it.
const char *find_header(const http_server_request *request, const char *name, uint32_t *length, int *count) {
  const char *found = NULL;
  *count = 0;
  for (uint32_t i = 0; i < request->header_count; i++) {
    uint32_t value_length = 0;
    const char *value = header_value(request->headers[i], name, &value_length);
    if (!value) continue;
    if (!found) {
      found = value;
      *length = value_length;
    }
    (*count)++;
  }
  return found;
}

}  // namespace

bool http_host_is_own(const char *host, uint32_t length, const http_server_identity &identity) {
  if (!host || length == 0) return false;
  uint32_t name_length = length;
  const char *port = NULL;
  uint32_t port_length = 0;
  const char *colon = NULL;
  if (length > 0 && host[0] == '[') {
    const char *close = (const char *)memchr(host, ']', length);
    if (!close) return false;
    name_length = (uint32_t)(close - host) + 1;
    if (name_length < length) {
      if (host[name_length] != ':') return false;
      colon = host + name_length;
    }
  } else {
    colon = (const char *)memchr(host, ':', length);
    if (colon) name_length = (uint32_t)(colon - host);
  }
  if (colon) {
    port = colon + 1;
    port_length = length - (uint32_t)(port - host);
    uint32_t value = 0;
    if (port_length == 0 || port_length > 5) return false;
    for (uint32_t i = 0; i < port_length; i++) {
      if (port[i] < '0' || port[i] > '9') return false;
      value = value * 10 + (uint32_t)(port[i] - '0');
    }
    if (value != identity.port) return false;
  } else if (identity.port != 80) {
    return false;
  }
  return is_own_name(host, name_length, identity);
}

http_request_verdict http_check_request(const http_server_request *request, const http_server_identity &identity) {
  uint32_t length = 0;
  int count = 0;
  // HTTP/1.0 clients may leave Host out; a browser always sends it.
  const char *host = find_header(request, "Host", &length, &count);
  if (count > 1 || (host && !http_host_is_own(host, length, identity))) return HTTP_REQUEST_FOREIGN_HOST;
  if (!request->method || SDL_strcasecmp(request->method, "POST") != 0) return HTTP_REQUEST_ALLOWED;
  const char *origin = find_header(request, "Origin", &length, &count);
  if (count == 0) return HTTP_REQUEST_ALLOWED;
  const char scheme[] = "http://";
  const uint32_t scheme_length = sizeof(scheme) - 1;
  if (count > 1 || length <= scheme_length || SDL_strncasecmp(origin, scheme, scheme_length) != 0 ||
      !http_host_is_own(origin + scheme_length, length - scheme_length, identity)) {
    return HTTP_REQUEST_FOREIGN_ORIGIN;
  }
  return HTTP_REQUEST_ALLOWED;
}
