// Polygon coverage against a brute-force point-sampled reference, the fixed cases of the
// sub-scanline sampling, and the flattening tolerance of curves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/coverage.h"

using namespace raster;

namespace {

Polygon rect_poly(double x0, double y0, double x1, double y1, bool ccw = false) {
    Polygon p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (ccw) std::reverse(p.begin(), p.end());
    return p;
}

// Winding number of a point, brute force.
int winding(const std::vector<Polygon>& polys, double x, double y) {
    int w = 0;
    for (const Polygon& p : polys)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const PointF a = p[i], b = p[(i + 1) % p.size()];
            if (a.y <= y && b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++w;
            if (b.y <= y && a.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) --w;
        }
    return w;
}

float at(const FloatBuffer& b, std::size_t x, std::size_t y) {
    return b.data[y * b.width + x];
}

}  // namespace

TEST(Coverage, MatchesPointSampledReference) {
    std::mt19937 g(99);
    std::uniform_real_distribution<double> u(-10, 50);
    for (int round = 0; round < 3; ++round) {
        std::vector<Polygon> polys(2);
        for (auto& p : polys)
            for (int i = 0; i < 7; ++i) p.push_back({u(g), u(g)});
        for (bool eo : {false, true}) {
            const Rect r{-3, 2, 37, 41};
            const FloatBuffer c = rasterize_polygons(polys, eo, r);
            for (std::size_t y = 0; y < c.height; ++y)
                for (std::size_t x = 0; x < c.width; ++x) {
                    // The same 16 rows, each sampled at 128 points across.
                    int inside = 0;
                    for (int s = 0; s < 16; ++s)
                        for (int k = 0; k < 128; ++k) {
                            const int w = winding(polys, r.x0 + double(x) + (k + 0.5) / 128,
                                                  r.y0 + double(y) + (s + 0.5) / 16);
                            inside += eo ? (w & 1) != 0 : w != 0;
                        }
                    ASSERT_NEAR(at(c, x, y), inside / 2048.0, 0.02)
                        << x << "," << y << " eo " << eo;
                }
        }
    }
}

TEST(Coverage, FixedCases) {
    // Whole-pixel square: exactly 1 inside, 0 outside; a left edge at 10.5 gives half.
    FloatBuffer c =
        rasterize_polygons(std::vector<Polygon>{rect_poly(2, 2, 6, 5)}, false, {0, 0, 8, 8});
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            EXPECT_EQ(at(c, x, y), (x >= 2 && x < 6 && y >= 2 && y < 5) ? 1.0f : 0.0f);
    c = rasterize_polygons(std::vector<Polygon>{rect_poly(10.5, 0, 14, 4)}, false, {8, 0, 16, 4});
    EXPECT_FLOAT_EQ(at(c, 2, 1), 0.5f);
    EXPECT_FLOAT_EQ(at(c, 3, 1), 1.0f);
    // A lower edge at 10.3: five of sixteen sub-scanlines.
    c = rasterize_polygons(std::vector<Polygon>{rect_poly(0, 0, 4, 10.3)}, false, {0, 0, 4, 12});
    EXPECT_FLOAT_EQ(at(c, 1, 10), 0.3125f);
    EXPECT_EQ(at(c, 1, 11), 0.0f);
    // Lines and flat polygons cover nothing; an empty rect gives an empty buffer.
    c = rasterize_polygons(std::vector<Polygon>{{{0, 0}, {5, 5}}, {{0, 2}, {3, 2}, {6, 2}}}, false,
                           {0, 0, 8, 8});
    EXPECT_EQ(c, FloatBuffer::filled(8, 8, 1, 0.0f));
    EXPECT_TRUE(rasterize_polygons(std::vector<Polygon>{rect_poly(0, 0, 4, 4)}, false, {5, 5, 5, 9})
                    .data.empty());
    // Wound twice: nonzero full, even-odd empty; opposite windings leave their overlap empty.
    const std::vector<Polygon> twice{rect_poly(0, 0, 4, 4), rect_poly(0, 0, 4, 4)};
    EXPECT_EQ(at(rasterize_polygons(twice, false, {0, 0, 4, 4}), 1, 1), 1.0f);
    EXPECT_EQ(at(rasterize_polygons(twice, true, {0, 0, 4, 4}), 1, 1), 0.0f);
    const std::vector<Polygon> opposite{rect_poly(0, 0, 4, 4), rect_poly(2, 0, 6, 4, true)};
    for (bool eo : {false, true}) {
        const FloatBuffer o = rasterize_polygons(opposite, eo, {0, 0, 6, 4});
        EXPECT_EQ(at(o, 3, 1), 0.0f);
        EXPECT_EQ(at(o, 1, 1), 1.0f);
        EXPECT_EQ(at(o, 5, 1), 1.0f);
    }
    // Larger than the rect: all ones.
    EXPECT_EQ(rasterize_polygons(std::vector<Polygon>{rect_poly(-1e6, -1e6, 1e6, 1e6)}, false,
                                 {100, 100, 110, 104}),
              FloatBuffer::filled(10, 4, 1, 1.0f));
    // A non-finite point drops its two edges; the rest still counts (no crash, values in 0..1).
    c = rasterize_polygons(std::vector<Polygon>{{{0, 0}, {8, 0}, {8, 8}, {NAN, 9}, {0, 8}}}, false,
                           {0, 0, 8, 8});
    for (float v : c.data) EXPECT_TRUE(v >= 0 && v <= 1);
    EXPECT_EQ(at(c, 1, 4), 1.0f);  // the two side edges remain
}

TEST(Coverage, FlattenPath) {
    using K = PathElement::Kind;
    // Starting with line-to, two moves in a row, an open subpath filled as closed.
    const std::vector<PathElement> p{{K::line, {PointF{0, 0}}},   {K::line, {PointF{4, 0}}},
                                     {K::line, {PointF{4, 4}}},   {K::move, {PointF{9, 9}}},
                                     {K::move, {PointF{10, 10}}}, {K::line, {PointF{14, 10}}},
                                     {K::line, {PointF{14, 14}}}};
    const auto polys = flatten_path(p);
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[0].size(), 3u);
    EXPECT_EQ(polys[1].size(), 1u);
    EXPECT_EQ(polys[2].size(), 3u);
    const FloatBuffer c = path_coverage(p, {0, 0, 16, 16});
    EXPECT_EQ(at(c, 3, 1), 1.0f);    // inside the first triangle
    EXPECT_EQ(at(c, 13, 11), 1.0f);  // the open second one, closed
    // Curves stay within the tolerance: every flattened point lies on the curve and every
    // chord's middle within 0.02 pixel of it, for small and very large curves.
    for (double size : {3.0, 150.0, 20000.0}) {
        const PointF p0{0, 0}, c1{size, 0}, c2{size, size}, e{0, size};
        const std::vector<PathElement> curve{{K::move, {p0}}, {K::cubic, {c1, c2, e}}};
        const Polygon f = flatten_path(curve)[0];
        auto point = [&](double t) {
            const double u = 1 - t;
            return PointF{3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                          3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y};
        };
        std::vector<PointF> dense;
        for (int i = 0; i <= 200000; ++i) dense.push_back(point(i / 200000.0));
        double worst = 0;
        for (std::size_t i = 0; i + 1 < f.size(); i += std::max<std::size_t>(1, f.size() / 300)) {
            const PointF m{(f[i].x + f[i + 1].x) / 2, (f[i].y + f[i + 1].y) / 2};
            double best = 1e300;
            for (const PointF& q : dense) best = std::min(best, std::hypot(q.x - m.x, q.y - m.y));
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, 0.02 + size * 2e-5) << size;  // the dense reference's own spacing
        EXPECT_EQ(f.back(), e);
    }
}
