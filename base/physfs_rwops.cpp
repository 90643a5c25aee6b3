// Read-only SDL_RWops adapter over PHYSFS_File.
#include "base/physfs_rwops.h"

#include <physfs.h>

// physfs_rwops_open_read stores the PHYSFS_File in data1, and each callback reads it back through
// this.
static PHYSFS_File *rw_file(SDL_RWops *rw) { return (PHYSFS_File *)rw->hidden.unknown.data1; }

static Sint64 rw_size(SDL_RWops *rw) { return PHYSFS_fileLength(rw_file(rw)); }

// The absolute target is the base (0 for SET, the current position for CUR, the length for END)
// plus offset. END with offset -10 on a 100-byte file seeks to 90. Failures return SDL_SetError's
// -1.
static Sint64 rw_seek(SDL_RWops *rw, Sint64 offset, int whence) {
  PHYSFS_File *file = rw_file(rw);
  Sint64 base = 0;
  if (whence == RW_SEEK_CUR) {
    base = PHYSFS_tell(file);
  } else if (whence == RW_SEEK_END) {
    base = PHYSFS_fileLength(file);
  } else if (whence != RW_SEEK_SET) {
    return SDL_SetError("Unknown seek origin");
  }
  if (base < 0) return SDL_SetError("Can't find position in file");
  Sint64 target = base + offset;
  if (target < 0) return SDL_SetError("Seek before start of file");
  if (!PHYSFS_seek(file, (PHYSFS_uint64)target)) {
    return SDL_SetError("%s", PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
  }
  return target;
}

// Returns whole items only. With size 4 and count 3, reading 10 bytes returns 2, and the last 2
// bytes are consumed but not counted. Errors and end of file both give 0.
static size_t rw_read(SDL_RWops *rw, void *ptr, size_t size, size_t count) {
  if (size == 0) return 0;
  PHYSFS_sint64 got = PHYSFS_readBytes(rw_file(rw), ptr, (PHYSFS_uint64)size * count);
  return got <= 0 ? 0 : (size_t)got / size;
}

static size_t rw_write(SDL_RWops *, const void *, size_t, size_t) {
  SDL_SetError("File is read-only");
  return 0;
}

// The SDL_RWops is freed even when closing the file fails, so it must not be used after this.
static int rw_close(SDL_RWops *rw) {
  int ok = PHYSFS_close(rw_file(rw));
  SDL_FreeRW(rw);
  return ok ? 0 : -1;
}

SDL_RWops *physfs_rwops_open_read(const char *path) {
  PHYSFS_File *file = PHYSFS_openRead(path);
  if (!file) return NULL;
  SDL_RWops *rw = SDL_AllocRW();
  // Closing the file here keeps it from leaking when the SDL_RWops cannot be allocated.
  if (!rw) {
    PHYSFS_close(file);
    return NULL;
  }
  rw->size = rw_size;
  rw->seek = rw_seek;
  rw->read = rw_read;
  rw->write = rw_write;
  rw->close = rw_close;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = file;
  return rw;
}
