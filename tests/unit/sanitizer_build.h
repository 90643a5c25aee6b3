// LUMEN_TEST_UNDER_ASAN is 1 in the sanitizer build, which runs the
// interpreter many times slower (instrumented for coverage too), so tests
// can take fewer rounds there or leave out bounds that only the plain build
// measures.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LUMEN_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMEN_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef LUMEN_TEST_UNDER_ASAN
#define LUMEN_TEST_UNDER_ASAN 0
#endif
