// glibc gives every block of 128 KB or more a mapping of its own and hands
// the free top of its heap back to the system once 128 KB of it are free.
// The interpreter's large blocks come and go with its collector: an Array of
// 10,000 values (160 KB) or a Hash of 10,000 keys made and dropped each tick
// took fresh pages each time, and each new page is a fault (uniq of 10,000
// Strings, 200 rounds: 35,000 faults, two to three times its time; 1,350
// faults with these settings, bench/RESULTS.md). Blocks up to 4 MB now come
// from the heap and up to 32 MB of freed memory stays there for reuse;
// larger blocks (decoded images, sounds) keep their own mappings and go back
// to the system when freed.
#include "host/memory_settings.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void apply_memory_settings() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}
