// Change stamps for the hot reload. A path is first looked up by PhysicsFS,
// which refuses "..", absolute names and symbolic links; only then is it
// joined onto the mounted folder PhysicsFS found it in. That folder is kept
// per path, so a later poll costs one native lstat, and looked up again
// whenever the native file is gone. Any thread (one lock around the cache).
#include "base/file_stamp.h"

#include <SDL.h>
#include <physfs.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

const int64_t NANOS_PER_SECOND = 1000000000;
// Scripts can stamp any number of paths; the cache starts over when full.
const size_t MAX_CACHED_PATHS = 4096;

std::mutex cache_mutex;
std::unordered_map<std::string, std::string> native_paths;

// Nanoseconds of a regular native file, or -1.
int64_t lstat_stamp(const std::string &native) {
  struct stat file;
  if (lstat(native.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return -1;
  return (int64_t)file.st_mtim.tv_sec * NANOS_PER_SECOND + file.st_mtim.tv_nsec;
}

// The native path of `path` inside the mounted folder PhysicsFS finds it in;
// empty when it lies in an archive, in no mount, or below a mount point.
std::string native_path_of(const char *path) {
  const char *real_dir = PHYSFS_getRealDir(path);
  if (!real_dir) return std::string();
  const char *mount_point = PHYSFS_getMountPoint(real_dir);
  if (!mount_point || SDL_strcmp(mount_point, "/") != 0) return std::string();
  while (*path == '/') path++;
  return std::string(real_dir) + "/" + path;
}

int64_t physfs_stamp(const char *path) {
  PHYSFS_Stat info;
  if (!PHYSFS_stat(path, &info) || info.modtime < 0) return -1;
  return info.modtime * NANOS_PER_SECOND;
}

}  // namespace

int64_t file_change_stamp(const char *path) {
  if (!path) return -1;
  std::lock_guard<std::mutex> lock(cache_mutex);
  auto cached = native_paths.find(path);
  if (cached != native_paths.end()) {
    int64_t stamp = lstat_stamp(cached->second);
    if (stamp >= 0) return stamp;
    native_paths.erase(cached);
  }
  std::string native = native_path_of(path);
  if (!native.empty()) {
    int64_t stamp = lstat_stamp(native);
    if (stamp >= 0) {
      if (native_paths.size() >= MAX_CACHED_PATHS) native_paths.clear();
      native_paths.emplace(path, native);
      return stamp;
    }
  }
  // Inside an archive, or not a regular file: what PhysicsFS knows.
  return physfs_stamp(path);
}
