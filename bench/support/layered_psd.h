#pragma once
// Layered RGB PSD files made byte by byte for the benchmarks that open them: 8-bit layers of
// runs, noise or photo-like content (ramps, noise, hard edges, a varying transparency) in
// PackBits or zip, over a merged image, in the file's own layout.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "psd/psd_builder.h"
#include "psd/writer_channel.h"
#include "support/noisy_picture.h"

namespace bench_support {

using psd_test::Bytes;
using psd_test::Out;

// A PackBits plane of the row table `table` and the rows `rows`.
inline Bytes packed(const Out& table, const Out& rows) {
    Bytes out(2 + table.b.size() + rows.b.size());
    out[1] = 1;  // PackBits
    std::copy(table.b.begin(), table.b.end(), out.begin() + 2);
    std::copy(rows.b.begin(), rows.b.end(), out.begin() + 2 + std::ptrdiff_t(table.b.size()));
    return out;
}

// One PackBits plane: each row repeats runs of 128 samples whose value follows x, y and seed.
inline Bytes rle_plane(std::uint32_t w, std::uint32_t h, unsigned seed, bool psb) {
    Out table, rows;
    table.psb = psb;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::size_t start = rows.b.size();
        for (std::uint32_t x = 0; x < w; x += 128) {
            std::uint32_t n = std::min<std::uint32_t>(128, w - x);
            rows.u8(std::uint8_t(257 - n));
            rows.u8((x / 128 * 13 + y + seed * 29) & 255);
        }
        std::size_t n = rows.b.size() - start;
        psb ? table.u32(std::uint32_t(n)) : table.u16(unsigned(n));
    }
    return packed(table, rows);
}

// A PackBits plane of one value throughout.
inline Bytes rle_fill(std::uint32_t w, std::uint32_t h, std::uint8_t value, bool psb) {
    Out table, rows;
    table.psb = psb;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::size_t start = rows.b.size();
        for (std::uint32_t x = 0; x < w; x += 128) {
            rows.u8(std::uint8_t(257 - std::min<std::uint32_t>(128, w - x)));
            rows.u8(value);
        }
        std::size_t n = rows.b.size() - start;
        psb ? table.u32(std::uint32_t(n)) : table.u16(unsigned(n));
    }
    return packed(table, rows);
}

// A raw plane of noise, as a photo's fine detail is to a compressor.
inline Bytes noise_plane(std::uint32_t w, std::uint32_t h, unsigned seed) {
    Bytes out(2 + std::size_t(w) * h);
    std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (std::size_t i = 2; i < out.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        out[i] = std::uint8_t(x >> 24);
    }
    return out;
}

// A PackBits plane of a photo: colour channels ramp smoothly, carry the noise of
// noisy_picture.h and cross hard edges (rectangles of another tone); the alpha channel (`alpha`)
// rises and falls across the layer, with clear holes and opaque bands. PackBits finds almost no
// runs in it, as in a photo, so the decoder copies literals nearly all the way.
inline Bytes photo_plane(std::uint32_t w, std::uint32_t h, unsigned seed, bool alpha, bool psb) {
    Out table, rows;
    table.psb = psb;
    std::vector<std::uint8_t> row(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const int n = bench_support::pixel_noise(x, y, seed);
            const bool edge = ((x + seed * 37) / 173 + (y + seed * 11) / 131) % 3 == 0;
            int v;
            if (alpha) {
                const double wave = 127.5 + 127.5 * std::sin(double(x) * 0.013 + double(seed));
                v = (y / 97 + seed) % 5 == 0 ? 0 : (x / 211) % 4 == 1 ? 255 : int(wave) + n - 8;
            } else {
                v = int((x + y / 2 + seed * 53) % 512) / 2 + n * 2 + (edge ? 60 : 0);
            }
            row[x] = std::uint8_t(std::clamp(v, 0, 255));
        }
        const std::size_t start = rows.b.size();
        psd::encode_psd_rle_row(row, rows.b);
        const std::size_t n = rows.b.size() - start;
        psb ? table.u32(std::uint32_t(n)) : table.u16(unsigned(n));
    }
    return packed(table, rows);
}

// The runs of rle_plane in one zip stream: a plane that cannot be started at any row, so one
// task decodes the whole of it.
inline Bytes zip_plane(std::uint32_t w, std::uint32_t h, unsigned seed) {
    Bytes raw(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            raw[std::size_t(y) * w + x] = std::uint8_t((x / 128 * 13 + y + seed * 29) & 255);
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(2 + n);
    out[1] = 2;  // zip without prediction
    compress2(out.data() + 2, &n, raw.data(), uLong(raw.size()), 1);
    out.resize(2 + n);
    return out;
}

// How the layers' planes are made: runs of 128 samples with a varying transparency, the same
// runs with an opaque one, noise with an opaque one (photos stacked as layers), the first runs
// zipped, or photos in PackBits with a varying transparency.
enum class Planes { runs, opaque_runs, opaque_noise, zip_runs, photo };

// A layered RGB file; the merged image is one PackBits plane per channel too.
inline Bytes make_file(std::uint32_t W, std::uint32_t H, int layers, std::uint32_t lw,
                       std::uint32_t lh, bool psb, Planes kind = Planes::runs) {
    Out o;
    o.psb = psb;
    o.key("8BPS");
    o.u16(psb ? 2 : 1);
    for (int i = 0; i < 6; ++i) o.u8(0);
    o.u16(4);
    o.u32(H);
    o.u32(W);
    o.u16(8);
    o.u16(3);
    o.u32(0);
    o.u32(0);
    Out info;
    info.psb = psb;
    info.u16(std::uint16_t(-layers));
    std::vector<std::vector<Bytes>> planes(layers);
    for (int i = 0; i < layers; ++i) {
        std::int32_t left = std::int32_t((i * 37) % std::max<std::uint32_t>(1, W - lw + 1));
        std::int32_t top = std::int32_t((i * 53) % std::max<std::uint32_t>(1, H - lh + 1));
        info.u32(std::uint32_t(top));
        info.u32(std::uint32_t(left));
        info.u32(std::uint32_t(top) + lh);
        info.u32(std::uint32_t(left) + lw);
        info.u16(4);
        const std::int16_t ids[4] = {0, 1, 2, -1};
        for (int c = 0; c < 4; ++c) {
            const unsigned seed = unsigned(i * 4 + c);
            planes[i].push_back(kind == Planes::photo ? photo_plane(lw, lh, seed, ids[c] == -1, psb)
                                : kind == Planes::zip_runs             ? zip_plane(lw, lh, seed)
                                : kind != Planes::runs && ids[c] == -1 ? rle_fill(lw, lh, 255, psb)
                                : kind == Planes::opaque_noise         ? noise_plane(lw, lh, seed)
                                                               : rle_plane(lw, lh, seed, psb));
            info.u16(std::uint16_t(ids[c]));
            info.len(planes[i].back().size());
        }
        info.key("8BIM");
        info.key("norm");
        info.u8(255);
        info.u8(0);
        info.u8(0);
        info.u8(0);
        std::string name = "Layer " + std::to_string(i + 1);
        std::size_t pad = (4 - (1 + name.size()) % 4) % 4;
        info.u32(std::uint32_t(4 + 4 + 1 + name.size() + pad));
        info.u32(0);
        info.u32(0);
        info.u8(unsigned(name.size()));
        info.b.insert(info.b.end(), name.begin(), name.end());
        for (std::size_t k = 0; k < pad; ++k) info.u8(0);
    }
    for (auto& l : planes)
        for (auto& p : l) info.b.insert(info.b.end(), p.begin(), p.end());
    Out section;
    section.psb = psb;
    section.len(info.b.size());
    section.b.insert(section.b.end(), info.b.begin(), info.b.end());
    section.u32(0);
    o.len(section.b.size());
    o.b.insert(o.b.end(), section.b.begin(), section.b.end());
    // Merged image: one table for all channels, then the rows.
    Out table, rows;
    for (int c = 0; c < 4; ++c) {
        Bytes p = rle_plane(W, H, unsigned(900 + c), psb);
        std::size_t t = std::size_t(H) * (psb ? 4 : 2);
        table.b.insert(table.b.end(), p.begin() + 2, p.begin() + 2 + std::ptrdiff_t(t));
        rows.b.insert(rows.b.end(), p.begin() + 2 + std::ptrdiff_t(t), p.end());
    }
    o.u16(1);
    o.b.insert(o.b.end(), table.b.begin(), table.b.end());
    o.b.insert(o.b.end(), rows.b.begin(), rows.b.end());
    return o.b;
}

}  // namespace bench_support
