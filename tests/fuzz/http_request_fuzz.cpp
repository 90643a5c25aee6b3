// libFuzzer target: any bytes as a development-server request. The scan,
// the cut and the Host and Origin checks must never crash or read outside
// the bytes received (AddressSanitizer watches every read).
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "devserver/http_request_checks.h"
#include "devserver/http_request_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > HTTP_REQUEST_LIMIT) return 0;
  // Exactly the bytes received, so a read past them is caught.
  std::vector<char> received(data, data + size);
  for (uint32_t limit : {64u, HTTP_REQUEST_LIMIT}) {
    http_head head = {};
    if (http_scan_head(received.data(), (uint32_t)size, limit, &head) != HTTP_HEAD_COMPLETE) continue;
    if (head.header_bytes > size || head.header_lines == 0 && head.header_bytes > 2) __builtin_trap();
    uint64_t total = (uint64_t)head.header_bytes + head.content_length;
    if (total > limit) __builtin_trap();
    if (total > size) continue;
    std::vector<char> buffer(received.begin(), received.begin() + total);
    buffer.push_back(0);
    http_server_request *request = http_cut_request(buffer.data(), head);
    if (!request) continue;
    if (request->header_count >= head.header_lines) __builtin_trap();
    for (bool wide : {false, true}) {
      http_server_identity identity = {9001, wide, "devbox"};
      http_check_request(request, identity);
    }
    SDL_free(request);
  }
  http_server_identity identity = {9001, true, "devbox"};
  http_host_is_own(received.data(), (uint32_t)size, identity);
  return 0;
}
