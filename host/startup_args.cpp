// The host's reading of its command line. Main thread, start-up only.
#include <SDL.h>

#include "base/log.h"
#include "host/startup.h"

// Resets every option to false or NULL, then reads the arguments after the program name. Any
// number of leading dashes is stripped, so "-fullscreen" and "--fullscreen" match alike. Unknown
// flags are ignored, and a later "fullscreen" or "windowed" overrides an earlier one.
void parse_host_options(int argc, char **argv, host_options *options) {
  *options = host_options{};
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // Only the first argument without a leading dash becomes the game directory; later ones are
    // dropped. An empty argument also counts, since its first byte is the terminator.
    if (arg[0] != '-') {
      if (!options->game_dir) options->game_dir = arg;
      continue;
    }
    while (*arg == '-') arg++;
    if (SDL_strcmp(arg, "fullscreen") == 0) {
      options->fullscreen = true;
    } else if (SDL_strcmp(arg, "windowed") == 0) {
      options->fullscreen = false;
    } else if (SDL_strcmp(arg, "production") == 0) {
      options->production = true;
    } else if (SDL_strcmp(arg, "no-tick") == 0 || SDL_strcmp(arg, "test") == 0) {
      options->hidden = true;
    }
  }
}

// Each argument that still fits goes in with one blank after it. "running" counts skipped
// arguments as well, so once one is left out, every later one is left out and logged too. The
// written text never passes 254 bytes, which keeps the last byte NUL.
void join_argv(int argc, char **argv, char out[ARGV_STRING_SIZE]) {
  SDL_memset(out, 0, ARGV_STRING_SIZE);
  size_t running = 0;
  size_t written = 0;
  for (int i = 0; i < argc; i++) {
    size_t len = SDL_strlen(argv[i]);
    if (running + len > 253) {
      host_log_exact("WARNING: ARGV is too long. The following argument will not be sent over: %s.", argv[i]);
    } else {
      SDL_memcpy(out + written, argv[i], len);
      written += len;
      out[written++] = ' ';
    }
    running += len + 1;
  }
}

static bool is_small_device_size(int32_t value) {
  return value == 568 || value == 667 || value == 736 || value == 812 || value == 896;
}

// Only the longer side is checked: width when the window is landscape or square, height when
// portrait. 667x375 gives 1280x720, 375x667 gives 720x1280, and 1000x667 keeps its own size.
void logical_size_for_window(int32_t width, int32_t height, int32_t *logical_width, int32_t *logical_height) {
  if (width >= height && is_small_device_size(width)) {
    *logical_width = 1280;
    *logical_height = 720;
  } else if (width < height && is_small_device_size(height)) {
    *logical_width = 720;
    *logical_height = 1280;
  } else {
    *logical_width = width;
    *logical_height = height;
  }
}
