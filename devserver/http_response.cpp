// The bytes of one development-server answer. Simulation thread (and the
// main thread during shutdown).
#include "devserver/http_response.h"

#include <SDL.h>

namespace {

// Used only when no script header starts with "Content-Type:"; sizeof counts its NUL as well, so
// the estimate has a byte to spare.
const char DEFAULT_CONTENT_TYPE[] = "Content-Type: text/html; charset=utf-8\r\n";

// Compares only as many characters as the prefix holds, so "content-length: 12" matches
// "Content-Length:" and so does any longer header with that start.
bool starts_with_ignoring_case(const char *text, const char *prefix) {
  return SDL_strncasecmp(text, prefix, SDL_strlen(prefix)) == 0;
}

// The server writes these itself; a script's copy would contradict it.
bool dropped_header(const char *header) {
  return starts_with_ignoring_case(header, "Content-Length:") || starts_with_ignoring_case(header, "Connection:");
}

}  // namespace

bool http_format_response(char **buffer, uint32_t *capacity, uint32_t *length, int status,
                          const char *const *headers, uint32_t header_count, const char *body,
                          uint32_t body_length, bool head_request) {
  // A HEAD answer ignores body_length entirely: it writes "Content-Length: 0" and copies no body.
  uint32_t sent_length = head_request ? 0 : body_length;
  bool default_type = true;
  // Status line, length and connection lines and the closing blank line
  // take under 100 bytes.
  uint64_t needed = 128 + (uint64_t)sent_length + sizeof(DEFAULT_CONTENT_TYPE);
  // This loop must skip exactly the headers the writing loop below skips, or the estimate would
  // fall short of the bytes written; each kept header adds its length plus 2 for CRLF, so a
  // 20-character header adds 22.
  for (uint32_t i = 0; i < header_count; i++) {
    if (dropped_header(headers[i])) continue;
    if (starts_with_ignoring_case(headers[i], "Content-Type:")) default_type = false;
    needed += SDL_strlen(headers[i]) + 2;
  }
  // Capacity is a uint32_t, so a larger answer is refused rather than truncated.
  if (needed > UINT32_MAX) return false;
  // The buffer only grows; on a failed realloc the old buffer and capacity stay as they were.
  if (needed > *capacity) {
    char *grown = (char *)SDL_realloc(*buffer, (size_t)needed);
    if (!grown) return false;
    *buffer = grown;
    *capacity = (uint32_t)needed;
  }
  char *out = *buffer;
  // Below 400 the reason phrase is ":)", otherwise ":(".
  int written = SDL_snprintf(out, *capacity, "HTTP/1.0 %d %s\r\n%sContent-Length: %u\r\nConnection: close\r\n",
                             status, status < 400 ? ":)" : ":(", default_type ? DEFAULT_CONTENT_TYPE : "",
                             (unsigned)sent_length);
  // A negative snprintf result counts as nothing written.
  uint32_t at = written > 0 ? (uint32_t)written : 0;
  for (uint32_t i = 0; i < header_count; i++) {
    if (dropped_header(headers[i])) continue;
    size_t header_length = SDL_strlen(headers[i]);
    SDL_memcpy(out + at, headers[i], header_length);
    at += (uint32_t)header_length;
    out[at++] = '\r';
    out[at++] = '\n';
  }
  // The blank line ends the head even when there is no body.
  out[at++] = '\r';
  out[at++] = '\n';
  if (sent_length > 0) SDL_memcpy(out + at, body, sent_length);
  *length = at + sent_length;
  return true;
}
