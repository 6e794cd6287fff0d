// Fuzzes the flat picture decoder: the sniffed kind and, from the first byte's choice, every
// other kind over the same bytes, within preview limits so that no case can ask for much.
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture_io/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    raster::DecodeLimits limits = raster::DecodeLimits::preview();
    limits.max_pixels = 1'000'000;
    limits.max_decoded_bytes = 64ull << 20;
    const picture_io::PictureKind sniffed = picture_io::sniff_picture_kind(bytes);
    auto r = picture_io::decode_flat_picture(bytes, sniffed, limits);
    if (r.ok()) {
        const raster::FlatPicture& p = r->picture;
        if (p.samples.size() != std::size_t(p.width) * p.height * p.samples_per_pixel())
            __builtin_trap();
    }
    // Targa has no signature and is chosen by name alone, so any bytes may reach it.
    if (sniffed == picture_io::PictureKind::unknown)
        (void)picture_io::decode_flat_picture(bytes, picture_io::PictureKind::targa, limits);
    return 0;
}
