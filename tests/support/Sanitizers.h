#pragma once
// Whether this test, and the program under test built as it is, runs under AddressSanitizer: its
// runtime reserves terabytes of shadow memory and needs file descriptors of its own, so limits of
// either (ulimit -v, ulimit -n) test the sanitizer rather than the program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif
