/*
 * Recognises a picture's format from its first bytes alone and gives each format a printable name.
 * The sniffer compares fixed signatures at fixed offsets and returns the first match; HEIF alone
 * needs a walk through a list of brands. Every comparison goes through one bounds-checked helper,
 * so short or empty input ends as unknown.
 */
#include "picture_io/picture_kind.h"

#include <algorithm>
#include <cstring>

namespace picture_io {

namespace {

// The length is tested before the compare, so a signature that would run past the end is a plain
// mismatch.
bool starts(std::span<const std::uint8_t> b, std::size_t at, std::string_view sig) {
    return b.size() >= at + sig.size() && std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}

bool heif_brand(std::span<const std::uint8_t> b, std::size_t at) {
    static constexpr std::string_view brands[] = {"mif1", "msf1", "heic", "hevc",
                                                  "heim", "heis", "heix", "hevx"};
    return std::any_of(std::begin(brands), std::end(brands),
                       [&](std::string_view br) { return starts(b, at, br); });
}

// The main brand sits at offset 8. If it is not a listed one, the compatible brands are searched.
bool is_heif(std::span<const std::uint8_t> b) {
    if (!starts(b, 4, "ftyp")) return false;
    if (heif_brand(b, 8)) return true;
    std::uint64_t box =
        b.size() >= 4 ? (std::uint64_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]) : 0;
    box = std::clamp<std::uint64_t>(box, 12, b.size());
    // Compatible brands start at 16, behind size, type, main brand and minor version. A box of 24
    // bytes has them at 16 and 20.
    for (std::uint64_t at = 16; at + 4 <= box; at += 4)
        if (heif_brand(b, at)) return true;
    return false;
}

}  // namespace

PictureKind sniff_picture_kind(std::span<const std::uint8_t> b) {
    if (starts(b, 0, "\x89PNG\r\n\x1a\n")) return PictureKind::png;
    if (starts(b, 0, "\xff\xd8\xff")) return PictureKind::jpeg;
    // The lengths are given because these signatures hold a zero byte: as a plain literal, "MM\0*"
    // would shrink to "MM".
    if (starts(b, 0, std::string_view("II*\0", 4)) || starts(b, 0, std::string_view("MM\0*", 4)) ||
        starts(b, 0, std::string_view("II+\0", 4)) || starts(b, 0, std::string_view("MM\0+", 4)))
        return PictureKind::tiff;
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is not compared.
    if (b.size() >= 12 && starts(b, 0, "RIFF") && starts(b, 8, "WEBP")) return PictureKind::webp;
    if (starts(b, 0, "GIF87a") || starts(b, 0, "GIF89a")) return PictureKind::gif;
    if (b.size() >= 15 && starts(b, 0, "BM")) return PictureKind::bmp;
    if (starts(b, 0, "\x76\x2f\x31\x01")) return PictureKind::openexr;
    if (starts(b, 0, "#?RADIANCE") || starts(b, 0, "#?RGBE")) return PictureKind::radiance_hdr;
    if (is_heif(b)) return PictureKind::heif;
    if (starts(b, 0, "8BPS")) return PictureKind::psd;
    return PictureKind::unknown;
}

std::string_view picture_kind_name(PictureKind kind) {
    switch (kind) {
        case PictureKind::png:
            return "PNG";
        case PictureKind::jpeg:
            return "JPEG";
        case PictureKind::tiff:
            return "TIFF";
        case PictureKind::webp:
            return "WebP";
        case PictureKind::gif:
            return "GIF";
        case PictureKind::bmp:
            return "BMP";
        case PictureKind::targa:
            return "Targa";
        case PictureKind::openexr:
            return "OpenEXR";
        case PictureKind::radiance_hdr:
            return "Radiance HDR";
        case PictureKind::heif:
            return "HEIF";
        case PictureKind::psd:
            return "PSD";
        case PictureKind::unknown:
            break;
    }
    // Also reached by a value outside the enumeration.
    return "unknown";
}

}  // namespace picture_io
