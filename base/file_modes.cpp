// The modes of files and folders the game or the runtime creates. Any thread.
#include "base/file_modes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

mode_t process_umask(void) {
  // Linux reports it in the process status; umask() itself can only be read
  // by setting it, which would race with other threads creating files.
  FILE *status = fopen("/proc/self/status", "re");
  if (status) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && fgets(line, sizeof(line), status)) {
      found = sscanf(line, "Umask: %o", &mask) == 1;
    }
    fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  // Without /proc: set the most private mask for the moment it takes, so a
  // file created meanwhile is never less private than asked.
  mode_t mask = umask(077);
  umask(mask);
  return mask;
}

bool widen_new_file(const char *native_path) {
  return native_path && chmod(native_path, 0666 & ~process_umask()) == 0;
}

bool widen_new_folder(const char *native_path) {
  return native_path && chmod(native_path, 0777 & ~process_umask()) == 0;
}
