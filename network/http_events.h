// The HTTP client's two wire formats, each written and read here only: the
// events the worker thread posts to the simulation thread (one per message
// buffer) and the commands the simulation thread sends the worker. Any thread.
#pragma once
#include <cstdint>

#include "base/message_buffer.h"

enum http_event_kind : uint32_t {
  HTTP_EVENT_BYTES_WRITTEN = 0,   // u32 count
  HTTP_EVENT_STATUS = 1,          // u32 status; all bits set: failed
  HTTP_EVENT_CONTENT_LENGTH = 2,  // u32 length
  HTTP_EVENT_HEADER = 3,          // string name, string value (null string: no colon)
  HTTP_EVENT_DATA = 4,            // bytes
  HTTP_EVENT_CLOSED = 5,          // nothing
};

constexpr uint32_t HTTP_STATUS_FAILED = 0xFFFFFFFFu;

struct http_event {
  uint64_t request;
  uint32_t kind;
  uint32_t number;     // count, status or length
  const char *key;     // header name (points into the buffer)
  uint32_t key_length;
  const char *value;   // header value or data (into the buffer); NULL for a missing value
  uint32_t value_length;
};

// Writers: true when the whole event was written.
bool http_event_write_number(message_buffer *buffer, uint64_t request, http_event_kind kind, uint32_t number);
bool http_event_write_header(message_buffer *buffer, uint64_t request, const char *name, uint32_t name_length,
                             const char *value, uint32_t value_length);
bool http_event_write_data(message_buffer *buffer, uint64_t request, const void *bytes, uint32_t length);
bool http_event_write_closed(message_buffer *buffer, uint64_t request);

// False for a buffer too short for its event (then `event` is unusable).
bool http_event_read(message_buffer *buffer, http_event *event);

enum http_command_kind : uint32_t {
  HTTP_COMMAND_START = 0,   // u64 the transfer the worker takes over
  HTTP_COMMAND_CANCEL = 1,  // u64 the request's identity
};

struct http_command {
  uint32_t kind;
  uint64_t target;
};

bool http_command_write(message_buffer *buffer, http_command_kind kind, uint64_t target);
bool http_command_read(message_buffer *buffer, http_command *command);
