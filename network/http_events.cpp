// The HTTP client's event and command records. Any thread (each buffer is
// owned by one party at a time).
#include "network/http_events.h"

// Each event is a u64 request identity and a u32 kind, then the kind's payload: a u32 number for
// bytes written, status and content length, two strings for a header, one for data, nothing for
// closing. Commands put the u32 kind before the u64 target instead. The readers check the buffer's
// failed flag once at the end instead of after each read.
static bool write_head(message_buffer *buffer, uint64_t request, http_event_kind kind) {
  return buffer_write_u64(buffer, request) && buffer_write_u32(buffer, kind);
}

bool http_event_write_number(message_buffer *buffer, uint64_t request, http_event_kind kind, uint32_t number) {
  return write_head(buffer, request, kind) && buffer_write_u32(buffer, number);
}

bool http_event_write_header(message_buffer *buffer, uint64_t request, const char *name, uint32_t name_length,
                             const char *value, uint32_t value_length) {
  // A NULL value goes out with length 0, so nothing is read through it; that is how a header line
  // without a colon travels.
  return write_head(buffer, request, HTTP_EVENT_HEADER) && buffer_write_bytes(buffer, name, name_length) &&
         buffer_write_bytes(buffer, value, value ? value_length : 0);
}

bool http_event_write_data(message_buffer *buffer, uint64_t request, const void *bytes, uint32_t length) {
  return write_head(buffer, request, HTTP_EVENT_DATA) && buffer_write_bytes(buffer, bytes ? bytes : "", length);
}

bool http_event_write_closed(message_buffer *buffer, uint64_t request) {
  return write_head(buffer, request, HTTP_EVENT_CLOSED);
}

bool http_event_read(message_buffer *buffer, http_event *event) {
  *event = http_event{};
  event->request = buffer_read_u64(buffer);
  event->kind = buffer_read_u32(buffer);
  switch (event->kind) {
    case HTTP_EVENT_BYTES_WRITTEN:
    case HTTP_EVENT_STATUS:
    case HTTP_EVENT_CONTENT_LENGTH:
      event->number = buffer_read_u32(buffer);
      break;
    case HTTP_EVENT_HEADER:
      event->key = buffer_read_string(buffer, &event->key_length);
      event->value = buffer_read_string(buffer, &event->value_length);
      break;
    case HTTP_EVENT_DATA:
      event->value = buffer_read_string(buffer, &event->value_length);
      // A missing data string counts as zero bytes, so deliver adds nothing to response_read.
      if (!event->value) event->value_length = 0;
      break;
    default:
      break;
  }
  return !buffer->failed;
}

bool http_command_write(message_buffer *buffer, http_command_kind kind, uint64_t target) {
  return buffer_write_u32(buffer, kind) && buffer_write_u64(buffer, target);
}

bool http_command_read(message_buffer *buffer, http_command *command) {
  command->kind = buffer_read_u32(buffer);
  command->target = buffer_read_u64(buffer);
  return !buffer->failed;
}
