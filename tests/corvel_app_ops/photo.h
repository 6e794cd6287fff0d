#pragma once
// A JPEG photo as it opens, for the tests that fill or select in a real picture.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "corvel_app_ops/fixtures.h"
#include "picture_io/decode.h"

namespace ops_test {

// A night launch photo that Debian's python3-skimage ships; tests that use it skip without it.
inline constexpr const char* rocket_photo =
    "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg";

// The photo at `path` as one 8-bit RGB layer with alpha; none when it cannot be read.
inline std::optional<raster::Document> open_photo(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::jpeg,
                                                   raster::DecodeLimits::opening());
    if (!decoded.ok()) return std::nullopt;
    const raster::FlatPicture& pic = decoded.value().picture;
    const unsigned n = pic.samples_per_pixel();
    raster::Document d =
        document(pic.width, pic.height, raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::FloatBuffer b = raster::FloatBuffer::filled(pic.width, pic.height, 4, 1.0f);
    for (std::size_t i = 0; i < std::size_t(pic.width) * pic.height; ++i)
        for (unsigned c = 0; c < 3; ++c) b.data[i * 4 + c] = pic.samples.get_f32(i * n + c);
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(0, 0, b);
    add_pixel_layer(d, std::move(img), "Background");
    return d;
}

}  // namespace ops_test
