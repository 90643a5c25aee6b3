// How the C library's allocator keeps memory: set once, first thing at
// start-up.
#pragma once

// Keeps blocks of up to 4 MB in the allocator's heap and up to 32 MB of
// freed memory there for reuse (glibc; elsewhere nothing changes).
void apply_memory_settings();
