// The host's log lines, each tagged with its subsystem. Any thread.
#include "host/log.h"

#include <SDL.h>

#include <cstdarg>

void host_log(const char *subsystem, const char *format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  SDL_vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  SDL_Log("%s: %s", subsystem, message);
}
