// For fuzz targets that read through the virtual file system: a private
// temporary directory, mounted once, and each input written into it.
#pragma once
#include <physfs.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes the input to `name` in the mounted directory; the path to read it by
// is `name` itself.
inline void fuzz_put_file(const char *name, const uint8_t *data, size_t size) {
  static const std::string directory = [] {
    char pattern[] = "/tmp/lumenforge_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    PHYSFS_init(nullptr);
    PHYSFS_mount(pattern, nullptr, 1);
    return std::string(pattern);
  }();
  FILE *out = fopen((directory + "/" + name).c_str(), "wb");
  if (!out) abort();
  fwrite(data, 1, size, out);
  fclose(out);
}
