#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/tile_square_read.h"

namespace tile_square_read_test {

using namespace raster;

namespace {

struct SampleRun {
    std::size_t start, count;
};

// The runs a reader asks for: rows and parts of rows as the tiled reader cuts them (a band of
// the compositor reads 32 rows of a tile, a rect's edge part of each), runs across rows, runs
// that start inside a pixel, and runs reaching past the end.
std::vector<SampleRun> runs_of(std::size_t side, std::size_t spp) {
    const std::size_t line = side * spp, len = line * side;
    std::vector<SampleRun> runs;
    for (std::size_t y = 0; y < side; y += 7)
        for (const auto& [x0, x1] :
             {std::pair{std::size_t(0), side}, {3, side / 2}, {side - 5, side}})
            runs.push_back({(y * side + x0) * spp, (x1 - x0) * spp});
    runs.push_back({0, len});
    runs.push_back({5, 3 * line + 7});
    runs.push_back({line * 10 + 1, spp * 9 + 2});
    runs.push_back({len - 3, 50});
    runs.push_back({len, 10});
    runs.push_back({len + 40, 10});
    return runs;
}

}  // namespace

// Reading a run from what a tile stores gives exactly what the laid-out square gives, bit for
// bit, whatever the part, its fill, its depth and whether its alpha is left out.
TEST(TileSquareRead, ReadsAsTheLaidOutSquare) {
    struct Case {
        const char* what;
        SampleDepth depth;
        Tile::Part part;
    };
    // Part: x, y, width, height, side, spp, fill, stored_spp.
    const Case cases[] = {
        {"opaque rgb u8 square", SampleDepth::u8, {0, 0, 256, 256, 256, 4, 0.0f, 3}},
        {"opaque rgb u8 edge", SampleDepth::u8, {13, 200, 100, 56, 256, 4, 0.0f, 3}},
        {"opaque rgb u16 edge", SampleDepth::u16, {0, 17, 240, 30, 256, 4, 0.0f, 3}},
        {"opaque gray f16 fill", SampleDepth::f16, {5, 0, 40, 64, 64, 2, 0.5f, 1}},
        {"opaque cmyk f32", SampleDepth::f32, {1, 2, 60, 61, 64, 5, 0.0f, 4}},
        {"opaque six samples u8", SampleDepth::u8, {3, 3, 20, 30, 64, 6, 0.25f, 5}},
        {"rgba u8 edge", SampleDepth::u8, {100, 0, 156, 256, 256, 4, 0.0f, 0}},
        {"gray f32 fill one", SampleDepth::f32, {10, 11, 12, 13, 64, 1, 1.0f, 0}},
        {"f32 negative zero fill", SampleDepth::f32, {0, 0, 32, 64, 64, 4, -0.0f, 0}},
        {"u16 fill between levels", SampleDepth::u16, {2, 60, 62, 4, 64, 2, 0.3f, 0}},
        {"empty part", SampleDepth::u8, {0, 0, 0, 0, 64, 4, 0.75f, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto pool = TilePool::create(TilePool::unlimited);
        const Tile::Part& p = k.part;
        SampleBuffer stored(k.depth, std::size_t(p.width) * p.height * p.stored());
        std::mt19937 rng(p.width * 31 + p.y);
        std::uniform_real_distribution<float> any(-0.1f, 1.1f);
        for (std::size_t i = 0; i < stored.size(); ++i) stored.set_f32(i, any(rng));
        const TileRef tile = Tile::make_part(pool, std::move(stored), p);
        const auto square = tile->load();
        const auto kept = tile->load_stored();
        const std::size_t side = p.side, spp = p.spp;
        for (const SampleRun& r : runs_of(side, spp)) {
            SCOPED_TRACE(testing::Message() << "start " << r.start << " count " << r.count);
            std::vector<float> want(r.count, 9.0f), got(r.count, 9.0f);
            const std::size_t n =
                square->read_f32(std::min(r.start, square->size()), want.data(), r.count);
            ASSERT_EQ(read_square_f32(*tile, *kept, r.start, got.data(), r.count), n);
            ASSERT_EQ(std::memcmp(want.data(), got.data(), r.count * sizeof(float)), 0);
        }
    }
}

}  // namespace tile_square_read_test
