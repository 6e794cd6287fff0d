#pragma once
// A 32-bit word threads sleep on and are woken by, with no lock taken: a wake returns at once and
// never waits for the threads it woke to run (Linux futexes, private to the process).
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace common {

// Sleeps while `word` holds `expected`; may return early, so callers look again.
inline void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE,
                    expected, nullptr, nullptr, 0);
}

// Wakes up to `threads` threads asleep on `word`.
inline void futex_wake(std::atomic<std::uint32_t>& word, int threads) {
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads,
                    nullptr, nullptr, 0);
}

}  // namespace common
