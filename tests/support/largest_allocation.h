#pragma once
// The largest single allocation since the last reset, seen through the address sanitizer's
// hook. Decoding libraries allocate at the sizes a file states without touching the pages, so
// resident memory misses what this sees. Without the sanitizer nothing is measured.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own hook (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace test_support {

inline std::atomic<std::size_t> largest_allocation_seen{0};

#if defined(__SANITIZE_ADDRESS__)
inline void note_allocation(const volatile void*, std::size_t n) {
    std::size_t seen = largest_allocation_seen.load();
    while (n > seen && !largest_allocation_seen.compare_exchange_weak(seen, n)) {
    }
}
inline void note_free(const volatile void*) {}
// Whether the hook is in place: installed on the first question.
inline bool allocations_measured() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
    return installed;
}
#else
inline bool allocations_measured() {
    return false;
}
#endif

inline void reset_largest_allocation() {
    (void)allocations_measured();
    largest_allocation_seen = 0;
}
inline std::size_t largest_allocation() {
    return largest_allocation_seen.load();
}

}  // namespace test_support
