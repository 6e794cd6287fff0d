// Memory on the opening road. Each header bomb of the tests (a tiny file announcing gigabytes)
// is decoded and its peak extra memory printed beside the file's size and the size it
// announces, which is what a decoder that fills its whole buffer first would take. Then a
// large real PNG and TIFF are decoded by decode_flat_picture beside the road the decoder took
// before (the whole zeroed buffer first, then libpng's or libtiff's rows into it), time and
// peak of each measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <png.h>
#include <tiffio.h>

#include "picture_io/decode.h"
#include "picture_io/export.h"
#include "support/noisy_picture.h"
#include "support/resident.h"

namespace {

using Clock = std::chrono::steady_clock;
using picture_io::PictureKind;

// The peak resident size is set back to the present one; extra() is what was held beyond it.
struct Peak {
    std::uint64_t before;
    Peak() {
        bench_support::reset_peak_resident();
        before = bench_support::resident_kib();
    }
    double extra_mib() const {
        const std::uint64_t p = bench_support::peak_resident_kib();
        return p > before ? double(p - before) / 1024.0 : 0.0;
    }
};

std::vector<std::uint8_t> read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

void BM_HeaderBomb(benchmark::State& state, const char* file, double announced_mib) {
    const auto bytes =
        read(std::string(LUMARA_SOURCE_DIR) + "/tests/corvel_app_file_tasks/bombs/" + file);
    if (bytes.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const Peak p;
        auto r = picture_io::decode_flat_picture(bytes, picture_io::sniff_picture_kind(bytes),
                                                 raster::DecodeLimits::opening());
        if (r.ok()) state.SkipWithError("a bomb was decoded");
        peak = std::max(peak, p.extra_mib());
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["peak_extra_MiB"] = peak;
    state.counters["announced_MiB"] = announced_mib;
}

constexpr std::uint32_t kW = 8000, kH = 6000;

// A photo-like 8-bit RGBA picture as PNG, and a 16-bit RGB one as uncompressed TIFF.
const std::vector<std::uint8_t>& file(PictureKind kind) {
    static std::vector<std::uint8_t> png, tiff;
    auto& f = kind == PictureKind::png ? png : tiff;
    if (!f.empty()) return f;
    raster::FlatPicture p;
    p.width = kW;
    p.height = kH;
    p.mode = raster::ColourMode::rgb;
    const bool is_png = kind == PictureKind::png;
    p.extra_channels = is_png ? 1 : 0;
    const std::size_t n = std::size_t(kW) * kH * p.samples_per_pixel();
    p.samples =
        raster::SampleBuffer(is_png ? raster::SampleDepth::u8 : raster::SampleDepth::u16, n);
    const std::vector<std::uint8_t> px = bench_support::noisy_rgba8(kW, kH);
    const unsigned spp = p.samples_per_pixel();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = px[i / spp * 4 + i % spp];
        if (is_png)
            p.samples.u8()[i] = v;
        else
            p.samples.u16()[i] = std::uint16_t(v * 257u + (i & 0xff));
    }
    picture_io::EncodeOptions o;
    f = *picture_io::encode_export_picture(p, kind, o);
    return f;
}

// The decoder's earlier road: the whole picture zeroed first, then the library's rows into it.
std::vector<std::uint8_t> earlier_png(const std::vector<std::uint8_t>& f) {
    struct Src {
        const std::vector<std::uint8_t>* f;
        std::size_t pos;
    } src{&f, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<Src*>(png_get_io_ptr(p));
        std::memcpy(out, s->f->data() + s->pos, n);
        s->pos += n;
    });
    png_read_info(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    const std::uint32_t h = png_get_image_height(png, info);
    std::vector<std::uint8_t> out(stride * h);
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y) rows[y] = out.data() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::vector<std::uint16_t> earlier_tiff(const std::vector<std::uint8_t>& f) {
    static const std::string path = [&] {
        std::string p = "/tmp/lumara-bench-open-memory.tif";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        return p;
    }();
    TIFF* t = TIFFOpen(path.c_str(), "r");
    const std::size_t stride = std::size_t(TIFFScanlineSize64(t)) / 2;
    std::vector<std::uint16_t> out(stride * kH);
    for (std::uint32_t y = 0; y < kH; ++y) TIFFReadScanline(t, out.data() + y * stride, y, 0);
    TIFFClose(t);
    return out;
}

void BM_LargeDecode(benchmark::State& state, PictureKind kind) {
    const auto& f = file(kind);
    double ours = 0, earlier = 0, ours_peak = 0, earlier_peak = 0, decoded = 0;
    for (auto _ : state) {
        {
            const Peak p;
            const auto t0 = Clock::now();
            auto r = picture_io::decode_flat_picture(f, kind, raster::DecodeLimits::opening());
            ours += std::chrono::duration<double>(Clock::now() - t0).count();
            ours_peak = std::max(ours_peak, p.extra_mib());
            if (!r.ok()) state.SkipWithError("decode failed");
            if (r.ok()) decoded = double(r->picture.samples.byte_size()) / 1048576.0;
        }
        {
            const Peak p;
            const auto t0 = Clock::now();
            if (kind == PictureKind::png)
                benchmark::DoNotOptimize(earlier_png(f).data());
            else
                benchmark::DoNotOptimize(earlier_tiff(f).data());
            earlier += std::chrono::duration<double>(Clock::now() - t0).count();
            earlier_peak = std::max(earlier_peak, p.extra_mib());
        }
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["earlier_ms"] = earlier / n * 1e3;
    state.counters["ratio"] = ours / earlier;
    state.counters["decoded_MiB"] = decoded;
    state.counters["ours_peak_MiB"] = ours_peak;
    state.counters["earlier_peak_MiB"] = earlier_peak;
}

BENCHMARK_CAPTURE(BM_HeaderBomb, png_40000_rgba8, "png_40000_rgba8.png", 6103.5)->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaderBomb, png_30000_rgba16_interlaced, "png_30000_rgba16_interlaced.png",
                  6866.5)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaderBomb, tiff_40000_rgba8_strip, "tiff_40000_rgba8_strip.tif", 6103.5)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaderBomb, tiff_30000_rgba16_strip_deflate,
                  "tiff_30000_rgba16_strip_deflate.tif", 6866.5)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaderBomb, tiff_40000_rgb16_tiled, "tiff_40000_rgb16_tiled.tif", 9155.3)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaderBomb, tiff_30000_rgba8_tiled, "tiff_30000_rgba8_tiled.tif", 3433.2)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LargeDecode, png_rgba8, PictureKind::png)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LargeDecode, tiff_rgb16, PictureKind::tiff)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
