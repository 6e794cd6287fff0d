#pragma once
// The kinds of picture file the decoder and the export encoder name, and their recognition.
#include <cstdint>
#include <span>
#include <string_view>

namespace picture_io {

enum class PictureKind : std::uint8_t {
    png = 0,
    jpeg = 1,
    tiff = 2,
    webp = 3,
    gif = 4,
    bmp = 5,
    targa = 6,
    openexr = 7,
    radiance_hdr = 8,
    heif = 9,
    psd = 10,
    unknown = 255,
};

// Tests the signatures in a fixed order; Targa has none and is never returned.
PictureKind sniff_picture_kind(std::span<const std::uint8_t> bytes);

// "PNG", "JPEG", ... as codec errors and logs name them.
std::string_view picture_kind_name(PictureKind kind);

}  // namespace picture_io
