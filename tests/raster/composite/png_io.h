/*
 * Moves tightly packed 8-bit pixels between memory and PNG files, with RgbaImage as the common
 * currency. File and libpng failures come back as false or an empty optional, so the caller has to
 * check them.
 */
#pragma once
// Reading and writing 8-bit RGBA PNG files through libpng, for the stored expected images.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace composite_test {

struct RgbaImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // R, G, B, A
};

inline bool write_png(const std::string& path, const RgbaImage& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in any later call jumps back here with a nonzero value, so one block cleans
    // up for all of them.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < img.height; ++y)
        png_write_row(png, img.pixels.data() + std::size_t(y) * img.width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a late write failure still returns false.
    return std::fclose(f) == 0;
}

inline std::optional<RgbaImage> read_png(const std::string& path) {
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&im, path.c_str())) return std::nullopt;
    im.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = im.width;
    out.height = im.height;
    // The size macro depends on the format, so the format must be set first.
    out.pixels.resize(PNG_IMAGE_SIZE(im));
    if (!png_image_finish_read(&im, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&im);
        return std::nullopt;
    }
    return out;
}

// B, G, R, A bytes of the view renderer to R, G, B, A.
inline RgbaImage from_bgra(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& b) {
    RgbaImage img{w, h, b};
    // Bytes 10, 20, 30, 255 become 30, 20, 10, 255; an incomplete last pixel is left alone.
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
        std::swap(img.pixels[i], img.pixels[i + 2]);
    return img;
}

}  // namespace composite_test
