// The host's one form for its own log lines: "SUBSYSTEM: message", through
// SDL's log. Lines whose exact text or stream the framework, its tools or its
// users rely on keep them, each through a named exception below. Any thread.
#pragma once

#if defined(__GNUC__)
#define HOST_LOG_FORMAT __attribute__((format(printf, 2, 3)))
#define HOST_TEXT_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define HOST_LOG_FORMAT
#define HOST_TEXT_FORMAT
#endif

void host_log(const char *subsystem, const char *format, ...) HOST_LOG_FORMAT;

// Through SDL's log without a tag: script exceptions' inspect text and the
// over-long ARGV warning, whose words are fixed.
void host_log_exact(const char *format, ...) HOST_TEXT_FORMAT;

// To standard error, flushed: start-up failures, metadata warnings and the
// benchmark report, which readers expect there with their own words.
void host_print_stderr(const char *format, ...) HOST_TEXT_FORMAT;

// To standard output, flushed: the JSON converter's type errors.
void host_print_stdout(const char *format, ...) HOST_TEXT_FORMAT;
