// The row store every decoder writes into: rows in any order become the same picture as a
// brute-force buffer, memory is taken only for the rows asked for, and a store kept in bands
// gives its memory back as it is read.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "picture_io/decode_detail.h"
#include "raster/picture_tiler.h"

namespace {

using picture_io::detail::PictureRows;
using raster::ColourMode;
using raster::SampleDepth;

enum class Order : std::uint8_t { top_down, bottom_up, twice_per_channel, every_third };

TEST(PictureRows, AnyOrderGivesTheSamePictureAsOneBuffer) {
    struct Case {
        std::uint32_t w, h;
        ColourMode mode;
        std::uint8_t extra;
        SampleDepth depth;
        Order order;
    } cases[] = {
        {1, 1, ColourMode::gray, 0, SampleDepth::u8, Order::top_down},
        {7, 300, ColourMode::rgb, 1, SampleDepth::u16, Order::bottom_up},
        {5000, 90, ColourMode::rgb, 0, SampleDepth::u8, Order::twice_per_channel},
        {33, 1000, ColourMode::gray, 1, SampleDepth::f32, Order::every_third},
        {3, 2, ColourMode::cmyk, 0, SampleDepth::f16, Order::top_down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " order " << int(c.order));
        auto started =
            PictureRows::start(c.w, c.h, c.mode, c.extra, c.depth, raster::DecodeLimits::opening());
        ASSERT_TRUE(started.ok());
        PictureRows rows = std::move(started).value();
        const std::size_t rb = rows.row_bytes();
        std::vector<std::uint8_t> expected(rb * c.h, 0);
        const auto write = [&](std::uint32_t y, std::uint8_t salt) {
            std::uint8_t* r = rows.row(y);
            ASSERT_NE(r, nullptr);
            for (std::size_t i = 0; i < rb; ++i) {
                // The second visit of a row changes part of it, as a planar file's next plane.
                if (salt && i % 2) continue;
                r[i] = std::uint8_t(y * 31 + i * 7 + salt);
                expected[y * rb + i] = r[i];
            }
        };
        for (std::uint32_t k = 0; k < c.h; ++k) {
            switch (c.order) {
                case Order::top_down:
                    write(k, 0);
                    break;
                case Order::bottom_up:
                    write(c.h - 1 - k, 0);
                    break;
                case Order::twice_per_channel:
                    write(k, 0);
                    break;
                case Order::every_third:
                    if (k % 3 == 0) write(k, 0);
                    break;
            }
        }
        if (c.order == Order::twice_per_channel)
            for (std::uint32_t y = 0; y < c.h; ++y) write(y, 1);
        auto p = std::move(rows).commit();
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p->width, c.w);
        EXPECT_EQ(p->height, c.h);
        EXPECT_EQ(p->mode, c.mode);
        EXPECT_EQ(p->extra_channels, c.extra);
        ASSERT_EQ(p->samples.depth(), c.depth);
        ASSERT_EQ(p->samples.byte_size(), expected.size());
        EXPECT_EQ(std::memcmp(p->samples.raw_bytes(), expected.data(), expected.size()), 0);
    }
}

TEST(PictureRows, MemoryFollowsTheRowsAskedFor) {
    // 40000 x 40000 RGBA: six gigabytes announced.
    auto started = PictureRows::start(40000, 40000, ColourMode::rgb, 1, SampleDepth::u8,
                                      raster::DecodeLimits::opening());
    ASSERT_TRUE(started.ok());
    PictureRows rows = std::move(started).value();
    EXPECT_EQ(rows.bytes_held(), 0u);
    ASSERT_NE(rows.row(0), nullptr);
    EXPECT_LE(rows.bytes_held(), 2 * rows.row_bytes());
    // However far down a row lies, only its band is taken.
    ASSERT_NE(rows.row(39999), nullptr);
    EXPECT_LE(rows.bytes_held(), 2 * rows.row_bytes() + (std::uint64_t(17) << 20));
    // Rows up to any point cost at most twice what they hold.
    for (std::uint32_t y = 1; y < 1000; ++y) ASSERT_NE(rows.row(y), nullptr);
    EXPECT_LE(rows.bytes_held(), 2 * 1000 * rows.row_bytes() + (std::uint64_t(17) << 20));
}

TEST(PictureRows, BandsReadOnceAreGivenBack) {
    auto started = PictureRows::start(2000, 3000, ColourMode::gray, 0, SampleDepth::u16,
                                      raster::DecodeLimits::opening());
    ASSERT_TRUE(started.ok());
    PictureRows rows = std::move(started).value();
    rows.keep_in_bands();
    for (std::uint32_t y = 0; y < 3000; ++y) ASSERT_NE(rows.row(y), nullptr);
    const std::uint64_t all = rows.bytes_held();
    EXPECT_GE(all, 3000u * rows.row_bytes());
    rows.release_above(1500);
    EXPECT_LT(rows.bytes_held(), all);
    EXPECT_GE(rows.bytes_held(), 1500u * rows.row_bytes());
    rows.release_above(3000);
    EXPECT_EQ(rows.bytes_held(), 0u);
}

TEST(PictureRows, RefusesWhatTheLimitsRefuse) {
    auto too_wide = PictureRows::start(300001, 1, ColourMode::rgb, 0, SampleDepth::u8,
                                       raster::DecodeLimits::opening());
    ASSERT_FALSE(too_wide.ok());
    EXPECT_EQ(too_wide.error(),
              raster::ImageWriteError::too_large("one side is longer than allowed"));
    auto empty = PictureRows::start(0, 5, ColourMode::rgb, 0, SampleDepth::u8,
                                    raster::DecodeLimits::opening());
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), raster::ImageWriteError::damaged("the image has no pixels"));
}

// Keeps a copy of every band it is handed, and hands the buffer back to be filled again: with
// its rows still in it, as the tiler does, or emptied.
struct RecordingSink final : raster::PictureRowSink {
    bool keep_rows = true;
    std::vector<std::pair<std::uint32_t, raster::FlatPicture>> bands;
    void rows_ready(const raster::FlatPicture&, std::uint32_t) override { ADD_FAILURE(); }
    void stop(bool) override {}
    raster::FlatPicture band_ready(raster::FlatPicture&& band, std::uint32_t first) override {
        bands.emplace_back(first, band);
        raster::FlatPicture back = std::move(band);
        if (!keep_rows) back.samples.u8().clear();
        return back;
    }
};

// Fed to a sink, the rows arrive in bands of 256 from the top, each as written (rows never
// asked for as zeros, also in a band buffer used before, with its old rows or emptied),
// whatever order they were written in within the rows not yet final; a row handed over cannot
// be asked for again.
TEST(PictureRows, FedRowsArriveInBandsAsWritten) {
    for (const bool keep_rows : {true, false}) {
        SCOPED_TRACE(keep_rows ? "buffers back with their rows" : "buffers back emptied");
        const std::uint32_t w = 301, h = 1100;
        auto started = PictureRows::start(w, h, ColourMode::rgb, 1, SampleDepth::u8,
                                          raster::DecodeLimits::opening());
        ASSERT_TRUE(started.ok());
        PictureRows rows = std::move(started).value();
        RecordingSink sink;
        sink.keep_rows = keep_rows;
        rows.feed(&sink);
        const std::size_t rb = rows.row_bytes();
        std::vector<std::uint8_t> expected(rb * h, 0);
        // Rows of tiles 384 high, written column by column; rows 700 to 709 never asked for.
        for (std::uint32_t y0 = 0; y0 < h; y0 += 384) {
            const std::uint32_t y1 = std::min(h, y0 + 384);
            for (std::uint32_t half = 0; half < 2; ++half)
                for (std::uint32_t y = y0; y < y1; ++y) {
                    if (y >= 700 && y < 710) continue;
                    std::uint8_t* row = rows.row(y);
                    ASSERT_NE(row, nullptr);
                    for (std::size_t i = half * rb / 2; i < (half + 1) * rb / 2; ++i)
                        row[i] = expected[y * rb + i] = std::uint8_t(y * 7 + i);
                }
            ASSERT_TRUE(rows.done_through(y1));
            EXPECT_EQ(rows.row(y0), nullptr) << "row " << y0 << " was handed over";
        }
        auto committed = std::move(rows).commit();
        ASSERT_TRUE(committed.ok());
        EXPECT_EQ(committed->width, w);
        EXPECT_EQ(committed->height, h);
        EXPECT_TRUE(committed->samples.empty());
        ASSERT_EQ(sink.bands.size(), 5u);
        std::vector<std::uint8_t> got;
        for (std::size_t i = 0; i < sink.bands.size(); ++i) {
            const auto& [first, band] = sink.bands[i];
            EXPECT_EQ(first, i * 256);
            EXPECT_EQ(band.height, std::min<std::uint32_t>(256, h - first));
            EXPECT_EQ(band.width, w);
            EXPECT_EQ(band.extra_channels, 1u);
            const auto& v = band.samples.u8();
            ASSERT_EQ(v.size(), band.height * rb);
            got.insert(got.end(), v.begin(), v.end());
        }
        EXPECT_TRUE(got == expected);
    }
}

// Fed, a picture announced huge holds only the rows asked for.
TEST(PictureRows, FedMemoryFollowsTheRowsAskedFor) {
    auto started = PictureRows::start(40000, 40000, ColourMode::rgb, 1, SampleDepth::u8,
                                      raster::DecodeLimits::opening());
    ASSERT_TRUE(started.ok());
    PictureRows rows = std::move(started).value();
    RecordingSink sink;
    rows.feed(&sink);
    const auto resident_kib = [] {
        std::ifstream f("/proc/self/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
        return 0ull;
    };
    const auto before = resident_kib();
    for (std::uint32_t y = 0; y < 3; ++y) ASSERT_NE(rows.row(y), nullptr);
    EXPECT_LT(resident_kib(), before + 16 * 1024);
    EXPECT_TRUE(sink.bands.empty());
}

}  // namespace
