// SDL_RWops over a file of the virtual file system, for SDL's own readers
// (controller mappings, WAV files). Any thread.
#pragma once
#include <SDL.h>

// NULL when the file cannot be opened. SDL_RWclose closes the file.
SDL_RWops *physfs_rwops_open_read(const char *path);
