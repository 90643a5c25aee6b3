// Start-up: options, virtual file system, interpreter, render context,
// audio, the runtime object. Main thread, before the simulation thread.
#pragma once
#include <mruby.h>
#include <cstddef>
#include "base/host_state.h"

struct host_options {
  bool fullscreen;
  bool hidden;
  bool production;
  const char *game_dir;  // the first argument without a leading dash, or NULL
};

void parse_host_options(int argc, char **argv, host_options *options);

// The command line joined by blanks into at most 254 characters, then NUL
// padding: exactly ARGV_STRING_SIZE bytes. Left-out arguments are logged.
constexpr size_t ARGV_STRING_SIZE = 255;
void join_argv(int argc, char **argv, char out[ARGV_STRING_SIZE]);

// The game's logical size for a window size.
void logical_size_for_window(int32_t width, int32_t height, int32_t *logical_width, int32_t *logical_height);

void lumen_boot(int argc, char **argv);
[[noreturn]] void startup_fatal(const char *format, ...);
void host_state_init(host_state *state, int argc, char **argv);
void create_runtime(host_state *state, int argc, char **argv);
