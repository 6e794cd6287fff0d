// The polygon rasteriser beside the row-bucket one it replaced (kept here as the baseline),
// in the same run: glyphs of a 40-pixel text filled one by one over their own pixels, as text
// layers fill them, and a line of such glyphs filled in one go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/composite/row_bucket_reference.h"  // tests/: the replaced rasteriser
#include "raster/coverage.h"

using namespace raster;

namespace {

using reference::glyph_like;
using reference::row_bucket_reference;

// Forty glyphs of about 30 x 40 pixels at different fractions of a pixel.
std::vector<std::vector<Polygon>> glyphs() {
    std::vector<std::vector<Polygon>> out;
    for (int i = 0; i < 40; ++i)
        out.push_back(glyph_like(15.0 + 0.37 * i, 20.0 + 0.11 * i, 12, 96));
    return out;
}

std::vector<Polygon> line_of_glyphs() {
    std::vector<Polygon> out;
    for (int i = 0; i < 60; ++i)
        for (Polygon& p : glyph_like(15.3 + 29.7 * i, 20.4, 12, 96)) out.push_back(std::move(p));
    return out;
}

template <bool Baseline>
void BM_Glyphs(benchmark::State& state) {
    const auto all = glyphs();
    const Rect rect{0, 0, 32, 42};
    for (auto _ : state)
        for (const auto& g : all) {
            FloatBuffer c = Baseline ? row_bucket_reference(g, false, rect)
                                     : rasterize_polygons(g, false, rect);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(all.size()));
    if (Baseline) state.SetLabel("baseline");
}
BENCHMARK(BM_Glyphs<true>)->Name("BM_GlyphsRowBuckets")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Glyphs<false>)->Name("BM_GlyphsActiveEdges")->Unit(benchmark::kMicrosecond);

template <bool Baseline>
void BM_Line(benchmark::State& state) {
    const auto line = line_of_glyphs();
    const Rect rect{0, 0, 1800, 42};
    for (auto _ : state) {
        FloatBuffer c = Baseline ? row_bucket_reference(line, false, rect)
                                 : rasterize_polygons(line, false, rect);
        benchmark::DoNotOptimize(c);
    }
    if (Baseline) state.SetLabel("baseline");
}
BENCHMARK(BM_Line<true>)->Name("BM_LineRowBuckets")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Line<false>)->Name("BM_LineActiveEdges")->Unit(benchmark::kMicrosecond);

}  // namespace
