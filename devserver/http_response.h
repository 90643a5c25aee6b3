// The bytes of one development-server answer: status line, the server's
// own headers, the script's headers and the body. No sockets.
#pragma once
#include <cstdint>

// Writes the answer into `*buffer`, growing it with SDL_realloc when
// `*capacity` is too small, and sets `*length`. The script's Content-Length
// and Connection headers are left out; its Content-Type replaces the
// default one. A HEAD answer carries no body and says so. False (buffer
// unchanged) when memory runs out.
bool http_format_response(char **buffer, uint32_t *capacity, uint32_t *length, int status,
                          const char *const *headers, uint32_t header_count, const char *body,
                          uint32_t body_length, bool head_request);
