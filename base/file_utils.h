// Formatting into new texts and whole-file access through the virtual file
// system. Runs on any thread; the write directory is process-wide, so every
// switch-and-write holds one lock.
#pragma once
#include <cstdint>

char *lumen_str_printf(const char *format, ...);

// Whole file plus a NUL; free with SDL_free. NULL with length 0 on failure.
char *lumen_read_file(const char *path, uint64_t *length_out);

// Writes into the current write directory; true when every byte was written.
// Files and folders it creates get 0666 and 0777 less the umask; a write
// that fails takes away the file and folders it created.
bool lumen_write_file(int append, const char *path, const void *bytes, uint64_t length);
// Replaces the file whole in the current write directory: written to a
// file of a short name of its own beside it (".lumenforge-<process
// id>.partial"), synced, then renamed over it. True on success; on failure the
// old file is untouched, and the partial file and the folders made for it
// are removed. The file keeps the permissions it had.
bool replace_file(const char *path, const void *bytes, uint64_t length);

// Select `directory` as the write directory and replace (or append to) the
// file under the write-directory lock. 0, writing nothing, when the switch
// fails. A write that fails is logged ("FILES: writing <path> failed").
bool write_file_in(const char *directory, const char *path, const void *bytes, uint64_t length);
bool append_file_in(const char *directory, const char *path, const void *bytes, uint64_t length);

int64_t file_modified_time(const char *path);
bool file_exists(const char *path);

// The lock every writer holds around selecting the write directory and
// writing. Callers that need more than one write in one selection use these.
void write_dir_lock(void);
void write_dir_unlock(void);
// Under the lock: select the directory; true on success.
bool write_dir_select(const char *directory);
