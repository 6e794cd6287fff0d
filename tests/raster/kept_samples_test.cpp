// The storage of whole tiles kept for the next buffer of their size: what a new buffer holds
// when it takes a kept block, what is kept at all, the bound, and the giving back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "raster/sample_buffer.h"

using namespace raster;

namespace {

constexpr std::size_t square = std::size_t(tile_size) * tile_size;

bool all_zero(const SampleBuffer& b) {
    const std::uint8_t* p = b.raw_bytes();
    for (std::size_t i = 0; i < b.byte_size(); ++i)
        if (p[i]) return false;
    return true;
}

// Waits until nothing is kept, as the giving back promises within its hold.
bool nothing_kept_within(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (kept_sample_bytes() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

// A buffer that takes the storage of one that went holds zeros, not the samples left in it, at
// every depth; sizes that are not whole tiles are never kept.
TEST(KeptSamples, ANewBufferOnKeptStorageIsZeroAndOnlyWholeTilesAreKept) {
    struct Case {
        SampleDepth depth;
        std::size_t n;
        bool kept;
    } cases[] = {
        {SampleDepth::u8, square * 4, true},       {SampleDepth::u8, square, true},
        {SampleDepth::u16, square * 4, true},      {SampleDepth::f16, square * 3, true},
        {SampleDepth::f32, square * 4, true},      {SampleDepth::f32, square * 8, true},
        {SampleDepth::u8, square * 4 + 1, false},  {SampleDepth::u8, square / 2, false},
        {SampleDepth::u8, 100 * 37 * 4, false},    {SampleDepth::u16, square * 9, false},
        {SampleDepth::f32, square * 4 - 4, false},
    };
    const std::vector<float> ones(square * 9, 0.75f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << depth_name(c.depth) << " n=" << c.n);
        release_kept_samples();
        const std::uint8_t* old_storage = nullptr;
        {
            SampleBuffer used(c.depth, c.n);
            ASSERT_EQ(used.write_f32(std::span<const float>(ones.data(), c.n)), c.n);
            old_storage = used.raw_bytes();
        }
        EXPECT_EQ(kept_sample_bytes(), c.kept ? c.n * bytes_per_sample(c.depth) : 0u);
        {
            SampleBuffer next(c.depth, c.n);
            if (c.kept) {
                EXPECT_EQ(next.raw_bytes(), old_storage) << "the kept block was not taken";
            }
            EXPECT_EQ(kept_sample_bytes(), 0u);
            EXPECT_EQ(next.size(), c.n);
            EXPECT_TRUE(all_zero(next));
            next.write_f32(std::span<const float>(ones.data(), c.n));
        }
        // A buffer of another depth never takes it.
        SampleBuffer other(c.depth == SampleDepth::u8 ? SampleDepth::u16 : SampleDepth::u8, c.n);
        EXPECT_EQ(kept_sample_bytes(), c.kept ? c.n * bytes_per_sample(c.depth) : 0u);
        EXPECT_TRUE(all_zero(other));
    }
}

// A big operation's tiles going at once keep no more than the bound, and all of it goes back
// within the hold.
TEST(KeptSamples, KeptBytesStayWithinTheBoundAndGoBackWithinTheHold) {
    release_kept_samples();
    const std::size_t n = square * 4;
    const std::size_t blocks = std::size_t(kept_sample_byte_limit / n) + 40;
    {
        std::vector<SampleBuffer> tiles;
        for (std::size_t i = 0; i < blocks; ++i) tiles.emplace_back(SampleDepth::u8, n);
    }
    EXPECT_LE(kept_sample_bytes(), kept_sample_byte_limit);
    EXPECT_GT(kept_sample_bytes(), kept_sample_byte_limit - n);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(nothing_kept_within(kept_sample_hold * 5));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, kept_sample_hold / 2)
        << "kept blocks went before their hold";
}

// Threads making and dropping whole tiles side by side (as render and filter workers do) each
// get zeroed storage of their own: no block is handed to two buffers at once.
TEST(KeptSamples, ThreadsTakingAndGivingBackSideBySideEachGetZeroedStorage) {
    std::atomic<int> dirty{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&dirty, t] {
            const SampleDepth depth = t % 2 ? SampleDepth::u8 : SampleDepth::f32;
            const std::vector<float> value(square * 4, float(t + 1) / 10.0f);
            for (int i = 0; i < 60; ++i) {
                SampleBuffer a(depth, square * 4), b(depth, square * 4);
                if (!all_zero(a) || !all_zero(b) || a.raw_bytes() == b.raw_bytes()) ++dirty;
                a.write_f32(value);
                b.write_f32(value);
                if (a.get_f32(square * 4 - 1) != b.get_f32(square * 4 - 1)) ++dirty;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(dirty.load(), 0);
}
