// The tile-by-tile fill of a text's glyph coverage against the plain fill of the same coverage
// summed over the whole rect: exactly the same samples, in every layout a layer may have.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/render.h"
#include "corvel_app/ops_live/text_coverage_fill.h"
#include "fixtures.h"

namespace {

using corvel_app::ops::CoveragePiece;
using raster::FloatBuffer;
using raster::Rect;

// Pieces of random coverage, a few of them overlapping, some crossing tile seams, of odd
// widths, with zeros, values below 2^-100, values just around the 8-bit steps and sums past 1.
std::vector<FloatBuffer> random_pieces(std::mt19937& rng, std::vector<CoveragePiece>& at) {
    std::uniform_int_distribution<int> side(1, 61), x(230, 560), y(180, 300), kind(0, 9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<FloatBuffer> parts(60);
    for (FloatBuffer& p : parts) {
        p = FloatBuffer::filled(std::size_t(side(rng)), std::size_t(side(rng)), 1, 0.0f);
        for (float& v : p.data) {
            switch (kind(rng)) {
                case 0:
                    v = 0;
                    break;
                case 1:
                    v = 1e-35f * unit(rng);
                    break;  // below 2^-100: the quotient path
                case 2:
                    v = (float(int(unit(rng) * 255)) + 0.5f) / 255.0f;
                    break;
                case 3:
                    v = 1;
                    break;
                default:
                    v = unit(rng);
                    break;
            }
        }
    }
    for (const FloatBuffer& p : parts) at.push_back({&p, x(rng), y(rng)});
    return parts;
}

// The pieces added up in their order over `rect`, each sum held at 1: what the tile fill sums.
FloatBuffer summed(const Rect& rect, const std::vector<CoveragePiece>& pieces) {
    FloatBuffer out = FloatBuffer::filled(rect.width(), rect.height(), 1, 0.0f);
    for (const CoveragePiece& p : pieces)
        for (std::size_t py = 0; py < p.coverage->height; ++py)
            for (std::size_t px = 0; px < p.coverage->width; ++px) {
                const std::int64_t X = p.x0 + std::int64_t(px), Y = p.y0 + std::int64_t(py);
                if (X < rect.x0 || Y < rect.y0 || X >= rect.x1 || Y >= rect.y1) continue;
                float& d =
                    out.data[std::size_t(Y - rect.y0) * out.width + std::size_t(X - rect.x0)];
                d = std::min(d + p.coverage->data[py * p.coverage->width + px], 1.0f);
            }
    return out;
}

TEST(TextCoverageFill, TilesGiveTheSamplesOfOnePlainFill) {
    using raster::ColourMode;
    using raster::SampleDepth;
    struct Row {
        ColourMode mode;
        SampleDepth depth;
        records::Rgb colour;
        bool painted_before;  // a tile already there is blended into, not written afresh
    } rows[] = {
        {ColourMode::rgb, SampleDepth::u8, {0.78f, 0.16f, 0.35f}, false},
        {ColourMode::rgb, SampleDepth::u8, {1.0f, 0.0f, 0.5f}, false},
        // A colour on the edge of an 8-bit step: its bytes follow each pixel's coverage.
        {ColourMode::rgb, SampleDepth::u8, {std::nextafter(0.5f, 0.0f), 0.25f, 0.999f}, false},
        {ColourMode::rgb, SampleDepth::u8, {0.2f, 0.6f, 0.9f}, true},
        {ColourMode::gray, SampleDepth::u8, {0.5f, 0.5f, 0.5f}, false},
        {ColourMode::cmyk, SampleDepth::u8, {0.2f, 0.6f, 0.9f}, false},
        {ColourMode::rgb, SampleDepth::u16, {0.78f, 0.16f, 0.35f}, false},
    };
    std::mt19937 rng(56);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.mode)) + " depth " + std::to_string(int(r.depth)) +
                     (r.painted_before ? " over paint" : ""));
        const raster::Document doc = ops_test::document(800, 600, r.mode, r.depth);
        std::vector<CoveragePiece> pieces;
        const std::vector<FloatBuffer> parts = random_pieces(rng, pieces);
        const Rect rect{240, 190, 590, 340};  // clips some pieces on every side
        std::vector<float> colour = corvel_app::ops::live_mode_colour(doc, r.colour);
        colour.push_back(1.0f);

        raster::TiledImage got = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
        if (r.painted_before) {
            std::vector<float> under = colour;
            under[0] = 0.1f, under.back() = 0.5f;
            const Rect band{200, 250, 700, 270};
            corvel_app::ops::fill_with_coverage(
                got, band, under, FloatBuffer::filled(band.width(), band.height(), 1, 0.7f));
        }
        raster::TiledImage want = got;
        corvel_app::ops::fill_covered_tiles(got, rect, colour, pieces);
        corvel_app::ops::fill_with_coverage(want, rect, colour, summed(rect, pieces));
        const Rect all{0, 0, 800, 600};
        EXPECT_EQ(got.content_bounds(), want.content_bounds());
        const FloatBuffer a = got.read_rect(all), b = want.read_rect(all);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.data.size(); ++i) differ += a.data[i] != b.data[i];
        EXPECT_EQ(differ, 0u);
    }
}

}  // namespace
