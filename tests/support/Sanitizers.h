#pragma once
// Whether this test program is built with ThreadSanitizer (gcc defines
// __SANITIZE_THREAD__, clang answers __has_feature). Tests that measure what
// the sanitizer distorts, or that meet locks it cannot see, ask this.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
