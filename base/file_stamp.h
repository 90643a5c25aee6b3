// A file's change stamp for the hot reload: finer than the whole seconds
// PhysicsFS reports, so two saves within one second still differ. Any thread.
#pragma once
#include <cstdint>

// Nanoseconds of the last modification for a regular file that lies in a
// mounted folder; whole seconds times 1e9 for a file inside an archive;
// -1 when PhysicsFS cannot find the path.
int64_t file_change_stamp(const char *path);
