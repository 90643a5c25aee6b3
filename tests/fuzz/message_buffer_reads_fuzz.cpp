// Fuzz target: every read a message buffer offers, and the event batch's
// record read, in an order the input chooses, over the input's own bytes;
// reads must never pass the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "base/message_buffer.h"
#include "window/event_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  // The first bytes choose the reads; the rest is the buffer, in an
  // allocation of exactly its size.
  size_t plan_length = data[0] % 32;
  if (plan_length + 1 > size) return 0;
  const uint8_t *plan = data + 1;
  size_t length = size - 1 - plan_length;
  uint8_t *copy = static_cast<uint8_t *>(malloc(length ? length : 1));
  if (length) memcpy(copy, data + 1 + plan_length, length);
  message_buffer buffer = {};
  buffer.data = copy;
  buffer.size = length;
  buffer.capacity = length;
  volatile uint64_t sink = 0;
  for (size_t i = 0; i < plan_length * 4 && !buffer_at_end(&buffer); i++) {
    uint32_t got = 0;
    switch (plan[i % plan_length] % 5) {
      case 0: sink = sink + buffer_read_u64(&buffer); break;
      case 1: sink = sink + buffer_read_u32(&buffer); break;
      case 2: {
        float value = buffer_read_f32(&buffer);
        sink = sink + (value == value ? 1 : 0);
        break;
      }
      case 3: {
        const char *text = buffer_read_string(&buffer, &got);
        if (text && text[got] != '\0') __builtin_trap();
        if (text) sink = sink + strlen(text) + got;
        break;
      }
      default: {
        SDL_Event event;
        if (read_batch_event(&buffer, &event)) sink = sink + event.type;
        break;
      }
    }
  }
  free(copy);
  return 0;
}
