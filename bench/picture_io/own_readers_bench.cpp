// Our BMP and Radiance HDR readers beside stb_image reading the same bytes in the same run:
// a 24-bit BMP and a 32-bit bit-field one with alpha in the 108-byte header (both of which stb
// reads) and a run-length RGBE file of
// 12 megapixels. "ratio" is our time over stb's; both hand over a fresh buffer each time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "picture_io/decode.h"
#include "support/noisy_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
using picture_io::PictureKind;
// 12 megapixels; 4000 also fits the two-byte width field in the HDR scanline header.
constexpr std::uint32_t kW = 4000, kH = 3000;

// Sample k of pixel (x, y) of the shared photo-like picture.
std::uint8_t sample(std::uint32_t x, std::uint32_t y, int k) {
    // The picture is made once and holds four bytes per pixel, so a sample is found by plain
    // indexing.
    static const std::vector<std::uint8_t> px = bench_support::noisy_rgba8(kW, kH);
    return px[(std::size_t(y) * kW + x) * 4 + std::size_t(k % 4)];
}

// Writes the low byte first, as BMP needs: 4000 (0x0FA0) becomes A0 0F 00 00. The four bytes must
// already exist in `o`.
void put32(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) o[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

std::vector<std::uint8_t> make_bmp(unsigned bpp) {
    // BMP rows are padded to a multiple of four bytes. At 24 bits 4000 pixels give exactly 12000,
    // but a width of 4001 would give 12003, rounded up to 12004.
    const std::size_t stride = (std::size_t(kW) * bpp / 8 + 3) / 4 * 4;
    const std::size_t header = bpp == 32 ? 14 + 108 : 14 + 40;
    // Zero filling also sets the fields not written below, such as the compression field of the
    // 24-bit file, where 0 means uncompressed.
    std::vector<std::uint8_t> o(header + stride * kH, 0);
    o[0] = 'B', o[1] = 'M';
    put32(o, 2, std::uint32_t(o.size()));
    put32(o, 10, std::uint32_t(header));
    put32(o, 14, std::uint32_t(header - 14));
    put32(o, 18, kW);
    // A positive height means the rows are stored bottom up, so row 0 of the samples is the
    // picture's lowest.
    put32(o, 22, kH);
    o[26] = 1;
    o[28] = std::uint8_t(bpp);
    if (bpp == 32) {
        // Compression 3 says the channels are given by bit masks, which follow at offset 54 in the
        // order red, green, blue, alpha.
        put32(o, 30, 3);
        put32(o, 54, 0x00ff0000);
        put32(o, 58, 0x0000ff00);
        put32(o, 62, 0x000000ff);
        put32(o, 66, 0xff000000);
        put32(o, 70, 0x73524742);  // sRGB
    }
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x)
            for (unsigned k = 0; k < bpp / 8; ++k)
                o[header + y * stride + x * (bpp / 8) + k] = sample(x, y, int(k));
    return o;
}

// New-style run-length scanlines: runs of 3 or more equal bytes, literals between them.
void encode_component(const std::vector<std::uint8_t>& c, std::string& out) {
    std::size_t i = 0;
    while (i < c.size()) {
        std::size_t run = 1;
        while (i + run < c.size() && run < 127 && c[i + run] == c[i]) ++run;
        if (run >= 3) {
            out += char(128 + run);
            out += char(c[i]);
            i += run;
            continue;
        }
        std::size_t lit = 0;
        // A literal ends where three equal bytes begin, so they can go out as a run. It takes at
        // least one byte, since a run of three at `i` was handled above, and so the outer loop
        // moves on. For 5 5 9 9 9 the output is 2 5 5, then 131 9.
        while (i + lit < c.size() && lit < 128) {
            if (i + lit + 2 < c.size() && c[i + lit] == c[i + lit + 1] &&
                c[i + lit] == c[i + lit + 2])
                break;
            ++lit;
        }
        out += char(lit);
        out.append(reinterpret_cast<const char*>(&c[i]), lit);
        i += lit;
    }
}

std::vector<std::uint8_t> make_hdr() {
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(kH) + " +X " +
                    std::to_string(kW) + "\n";
    // One scanline is split into four planes, because this format compresses each component on its
    // own.
    std::vector<std::uint8_t> comp[4];
    for (auto& c : comp) c.resize(kW);
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            // Mantissas fall in 128 to 255, so the top bit is set as in normalised RGBE.
            for (int k = 0; k < 3; ++k) comp[k][x] = std::uint8_t(128 + (sample(x, y, k) >> 1));
            // The exponent climbs from 126 to 129 and stays equal for 1000 pixels at a time,
            // giving the long runs, while the noisy mantissas mostly give literals.
            comp[3][x] = std::uint8_t(126 + (x / 1000));
        }
        // Two bytes of 2 mark a run-length scanline, followed by the width, high byte first: 15
        // and 160 for 4000.
        s += char(2), s += char(2), s += char(kW >> 8), s += char(kW & 0xff);
        for (auto& c : comp) encode_component(c, s);
    }
    return {s.begin(), s.end()};
}

const std::vector<std::uint8_t>& file(int which) {
    // The first call builds all three files, whichever is asked for; `which` must be 0, 1 or 2.
    static const std::vector<std::uint8_t> files[3] = {make_bmp(24), make_bmp(32), make_hdr()};
    return files[which];
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_Read(benchmark::State& state, int which) {
    const auto& f = file(which);
    const PictureKind kind = which == 2 ? PictureKind::radiance_hdr : PictureKind::bmp;
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = picture_io::decode_flat_picture(f, kind, raster::DecodeLimits::opening());
        auto t1 = Clock::now();
        int w = 0, h = 0, c = 0;
        // The HDR file is read as floats, to three channels; the BMPs as bytes, to four channels
        // when the file has alpha, else three.
        void* p =
            which == 2
                ? static_cast<void*>(stbi_loadf_from_memory(f.data(), int(f.size()), &w, &h, &c, 3))
                : static_cast<void*>(stbi_load_from_memory(f.data(), int(f.size()), &w, &h, &c,
                                                           which == 1 ? 4 : 3));
        auto t2 = Clock::now();
        if (!r.ok() || !p || std::uint32_t(w) != kW) state.SkipWithError("a reader failed");
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
        // Checking and freeing fall after t2, so neither reader is charged for them.
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double px = double(kW) * kH * double(state.iterations());
    state.counters["ours_Mpx_s"] = px / ours / 1e6;
    state.counters["stb_Mpx_s"] = px / base / 1e6;
    // Below 1 means our reader took less time than stb.
    state.counters["ratio"] = ours / base;
}

// The library's own time column covers both readers together; only the counters tell them apart.
BENCHMARK_CAPTURE(BM_Read, bmp24, 0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Read, bmp32_bitfields, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Read, hdr_rle, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
