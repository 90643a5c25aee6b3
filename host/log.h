// The host's one form for its own log lines: "SUBSYSTEM: message", through
// SDL's log. Lines whose exact text the framework or its users rely on
// (script exceptions, metadata warnings, "Startup failure!") keep their own
// text. Any thread.
#pragma once

#if defined(__GNUC__)
#define HOST_LOG_FORMAT __attribute__((format(printf, 2, 3)))
#else
#define HOST_LOG_FORMAT
#endif

void host_log(const char *subsystem, const char *format, ...) HOST_LOG_FORMAT;
