// LUMEN_UNDER_ASAN is 1 in the sanitizer build (scripts/check-sanitized.sh),
// which runs everything several times slower and has its own stack limits:
// the host sizes the simulation thread's stack by it, and tests take fewer
// rounds there or leave out bounds that only the plain build measures.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LUMEN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMEN_UNDER_ASAN 1
#endif
#endif
#ifndef LUMEN_UNDER_ASAN
#define LUMEN_UNDER_ASAN 0
#endif
