// Exporting a 24-megapixel document (6000 x 4000, RGB, 8 bits, one layer) to PNG and to PSD.
// Baselines in the same run: the bare export encoder on the same flat picture (the bare PSD writer
// on the document for PSD), and a memcpy of the picture's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "corvel_app/encode/encode.h"
#include "corvel_app/encode/encode_steps.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"

namespace {

constexpr std::uint32_t width = 6000, height = 4000;
constexpr double picture_bytes = double(width) * height * 4;

const raster::Document& document() {
    static raster::Document doc = [] {
        raster::Document d;
        d.pool = raster::TilePool::create(raster::TilePool::unlimited);
        d.width = width;
        d.height = height;
        auto img = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                       raster::SampleDepth::u8);
        // A band at a time, so that setting up holds no float copy of the whole canvas.
        for (std::uint32_t y0 = 0; y0 < height; y0 += 256) {
            const std::uint32_t rows = std::min<std::uint32_t>(256, height - y0);
            auto buf = raster::FloatBuffer::filled(width, rows, 4, 1.0f);
            for (std::uint32_t y = 0; y < rows; ++y)
                for (std::uint32_t x = 0; x < width; ++x)
                    for (unsigned c = 0; c < 3; ++c)
                        buf.pixel(x, y)[c] = float((x / 5 + (y0 + y) / 3 + c * 60) % 256) / 255.0f;
            img.write_buffer(0, std::int32_t(y0), buf);
        }
        d.layers.push_back(raster::Layer::make(1, "Photo", raster::PixelContent{std::move(img)}));
        d.next_layer_id = 2;
        return d;
    }();
    return doc;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double memcpy_seconds() {
    std::vector<std::uint8_t> a(std::size_t(picture_bytes), 1), b(a.size());
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    return seconds_since(t0);
}

// The same picture as the export hands the encoder, made once (the time of making it goes to
// `flatten`).
double bare_encoder_seconds(picture_io::ExportFormat format, double& flatten) {
    corvel_app::encode::ExportSettings s;
    s.format = format;
    const auto f0 = std::chrono::steady_clock::now();
    auto copy = corvel_app::encode::apply_export_settings(document(), s);
    auto flat = corvel_app::encode::flatten_for_export(*copy, s);
    flatten = seconds_since(f0);
    if (!flat) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    auto bytes = picture_io::encode_export_picture(flat->picture, flat->kind, flat->options);
    benchmark::DoNotOptimize(bytes);
    return seconds_since(t0);
}

// The PSD writer on the document itself.
double bare_writer_seconds() {
    psd::PsdMemorySink sink;
    const auto t0 = std::chrono::steady_clock::now();
    auto st = psd::write_psd_document(document(), sink);
    benchmark::DoNotOptimize(st);
    return seconds_since(t0);
}

void run_export(benchmark::State& state, picture_io::ExportFormat format) {
    const raster::Document& doc = document();
    corvel_app::encode::ExportSettings s;
    s.format = format;
    double flatten = 0;
    const double bare = format == picture_io::ExportFormat::psd
                            ? bare_writer_seconds()
                            : bare_encoder_seconds(format, flatten);
    const double copy = memcpy_seconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto bytes = corvel_app::encode::encode_document_file(doc, s);
        const double secs = seconds_since(t0);
        if (!bytes) {
            state.SkipWithError(bytes.error().c_str());
            return;
        }
        state.counters["ours_ms"] = secs * 1000;
        state.counters["MB/s"] = picture_bytes / secs / 1e6;
        state.counters["file_MB"] = double(bytes->size()) / 1e6;
        state.counters["memcpy_MB/s"] = picture_bytes / copy / 1e6;
        state.counters["vs_memcpy"] = copy / secs;
        if (bare > 0) {
            state.counters["encoder_ms"] = bare * 1000;
            state.counters["vs_encoder"] = bare / secs;
        }
        if (flatten > 0) state.counters["flatten_ms"] = flatten * 1000;
    }
}

void BM_ExportPng(benchmark::State& state) {
    run_export(state, picture_io::ExportFormat::png);
}
void BM_ExportPsd(benchmark::State& state) {
    run_export(state, picture_io::ExportFormat::psd);
}

}  // namespace

BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportPsd)->Unit(benchmark::kMillisecond)->Iterations(1);
