// Formatting into new texts and whole-file reads and writes through PhysicsFS.
// Any thread; the process-wide write directory is switched only under one lock.
#include "base/file_utils.h"

#include <SDL.h>
#include <errno.h>
#include <physfs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "base/file_modes.h"
#include "base/log.h"

namespace {

// Constant-initialised, so usable from any thread at any time.
std::mutex write_dir_mutex;

bool write_in(const char *directory, int append, const char *path, const void *bytes, uint64_t length) {
  write_dir_lock();
  bool ok = write_dir_select(directory) &&
           (append ? lumen_write_file(1, path, bytes, length) : replace_file(path, bytes, length));
  write_dir_unlock();
  if (!ok) {
    PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_FILES, "writing %s failed%s%s", path ? path : "(no name)",
             code ? ": " : "", code ? PHYSFS_getErrorByCode(code) : "");
  }
  return ok;
}

// The native path of a path PhysicsFS has accepted in the write directory:
// it holds no "..", "." or symbolic link, so joining is safe.
char *native_write_path(const char *path) {
  const char *directory = PHYSFS_getWriteDir();
  return directory ? lumen_str_printf("%s/%s", directory, path) : NULL;
}

bool native_path_missing(const char *native_path) {
  struct stat info;
  return native_path && lstat(native_path, &info) != 0 && errno == ENOENT;
}

// The folder part of a path ("a/b" of "a/b/c.txt"), "" when it has none;
// NULL without memory.
char *folder_of(const char *path) {
  char *folder = SDL_strdup(path);
  if (!folder) return NULL;
  char *slash = SDL_strrchr(folder, '/');
  *(slash ? slash : folder) = '\0';
  return folder;
}

// Makes the missing folders of `folder` one level at a time, so each gets
// the mode a new folder has (PhysicsFS makes them private); PhysicsFS
// still judges every level ("..", symbolic links). Answers the length of
// the shallowest level it made, 0 when it made none, so that a write that
// fails can take them away again.
size_t make_directories(const char *folder) {
  char *level = SDL_strdup(folder);
  if (!level) return 0;
  size_t made_from = 0;
  for (char *cursor = level;; cursor++) {
    char ending = *cursor;
    if (ending != '/' && ending != '\0') continue;
    *cursor = '\0';
    // An empty level ("/a", "a//b") names no new folder.
    if (cursor > level && cursor[-1] != '/') {
      char *native = native_write_path(level);
      if (native_path_missing(native) && PHYSFS_mkdir(level)) {
        widen_new_folder(native);
        if (made_from == 0) made_from = (size_t)(cursor - level);
      }
      SDL_free(native);
    }
    *cursor = ending;
    if (ending == '\0') break;
  }
  SDL_free(level);
  return made_from;
}

// Takes away the folders make_directories made for `folder`: the deepest
// first, up to the shallowest one it made, each only while empty.
void remove_new_directories(const char *folder, size_t made_from) {
  if (made_from == 0) return;
  char *level = SDL_strdup(folder);
  if (!level) return;
  while (SDL_strlen(level) >= made_from) {
    if (level[SDL_strlen(level) - 1] != '/') PHYSFS_delete(level);
    char *slash = SDL_strrchr(level, '/');
    if (!slash) break;
    *slash = '\0';
  }
  SDL_free(level);
}

// Writes into a path whose folders exist. With `widen_new`, a file this
// creates gets the mode a new file has. A file this creates is taken away
// again when the write fails.
bool write_bytes(int append, const char *path, const void *bytes, uint64_t length, bool widen_new) {
  char *native = native_write_path(path);
  bool created = native_path_missing(native);
  PHYSFS_File *file = append ? PHYSFS_openAppend(path) : PHYSFS_openWrite(path);
  if (!file) {
    SDL_free(native);
    return false;
  }
  PHYSFS_sint64 written = 0;
  if (length > 0) written = PHYSFS_writeBytes(file, bytes, length);
  int closed = PHYSFS_close(file);
  bool ok = written >= 0 && static_cast<uint64_t>(written) == length && closed;
  if (created && !ok) {
    PHYSFS_delete(path);
  } else if (created && widen_new) {
    widen_new_file(native);
  }
  SDL_free(native);
  return ok;
}

// A path that names a folder ("a/", "") is no file to write.
bool names_a_file(const char *path) {
  size_t length = path ? SDL_strlen(path) : 0;
  return length > 0 && path[length - 1] != '/';
}

// True when PhysicsFS takes the path as a name (no ".", "..", ":" or "\\"
// in it, no symbolic link on the way): the partial file beside it was
// judged with the same folders, but the file's own name is judged here, as
// it is joined onto the native path for the rename.
bool acceptable_name(const char *path) {
  PHYSFS_Stat info;
  return PHYSFS_stat(path, &info) || PHYSFS_getLastErrorCode() == PHYSFS_ERR_NOT_FOUND;
}

void sync_parent_directory(const char *native_path) {
  char *parent = SDL_strdup(native_path);
  if (!parent) return;
  char *slash = SDL_strrchr(parent, '/');
  if (slash) *slash = '\0';
  int fd = open(slash ? parent : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  SDL_free(parent);
}

}  // namespace

char *lumen_str_printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = SDL_vsnprintf(NULL, 0, format, args);
  va_end(args);

  char *text = NULL;
  if (length >= 0) text = static_cast<char *>(SDL_malloc(static_cast<size_t>(length) + 1));
  if (text && SDL_vsnprintf(text, static_cast<size_t>(length) + 1, format, again) != length) {
    SDL_free(text);
    text = NULL;
  }
  va_end(again);
  return text;
}

char *lumen_read_file(const char *path, uint64_t *length_out) {
  if (length_out) *length_out = 0;
  PHYSFS_Stat stat;
  if (!path || !PHYSFS_stat(path, &stat)) return NULL;
  // A directory is no file to read (and a pipe could block for ever).
  if (stat.filetype != PHYSFS_FILETYPE_REGULAR) return NULL;
  if (stat.filesize < 0 || static_cast<uint64_t>(stat.filesize) >= SIZE_MAX) return NULL;
  uint64_t size = static_cast<uint64_t>(stat.filesize);

  char *text = static_cast<char *>(SDL_malloc(static_cast<size_t>(size) + 1));
  if (!text) return NULL;
  PHYSFS_File *file = PHYSFS_openRead(path);
  if (!file) {
    SDL_free(text);
    return NULL;
  }
  PHYSFS_sint64 got = PHYSFS_readBytes(file, text, size);
  PHYSFS_close(file);
  if (got < 0 || static_cast<uint64_t>(got) < size) {
    SDL_free(text);
    return NULL;
  }
  text[size] = '\0';
  if (length_out) *length_out = size;
  return text;
}

bool lumen_write_file(int append, const char *path, const void *bytes, uint64_t length) {
  if (!names_a_file(path)) return false;
  char *folder = folder_of(path);
  if (!folder) return false;
  size_t made_from = make_directories(folder);
  bool ok = write_bytes(append, path, bytes, length, true);
  if (!ok) remove_new_directories(folder, made_from);
  SDL_free(folder);
  return ok;
}

bool replace_file(const char *path, const void *bytes, uint64_t length) {
  if (!names_a_file(path) || !acceptable_name(path)) return false;
  char *folder = folder_of(path);
  if (!folder) return false;
  // A short name of its own beside the file: the file's name with an
  // ending added could pass the longest name the file system takes.
  // Writes are one at a time under the write-directory lock, so one name
  // per process is enough.
  char *partial = lumen_str_printf("%s%s.lumenforge-%d.partial", folder, *folder ? "/" : "", (int)getpid());
  if (!partial) {
    SDL_free(folder);
    return false;
  }
  size_t made_from = make_directories(folder);
  // Closing a written file syncs it to the disk (PhysicsFS flushes with
  // fsync), so it is whole before it takes the old one's place.
  // The partial file stays private until it has the mode the file will keep.
  bool ok = write_bytes(0, partial, bytes, length, false);
  char *native_partial = ok ? native_write_path(partial) : NULL;
  char *native_final = ok ? native_write_path(path) : NULL;
  // A symbolic link in the file's place stays refused, as PhysicsFS refuses it.
  struct stat existing;
  bool exists = native_final && lstat(native_final, &existing) == 0;
  bool is_link = exists && S_ISLNK(existing.st_mode);
  ok = native_partial && native_final && !is_link;
  // A replaced file keeps its permissions (a write drops set-user-ID and the
  // like, so they are not carried over); a new one gets a new file's.
  if (ok && exists) {
    chmod(native_partial, existing.st_mode & 0777);
  } else if (ok) {
    widen_new_file(native_partial);
  }
  ok = ok && rename(native_partial, native_final) == 0;
  if (ok) {
    sync_parent_directory(native_final);
  } else {
    PHYSFS_delete(partial);
    remove_new_directories(folder, made_from);
  }
  SDL_free(native_partial);
  SDL_free(native_final);
  SDL_free(partial);
  SDL_free(folder);
  return ok;
}

bool write_file_in(const char *directory, const char *path, const void *bytes, uint64_t length) {
  return write_in(directory, 0, path, bytes, length);
}

bool append_file_in(const char *directory, const char *path, const void *bytes, uint64_t length) {
  return write_in(directory, 1, path, bytes, length);
}

int64_t file_modified_time(const char *path) {
  PHYSFS_Stat stat;
  if (!path || !PHYSFS_stat(path, &stat)) return -1;
  return stat.modtime;
}

bool file_exists(const char *path) {
  return path && PHYSFS_exists(path);
}

void write_dir_lock(void) {
  write_dir_mutex.lock();
}

void write_dir_unlock(void) {
  write_dir_mutex.unlock();
}

bool write_dir_select(const char *directory) {
  if (!directory) return false;
  return PHYSFS_setWriteDir(directory) != 0;
}
