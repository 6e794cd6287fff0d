// The document writer and reader on a 100-layer, 24-megapixel document, beside a memcpy of
// the same sample bytes.
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

#include "records/document_json.h"

using namespace raster;

namespace {

// The one document that every case here shares. BM_MemcpyBaseline is registered first and calls
// fixture() before its loop, so a full run builds the layers outside any timing.
struct Fixture {
    std::shared_ptr<TilePool> pool = TilePool::create(TilePool::unlimited);
    Document doc;
    std::uint64_t bytes = 0;
    Fixture() {
        doc.pool = pool;
        doc.width = 6000;
        doc.height = 4000;
        // 100 layers of 240,000 pixels each: 24 megapixels of layer content in all.
        std::mt19937 rng(1);
        for (std::uint32_t i = 0; i < 100; ++i) {
            TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
            FloatBuffer b = FloatBuffer::filled(600, 400, 4, 0.5f);
            // The step of 97 leaves remainder 1 when divided by 4, so the changed samples fall on
            // channel 0, 1, 2, 3 in turn. The fixed seed gives the same document in each run.
            for (std::size_t k = 0; k < b.data.size(); k += 97)
                b.data[k] = float(rng() % 255) / 255.0f;
            // A 10 x 10 grid without overlap: layer index 37 goes to x = 4200, y = 1200.
            img.write_buffer(int(i % 10) * 600, int(i / 10) * 400, b);
            // Counts the whole tiles a layer touches, one byte per sample, not just its 240,000
            // written pixels.
            bytes += img.tile_count() * tile_pixels * 4;
            doc.layers.push_back(
                Layer::make(i + 1, "Layer " + std::to_string(i + 1), PixelContent{img}));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MemcpyBaseline(benchmark::State& st) {
    std::vector<std::uint8_t> a(fixture().bytes), b(fixture().bytes);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations() * a.size()));
}

void BM_WriteDocumentJson(benchmark::State& st) {
    for (auto _ : st)
        benchmark::DoNotOptimize(
            records::write_document_json(fixture().doc, std::nullopt, nullptr));
    // All three cases divide by the same raw tile bytes, so their rates compare directly whatever
    // size the written form has.
    st.SetBytesProcessed(std::int64_t(st.iterations() * fixture().bytes));
}

void BM_ReadDocumentJson(benchmark::State& st) {
    // Written once before the loop, so only reading is timed.
    auto j = records::write_document_json(fixture().doc, std::nullopt, nullptr).value();
    for (auto _ : st)
        benchmark::DoNotOptimize(records::read_document_json(j.document, j.chunks, fixture().pool));
    st.SetBytesProcessed(std::int64_t(st.iterations() * fixture().bytes));
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocumentJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDocumentJson)->Unit(benchmark::kMillisecond)->Iterations(3);
