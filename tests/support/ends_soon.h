#pragma once
// Whether a read that might wait on a pipe for ever ends within a few seconds: the read runs on
// a thread of its own, and one still waiting is then let go by a writer that opens the pipe and
// closes it at once, so the test fails instead of hanging.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace test_support {

inline bool ends_soon(const std::function<void()>& read, const std::filesystem::path& fifo,
                      std::chrono::milliseconds within = std::chrono::seconds(3)) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([&read, done] {
        read();
        *done = true;
    });
    const auto until = std::chrono::steady_clock::now() + within;
    while (!*done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ended = *done;
    // The writer may come before the reader's open: it retries until the read is let go.
    while (!*done) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    t.join();
    return ended;
}

}  // namespace test_support
