// The host's log lines, each tagged with its subsystem, and the few fixed
// lines that keep their own words or stream. Any thread.
#include "base/log.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

const char *category_name(host_log_category category) {
  switch (category) {
    case HOST_LOG_HOST: return "HOST";
    case HOST_LOG_AUDIO: return "AUDIO";
    case HOST_LOG_RENDER: return "RENDER";
    case HOST_LOG_INPUT: return "INPUT";
    case HOST_LOG_DRAW: return "DRAW";
    case HOST_LOG_FILES: return "FILES";
    case HOST_LOG_HTTP: return "HTTP";
    case HOST_LOG_HTTP_SERVER: return "HTTP SERVER";
    case HOST_LOG_JSON: return "JSON";
    case HOST_LOG_XML: return "XML";
  }
  return "HOST";
}

// Host lines reach the output function one at a time, from any thread.
std::mutex output_lock;

}  // namespace

void host_log(SDL_LogPriority priority, host_log_category category, const char *format, ...) {
  if (priority < SDL_LOG_PRIORITY_VERBOSE || priority >= SDL_NUM_LOG_PRIORITIES) return;
  if (priority < SDL_LOG_PRIORITY_INFO && priority < SDL_LogGetPriority(category)) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  SDL_vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  char line[1100];
  SDL_snprintf(line, sizeof(line), "%s: %s", category_name(category), message);
  // As SDL_LogMessage does: no line ending of the message's own.
  size_t length = SDL_strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
  // Straight to SDL's output function: SDL's own filter would drop info
  // lines of the categories whose default priority is higher.
  SDL_LogOutputFunction output = NULL;
  void *userdata = NULL;
  SDL_LogGetOutputFunction(&output, &userdata);
  if (!output) return;
  std::lock_guard<std::mutex> hold(output_lock);
  output(userdata, category, priority, line);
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
