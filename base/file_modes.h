// The modes of files and folders the game or the runtime creates: what the
// user's umask allows, as any other program's files. Any thread.
#pragma once
#include <sys/types.h>

// The process's umask, read without changing it (other threads may be
// creating files meanwhile).
mode_t process_umask(void);

// Give a file or folder just created at `native_path` (PhysicsFS creates
// them private) the mode a new one should have: 0666 or 0777 less the umask.
// True on success.
bool widen_new_file(const char *native_path);
bool widen_new_folder(const char *native_path);
