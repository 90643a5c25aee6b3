// The host's one form for its own log lines: "SUBSYSTEM: message", through
// SDL's log. Lines whose exact text or stream the framework, its tools or its
// users rely on keep them, each through a named exception below. Any thread.
#pragma once

#if defined(__GNUC__)
#define HOST_TEXT_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define HOST_TEXT_FORMAT
#endif

#include <SDL_log.h>

// The subsystems the host logs for, as SDL log categories: SDL's own where
// it has one, the rest after SDL_LOG_CATEGORY_CUSTOM. Each line is tagged
// with the subsystem's name ("HTTP SERVER: ...").
enum host_log_category : int {
  HOST_LOG_HOST = SDL_LOG_CATEGORY_APPLICATION,
  HOST_LOG_AUDIO = SDL_LOG_CATEGORY_AUDIO,
  HOST_LOG_RENDER = SDL_LOG_CATEGORY_RENDER,
  HOST_LOG_INPUT = SDL_LOG_CATEGORY_INPUT,
  HOST_LOG_DRAW = SDL_LOG_CATEGORY_CUSTOM,
  HOST_LOG_FILES,
  HOST_LOG_HTTP,
  HOST_LOG_HTTP_SERVER,
  HOST_LOG_JSON,
  HOST_LOG_XML,
};

// SDL's pattern (SDL_LogMessage): a priority and a category. A failure goes
// out at WARN (the host goes on without what failed: bad input, a missing
// file, a full pool) or ERROR (something is lost or switched off: a failed
// write, a server that cannot listen, a broken build); INFO is news. Lines of
// info priority and above are always written; debug and verbose lines only when
// SDL's priority for the category asks for them (SDL_LogSetPriority), so they
// are hidden by default and shown per subsystem.
#if defined(__GNUC__)
#define HOST_LOG_FORMAT __attribute__((format(printf, 3, 4)))
#else
#define HOST_LOG_FORMAT
#endif
void host_log(SDL_LogPriority priority, host_log_category category, const char *format, ...) HOST_LOG_FORMAT;

// Through SDL's log without a tag: script exceptions' inspect text and the
// over-long ARGV warning, whose words are fixed.
void host_log_exact(const char *format, ...) HOST_TEXT_FORMAT;

// To standard error, flushed: start-up failures, metadata warnings and the
// benchmark report, which readers expect there with their own words.
void host_print_stderr(const char *format, ...) HOST_TEXT_FORMAT;

// To standard output, flushed: the JSON converter's type errors.
void host_print_stdout(const char *format, ...) HOST_TEXT_FORMAT;
