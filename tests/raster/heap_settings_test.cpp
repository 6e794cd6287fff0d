// The allocator's limits for pixel work: a result's new tiles reuse the pages its last one let
// go, and memory a big operation frees still goes back to the system beyond the kept limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "raster/heap_settings.h"

namespace heap_settings_test {

namespace {

long page_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

long resident_bytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

volatile int sink = 0;

// `count` blocks of `bytes`, each written whole as a new tile's samples are.
std::vector<std::unique_ptr<char[]>> written_blocks(std::size_t count, std::size_t bytes) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        blocks.emplace_back(new char[bytes]);
        std::memset(blocks.back().get(), int(i + 1), bytes);
        sink = sink + blocks.back()[bytes - 1];  // kept, not folded away with its delete
    }
    return blocks;
}

}  // namespace

TEST(HeapSettings, NewTilesAfterAResultWentReuseItsPagesAndABigFreeGoesBack) {
    if (!raster::keep_working_blocks_in_heap())
        GTEST_SKIP() << "this allocator takes no settings (a sanitizer's)";
    struct Case {
        const char* what;
        std::size_t count, bytes;
    } cases[] = {
        {"8-bit RGBA tiles", 128, std::size_t(256) << 10},
        {"float RGBA tiles", 32, std::size_t(1) << 20},
        {"a filter's working windows", 3, std::size_t(10) << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long pages = long(c.count * c.bytes / std::size_t(sysconf(_SC_PAGESIZE)));
        // The last result's, let go at once: within the kept limit, as one worker's share is.
        written_blocks(c.count, c.bytes);
        const long f0 = page_faults();
        written_blocks(c.count, c.bytes);
        EXPECT_LT(page_faults() - f0, pages / 10) << "of " << pages << " pages";
    }
    // 400 MB of tiles let go: all but the kept limit goes back to the system at once.
    const long before = resident_bytes();
    written_blocks(1600, std::size_t(256) << 10);
    EXPECT_LT(resident_bytes() - before, long(raster::heap_keep_limit) + (16l << 20));
    // The same made by eight workers, each in a heap of its own, and let go on this thread as
    // a replaced result's tiles are.
    {
        std::vector<std::vector<std::unique_ptr<char[]>>> made(8);
        std::vector<std::thread> workers;
        for (auto& m : made)
            workers.emplace_back([&m] { m = written_blocks(200, std::size_t(256) << 10); });
        for (auto& w : workers) w.join();
    }
    EXPECT_LT(resident_bytes() - before, long(raster::heap_keep_limit) + (16l << 20))
        << "the workers' heaps kept what their tiles let go";
}

}  // namespace heap_settings_test
