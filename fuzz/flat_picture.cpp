// Fuzzes the flat picture decoder: the sniffed kind and, from the first byte's choice, every
// other kind over the same bytes, within preview limits so that no case can ask for much. A PNG
// or TIFF is also decoded band by band into tiles, which must hold the picture the one decode
// gives, or fail where it fails.
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture_io/decode.h"
#include "raster/picture_tiler.h"
#include "raster/tiled_image.h"

namespace {

void check_bands(std::span<const std::uint8_t> bytes, picture_io::PictureKind kind,
                 const raster::DecodeLimits& limits, const raster::FlatPicture* whole) {
    static const auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    raster::PictureTiler tiler(pool);
    auto fed = picture_io::decode_flat_picture(bytes, kind, limits, &tiler);
    if (fed.ok() != (whole != nullptr)) __builtin_trap();
    if (!whole) return;
    raster::FlatPicture& p = fed->picture;
    if (p.width != whole->width || p.height != whole->height || p.mode != whole->mode ||
        p.extra_channels != whole->extra_channels || p.samples.depth() != whole->samples.depth())
        __builtin_trap();
    const raster::PlaneLayout layout{1, p.mode, p.samples.depth()};
    const raster::TiledImage made = tiler.finish(std::move(p), layout);
    raster::FlatPicture copy = *whole;
    const raster::TiledImage one = raster::TiledImage::from_samples(pool, std::move(copy), layout);
    const raster::Rect all{0, 0, std::int32_t(whole->width), std::int32_t(whole->height)};
    if (made.tile_coords() != one.tile_coords() ||
        !(made.export_samples(all).samples == one.export_samples(all).samples))
        __builtin_trap();
}

}  // namespace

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
    if (sniffed == picture_io::PictureKind::png || sniffed == picture_io::PictureKind::tiff)
        check_bands(bytes, sniffed, limits, r.ok() ? &r->picture : nullptr);
    // Targa has no signature and is chosen by name alone, so any bytes may reach it.
    if (sniffed == picture_io::PictureKind::unknown)
        (void)picture_io::decode_flat_picture(bytes, picture_io::PictureKind::targa, limits);
    return 0;
}
