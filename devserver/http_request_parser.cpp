// Reading one development-server request out of a connection's receive
// buffer. Every read stays inside the bytes received. Simulation thread.
#include "devserver/http_request_parser.h"

#include <SDL.h>

namespace {

const char CONTENT_LENGTH[] = "Content-Length:";
const uint32_t CONTENT_LENGTH_SIZE = sizeof(CONTENT_LENGTH) - 1;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A Content-Length line's number: digits only (blanks around them allowed),
// at most `limit`. False for anything else, "-1" and overflow included.
bool read_content_length(const char *text, uint32_t length, uint32_t limit, uint32_t *out) {
  uint32_t i = 0;
  while (i < length && is_blank(text[i])) i++;
  uint32_t digits_start = i;
  uint64_t value = 0;
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (uint64_t)(text[i] - '0');
    if (value > limit) return false;
    i++;
  }
  if (i == digits_start) return false;
  while (i < length && is_blank(text[i])) i++;
  if (i != length) return false;
  *out = (uint32_t)value;
  return true;
}

}  // namespace

http_head_result http_scan_head(const char *data, uint32_t used, uint32_t limit, http_head *head) {
  uint32_t line_start = 0;
  uint32_t lines = 0;
  uint32_t content_length = 0;
  bool has_content_length = false;
  for (uint32_t i = 0; i < used; i++) {
    if (data[i] != '\n') continue;
    uint32_t line_length = i - line_start;
    if (line_length > 0 && data[i - 1] == '\r') line_length--;
    if (line_length == 0) {
      uint32_t header_bytes = i + 1;
      if (header_bytes > limit || content_length > limit - header_bytes) return HTTP_HEAD_REFUSED;
      head->header_bytes = header_bytes;
      head->header_lines = lines;
      head->content_length = content_length;
      return HTTP_HEAD_COMPLETE;
    }
    const char *line = data + line_start;
    // "Content-Length:" alone is too short to count; a blank after it counts.
    if (lines > 0 && line_length > CONTENT_LENGTH_SIZE &&
        SDL_strncasecmp(line, CONTENT_LENGTH, CONTENT_LENGTH_SIZE) == 0) {
      if (has_content_length) return HTTP_HEAD_REFUSED;
      has_content_length = true;
      if (!read_content_length(line + CONTENT_LENGTH_SIZE, line_length - CONTENT_LENGTH_SIZE, limit,
                               &content_length)) {
        return HTTP_HEAD_REFUSED;
      }
    }
    lines++;
    line_start = i + 1;
  }
  // A head that fills the whole limit can never be followed by a body.
  return used >= limit ? HTTP_HEAD_REFUSED : HTTP_HEAD_INCOMPLETE;
}

http_server_request *http_cut_request(char *buffer, const http_head &head) {
  if (head.header_lines == 0) return NULL;
  http_server_request *request =
      (http_server_request *)SDL_calloc(1, sizeof(http_server_request) + head.header_lines * sizeof(char *));
  if (!request) return NULL;
  request->headers = (char **)(request + 1);
  buffer[head.header_bytes + head.content_length] = '\0';

  char *request_line = NULL;
  char *line = buffer;
  char *end = buffer + head.header_bytes;
  for (char *p = buffer; p < end; p++) {
    if (*p != '\n') continue;
    *p = '\0';
    if (p > line && p[-1] == '\r') p[-1] = '\0';
    if (!request_line) {
      request_line = line;
    } else if (*line && request->header_count < head.header_lines) {
      request->headers[request->header_count++] = line;
    }
    line = p + 1;
  }
  request->body = end;
  request->body_length = head.content_length;

  char *space = request_line ? SDL_strchr(request_line, ' ') : NULL;
  if (!space) {
    SDL_free(request);
    return NULL;
  }
  *space = '\0';
  request->method = request_line;
  request->path = space + 1;
  char *path_end = SDL_strchr(request->path, ' ');
  if (path_end) *path_end = '\0';
  return request;
}
