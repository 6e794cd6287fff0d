// The active-edge rasteriser against the row-bucket one it replaced (kept here as the
// reference): the same coverage on glyph-like, self-intersecting, sliver, huge and empty
// polygons under both fill rules; and both against point sampling on small ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "raster/composite/row_bucket_reference.h"
#include "raster/coverage.h"

using namespace raster;

namespace {

using reference::glyph_like;
using reference::row_bucket_reference;

std::vector<Polygon> star(double cx, double cy, double r, int points) {
    Polygon p;  // every second vertex: the outline crosses itself
    for (int i = 0; i < points; ++i) {
        const double t = 2 * 3.14159265358979323846 * (i * 2 % points) / points;
        p.push_back({cx + r * std::sin(t), cy - r * std::cos(t)});
    }
    return {p};
}

std::vector<Polygon> random_polygons(std::uint32_t seed, int count, int vertices, double lo,
                                     double hi) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<Polygon> out(static_cast<std::size_t>(count));
    for (auto& p : out)
        for (int i = 0; i < vertices; ++i) p.push_back({u(g), u(g)});
    return out;
}

// A row of glyph-like outlines, as a line of text filled in one go: many crossings per row.
std::vector<Polygon> text_line(int glyphs) {
    std::vector<Polygon> out;
    for (int i = 0; i < glyphs; ++i)
        for (Polygon& p : glyph_like(6.3 + 11.7 * i, 20.4, 4.6, 48)) out.push_back(std::move(p));
    return out;
}

int winding(std::span<const Polygon> polys, double x, double y) {
    int w = 0;
    for (const Polygon& p : polys)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const PointF a = p[i], b = p[(i + 1) % p.size()];
            if (a.y <= y && b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++w;
            if (b.y <= y && a.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) --w;
        }
    return w;
}

}  // namespace

TEST(CoverageRewrite, MatchesTheRowBucketRasteriser) {
    struct Row {
        std::string name;
        std::vector<Polygon> polys;
        Rect rect;
    };
    const std::vector<Row> rows{
        {"glyph", glyph_like(20.3, 21.7, 12.1, 96), {0, 0, 44, 44}},
        {"glyph clipped", glyph_like(20.3, 21.7, 12.1, 96), {9, 13, 30, 29}},
        {"small glyph", glyph_like(4.47, 5.13, 2.9, 40), {0, 0, 10, 11}},
        {"line of text", text_line(40), {0, 0, 480, 40}},
        {"star", star(30, 30, 25, 7), {0, 0, 60, 60}},
        {"star of many points", star(64.5, 64.5, 60, 101), {0, 0, 130, 130}},
        {"random", random_polygons(7, 3, 9, -10, 50), {-3, 2, 37, 41}},
        {"random, many crossings", random_polygons(11, 6, 40, 0, 64), {0, 0, 64, 64}},
        {"slivers",
         {{{1.01, 0.2}, {1.03, 0.2}, {1.04, 9.7}, {1.02, 9.7}},
          {{0.5, 3.001}, {9.5, 3.001}, {9.5, 3.002}, {0.5, 3.002}},
          {{4.2, 5.0}, {4.2001, 5.0}, {7.9, 5.03}}},
         {0, 0, 10, 10}},
        {"sample rows exactly",
         {{{0.25, 2.03125}, {6.75, 2.03125}, {6.75, 5.09375}, {0.25, 5.09375}}},
         {0, 0, 8, 8}},
        {"huge coordinates",
         {{{-4e8, -3e8}, {5e8, -2e8}, {1.0e3 + 0.37, 2e8}, {-1e8, 4e8}},
          {{1e7 + 0.5, 1e7 + 0.25}, {1e7 + 30.5, 1e7 + 3.25}, {1e7 + 12.5, 1e7 + 29.75}}},
         {980, -20, 1040, 30}},
        {"far from the origin",
         glyph_like(1e7 + 20.3, -2e6 + 21.7, 12.1, 96),
         {10000000, -2000000, 10000044, -1999956}},
        {"empty", {}, {0, 0, 8, 8}},
        {"degenerate", {{{0, 0}, {5, 5}}, {{0, 2}, {3, 2}, {6, 2}}, {{1, 1}}}, {0, 0, 8, 8}},
        {"outside the rect", glyph_like(200, 200, 10, 32), {0, 0, 16, 16}},
    };
    for (const Row& r : rows)
        for (bool eo : {false, true}) {
            SCOPED_TRACE(r.name + (eo ? " even-odd" : " nonzero"));
            const FloatBuffer want = row_bucket_reference(r.polys, eo, r.rect);
            const FloatBuffer got = rasterize_polygons(r.polys, eo, r.rect);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            float worst = 0;
            for (std::size_t i = 0; i < got.data.size(); ++i)
                worst = std::max(worst, std::abs(got.data[i] - want.data[i]));
            // Ties between crossings are ordered as a stable sort orders them, so the sums
            // are the same ones, added in the same order.
            EXPECT_EQ(worst, 0.0f);
        }
}

TEST(CoverageRewrite, SmallPolygonsMatchPointSampling) {
    // Each of the 16 sub-scanlines of a pixel sampled at 256 points across: the coverage of a
    // row of samples is exact across, so the two agree within the sampling step.
    const std::vector<std::vector<Polygon>> cases{
        glyph_like(6.2, 6.6, 4.3, 36),
        star(7.5, 7.5, 7, 5),
        random_polygons(3, 2, 8, -2, 14),
        {{{2.1, 0.3}, {2.35, 0.3}, {2.4, 13.8}, {2.15, 13.8}}}};
    const Rect r{0, 0, 14, 14};
    for (std::size_t n = 0; n < cases.size(); ++n)
        for (bool eo : {false, true}) {
            const FloatBuffer c = rasterize_polygons(cases[n], eo, r);
            for (std::size_t y = 0; y < c.height; ++y)
                for (std::size_t x = 0; x < c.width; ++x) {
                    int inside = 0;
                    for (int s = 0; s < 16; ++s)
                        for (int k = 0; k < 256; ++k) {
                            const int w = winding(cases[n], double(x) + (k + 0.5) / 256,
                                                  double(y) + (s + 0.5) / 16);
                            inside += eo ? (w & 1) != 0 : w != 0;
                        }
                    ASSERT_NEAR(c.data[y * c.width + x], inside / 4096.0, 0.01)
                        << "case " << n << " at " << x << "," << y << " eo " << eo;
                }
        }
}
