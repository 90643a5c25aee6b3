// The host's log lines, each tagged with its subsystem, and the few fixed
// lines that keep their own words or stream. Any thread.
#include "base/log.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

void host_log(const char *subsystem, const char *format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  SDL_vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  SDL_Log("%s: %s", subsystem, message);
}

void host_log_exact(const char *format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
  va_end(args);
}

void host_print_stderr(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fflush(stderr);
}

void host_print_stdout(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  fflush(stdout);
}
