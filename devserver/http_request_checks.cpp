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

// Splits "name[:port]" (the name may be a bracketed IPv6 literal) and
// checks the port: absent means 80. The name's length, or -1 when the text
// is malformed or names another port.
int64_t own_port_name_length(const char *host, uint32_t length, uint16_t own_port) {
  uint32_t name_length = length;
  const char *colon = NULL;
  if (host[0] == '[') {
    const char *close = (const char *)memchr(host, ']', length);
    if (!close) return -1;
    name_length = (uint32_t)(close - host) + 1;
    if (name_length < length) {
      if (host[name_length] != ':') return -1;
      colon = host + name_length;
    }
  } else {
    colon = (const char *)memchr(host, ':', length);
    if (colon) name_length = (uint32_t)(colon - host);
  }
  uint32_t port = 80;
  if (colon) {
    const char *digits = colon + 1;
    uint32_t digit_count = length - (uint32_t)(digits - host);
    if (digit_count == 0 || digit_count > 5) return -1;
    port = 0;
    for (uint32_t i = 0; i < digit_count; i++) {
      if (digits[i] < '0' || digits[i] > '9') return -1;
      port = port * 10 + (uint32_t)(digits[i] - '0');
    }
  }
  return port == own_port ? (int64_t)name_length : -1;
}

// The names this server's pages are served from: the loopback ones, and
// when listening wide this machine's name and addresses. An IP literal
// counts only when it is one of them.
bool is_own_page_name(const char *name, uint32_t length, const http_server_identity &identity) {
  if (equal_ignoring_case(name, length, "localhost") || equal_ignoring_case(name, length, "127.0.0.1")) return true;
  if (!identity.listen_wide) return false;
  for (uint32_t i = 0; i < identity.own_address_count; i++) {
    if (equal_ignoring_case(name, length, identity.own_addresses[i])) return true;
  }
  return !is_ipv4_literal(name, length) && !is_ipv6_literal(name, length) && is_own_name(name, length, identity);
}

// "http://name[:port]" of one of this server's pages; with `path_allowed`
// (a Referer) anything from the first "/" after the name on is ignored.
bool is_own_page(const char *url, uint32_t length, bool path_allowed, const http_server_identity &identity) {
  const char scheme[] = "http://";
  const uint32_t scheme_length = sizeof(scheme) - 1;
  if (length <= scheme_length || SDL_strncasecmp(url, scheme, scheme_length) != 0) return false;
  const char *host = url + scheme_length;
  uint32_t host_length = length - scheme_length;
  if (path_allowed) {
    const char *slash = (const char *)memchr(host, '/', host_length);
    if (slash) host_length = (uint32_t)(slash - host);
  }
  if (host_length == 0) return false;
  int64_t name_length = own_port_name_length(host, host_length, identity.port);
  return name_length > 0 && is_own_page_name(host, (uint32_t)name_length, identity);
}

// The media type of a Content-Type value, the parameters left out.
bool is_form_type(const char *value, uint32_t length) {
  uint32_t type_length = 0;
  while (type_length < length && value[type_length] != ';' && !is_blank(value[type_length])) type_length++;
  return equal_ignoring_case(value, type_length, "application/x-www-form-urlencoded") ||
         equal_ignoring_case(value, type_length, "multipart/form-data") ||
         equal_ignoring_case(value, type_length, "text/plain");
}

// A browser names itself "Mozilla/..." and sends Referer and Sec-Fetch-*
// headers; curl and the framework's own HTTP client do none of this.
bool is_from_browser(const http_server_request *request) {
  uint32_t length = 0;
  int count = 0;
  const char *agent = find_header(request, "User-Agent", &length, &count);
  if (agent && length >= 8 && SDL_strncmp(agent, "Mozilla/", 8) == 0) return true;
  if (find_header(request, "Referer", &length, &count)) return true;
  for (uint32_t i = 0; i < request->header_count; i++) {
    if (SDL_strncasecmp(request->headers[i], "Sec-Fetch-", 10) == 0) return true;
  }
  return false;
}

// A request without Origin that a browser's form could have sent must name
// one of this server's pages as its Referer.
bool is_foreign_form(const http_server_request *request, const http_server_identity &identity) {
  uint32_t length = 0;
  int count = 0;
  const char *type = find_header(request, "Content-Type", &length, &count);
  if (!type || !is_form_type(type, length) || !is_from_browser(request)) return false;
  const char *referer = find_header(request, "Referer", &length, &count);
  return count != 1 || !is_own_page(referer, length, true, identity);
}

}  // namespace

bool http_host_is_own(const char *host, uint32_t length, const http_server_identity &identity) {
  if (!host || length == 0) return false;
  int64_t name_length = own_port_name_length(host, length, identity.port);
  return name_length > 0 && is_own_name(host, (uint32_t)name_length, identity);
}

http_request_verdict http_check_request(const http_server_request *request, const http_server_identity &identity) {
  uint32_t length = 0;
  int count = 0;
  // HTTP/1.0 clients may leave Host out; a browser always sends it.
  const char *host = find_header(request, "Host", &length, &count);
  if (count > 1 || (host && !http_host_is_own(host, length, identity))) return HTTP_REQUEST_FOREIGN_HOST;
  // Reading acts on nothing; every other method may.
  if (!request->method || SDL_strcasecmp(request->method, "GET") == 0 || SDL_strcasecmp(request->method, "HEAD") == 0) {
    return HTTP_REQUEST_ALLOWED;
  }
  const char *origin = find_header(request, "Origin", &length, &count);
  if (count == 0) return is_foreign_form(request, identity) ? HTTP_REQUEST_FOREIGN_ORIGIN : HTTP_REQUEST_ALLOWED;
  if (count > 1 || !is_own_page(origin, length, false, identity)) return HTTP_REQUEST_FOREIGN_ORIGIN;
  return HTTP_REQUEST_ALLOWED;
}
