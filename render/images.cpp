// Image plumbing: decoding files of the virtual file system (any thread) and
// PNG encoding (main thread).
#include "render/images.h"
#include <SDL.h>
#include <physfs.h>
#include <stb_image.h>
#include <cstdlib>

namespace {

int read_callback(void *user, char *data, int size) {
  PHYSFS_sint64 got = PHYSFS_readBytes(static_cast<PHYSFS_File *>(user), data, static_cast<PHYSFS_uint64>(size));
  return got < 0 ? 0 : static_cast<int>(got);
}

void skip_callback(void *user, int n) {
  PHYSFS_File *file = static_cast<PHYSFS_File *>(user);
  PHYSFS_sint64 at = PHYSFS_tell(file);
  if (at < 0) return;
  PHYSFS_sint64 to = at + n;
  PHYSFS_seek(file, static_cast<PHYSFS_uint64>(to < 0 ? 0 : to));
}

int eof_callback(void *user) {
  return PHYSFS_eof(static_cast<PHYSFS_File *>(user)) ? 1 : 0;
}

}  // namespace

uint8_t *lmf_load_image(const char *path, int *width_out, int *height_out) {
  if (!path) return NULL;
  PHYSFS_File *file = PHYSFS_openRead(path);
  if (!file) return NULL;
  stbi_io_callbacks callbacks = {read_callback, skip_callback, eof_callback};
  int width = 0, height = 0, channels = 0;
  stbi_uc *pixels = stbi_load_from_callbacks(&callbacks, file, &width, &height, &channels, 4);
  PHYSFS_close(file);
  if (!pixels) return NULL;
  // stb accepts a header that names no pixels ("P6" and no digits gives
  // 0 x 0); nobody can draw or upload that, so it is not an image.
  if (width <= 0 || height <= 0) {
    stbi_image_free(pixels);
    return NULL;
  }
  if (width_out) *width_out = width;
  if (height_out) *height_out = height;
  return pixels;
}

void lmf_free_image(void *pixels) {
  stbi_image_free(pixels);
}
