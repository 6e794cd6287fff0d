#pragma once
// Big photo-like pictures written straight to disk a band at a time, so that a gigapixel file is
// made without holding the picture: smooth ramps with grain (noisy_picture.h) and a dark band of
// hard edges across, as an uncompressed tiled TIFF (256-pixel tiles, BigTIFF past 4 GB) and as a
// PNG at the fastest compression.
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/noisy_picture.h"

namespace bench_support {

// Rows [y, y + n) of a picture `w` wide as RGB.
inline std::vector<std::uint8_t> big_rgb_rows(std::uint32_t w, std::uint32_t y, std::uint32_t n) {
    const std::vector<std::uint8_t> rgba = noisy_rgba8_rows(w, y, n);
    std::vector<std::uint8_t> out(std::size_t(w) * n * 3);
    for (std::size_t i = 0, px = std::size_t(w) * n; i < px; ++i) {
        const std::size_t x = i % w, row = y + i / w;
        const bool band = (x + row) % 4096 < 300;
        for (int c = 0; c < 3; ++c) out[i * 3 + c] = band ? rgba[i * 4 + c] / 4 : rgba[i * 4 + c];
    }
    return out;
}

// A TIFF at `p` opened in `mode` for a `w` x `h` uncompressed interleaved 8-bit RGB picture;
// the caller sets its strips or tiles. Null when the file cannot be made.
inline TIFF* open_rgb8_tiff(const std::filesystem::path& p, std::uint32_t w, std::uint32_t h,
                            const char* mode) {
    TIFF* t = TIFFOpen(p.c_str(), mode);
    if (!t) return nullptr;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    return t;
}

// A `side` x `side` picture at `p` as an uncompressed tiled TIFF.
inline void write_big_tiled_tiff(const std::filesystem::path& p, std::uint32_t side) {
    TIFF* t = open_rgb8_tiff(p, side, side, side >= 23000 ? "w8" : "w");
    if (!t) return;
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 256);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 256);
    std::vector<std::uint8_t> tile(256 * 256 * 3);
    for (std::uint32_t y = 0; y < side; y += 256) {
        const std::uint32_t n = std::min(256u, side - y);
        const std::vector<std::uint8_t> rows = big_rgb_rows(side, y, n);
        for (std::uint32_t x = 0; x < side; x += 256) {
            std::fill(tile.begin(), tile.end(), 0);
            const std::uint32_t m = std::min(256u, side - x);
            for (std::uint32_t r = 0; r < n; ++r)
                std::memcpy(&tile[r * 256 * 3], &rows[(std::size_t(r) * side + x) * 3], m * 3);
            TIFFWriteTile(t, tile.data(), x, y, 0, 0);
        }
    }
    TIFFClose(t);
}

// The same picture as an RGB PNG, at the fastest compression unless `level` says otherwise (0
// stores the rows as they are: the largest file of the picture).
inline void write_big_png(const std::filesystem::path& p, std::uint32_t side, int level = 1) {
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < side; y += 256) {
        const std::uint32_t n = std::min(256u, side - y);
        std::vector<std::uint8_t> rows = big_rgb_rows(side, y, n);
        for (std::uint32_t r = 0; r < n; ++r) png_write_row(png, &rows[std::size_t(r) * side * 3]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace bench_support
