#pragma once
// The functions that stand in front of the C library's for a FailingDisk (failing_disk.h).
// Include this header in one source of a test binary only: it defines them.
#include "support/failing_disk.h"

extern "C" ssize_t write(int fd, const void* data, size_t n) {
    std::unique_lock<std::mutex> held;
    if (test_support::on_failing_disk(fd, held)) {
        test_support::disk_state().writes.push_back(n);
        std::uint64_t& room = test_support::disk_state().room;
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (n > room) n = size_t(room);
        const long written = ::syscall(SYS_write, fd, data, n);
        if (written > 0) room -= std::uint64_t(written);
        return written;
    }
    return ::syscall(SYS_write, fd, data, n);
}

extern "C" int fsync(int fd) {
    std::unique_lock<std::mutex> held;
    if (test_support::on_failing_disk(fd, held) && test_support::disk_state().broken_flush) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t bytes, unsigned int flags) {
    std::unique_lock<std::mutex> held;
    if (test_support::on_failing_disk(fd, held))
        test_support::disk_state().started.push_back(
            {std::uint64_t(offset), std::uint64_t(bytes), flags});
    return int(::syscall(SYS_sync_file_range, fd, offset, bytes, flags));
}

// Claimed space comes out of the room as written bytes do; none is claimed when it does not fit.
extern "C" int fallocate(int fd, int mode, off_t offset, off_t len) {
    std::unique_lock<std::mutex> held;
    if (test_support::on_failing_disk(fd, held)) {
        std::uint64_t& room = test_support::disk_state().room;
        if (std::uint64_t(len) > room) {
            errno = ENOSPC;
            return -1;
        }
        room -= std::uint64_t(len);
    }
    return int(::syscall(SYS_fallocate, fd, mode, offset, len));
}
