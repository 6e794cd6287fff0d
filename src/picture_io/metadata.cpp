/*
 * Turns a decoded picture upright from its EXIF orientation and drops metadata blocks over a size
 * limit. The finishing step reads the orientation, turns the pixels and only then rewrites the
 * block, because the rewritten block no longer says how to turn. The reading and the rewriting
 * walk the same directory entries and accept the same types. The size limit is a separate step
 * that the finishing step does not call.
 */
#include "picture_io/metadata.h"

#include <cstring>

#include "raster/exif.h"

namespace picture_io {

namespace {

void drop_if_longer(raster::SharedBlock& block, std::uint64_t limit) {
    if (block && block->size() > limit) block.reset();
}

// Entry positions count from behind this header, so code that indexes the whole block adds its 6
// bytes: position 18 is byte 24.
std::size_t header_length(std::span<const std::uint8_t> b) {
    return b.size() >= 6 && std::memcmp(b.data(), "Exif\0\0", 6) == 0 ? 6 : 0;
}

}  // namespace

void take_metadata_within_limit(PictureMetadata& m, std::uint64_t max_block) {
    drop_if_longer(m.icc, max_block);
    drop_if_longer(m.exif, max_block);
    drop_if_longer(m.xmp, max_block);
    drop_if_longer(m.iptc, max_block);
}

std::optional<std::uint16_t> exif_orientation(std::span<const std::uint8_t> exif) {
    auto block = raster::ExifBlock::parse(exif.subspan(header_length(exif)));
    if (!block.ok()) return std::nullopt;
    std::optional<std::uint16_t> found;
    for (const raster::ExifEntry& e : block->read_ifd(block->first_ifd())) {
        if (e.tag != 274 || e.count == 0) continue;
        switch (e.type) {
            case 1:
            case 7:
                found = exif[header_length(exif) + e.value_pos];
                break;
            case 3:
                found = block->u16(e.value_pos);
                break;
            case 4:
                // Only the low 16 bits count: 0x00010006 gives 6.
                found = std::uint16_t(block->u32(e.value_pos) & 0xffff);
                break;
            default:
                break;
        }
    }
    return found;
}

std::vector<std::uint8_t> exif_with_every_orientation_reset(std::span<const std::uint8_t> exif) {
    std::vector<std::uint8_t> out(exif.begin(), exif.end());
    const std::size_t base = header_length(exif);
    auto block = raster::ExifBlock::parse(exif.subspan(base));
    if (!block.ok()) return out;
    const bool le = block->little_endian();
    for (const raster::ExifEntry& e : block->read_ifd(block->first_ifd())) {
        if (e.tag != 274 || e.count == 0) continue;
        std::uint8_t* at = out.data() + base + e.value_pos;
        switch (e.type) {
            case 1:
            case 7:
                at[0] = 1;
                break;
            case 3:
                // A SHORT fills two bytes, so 1 is 01 00 in little-endian order and 00 01 in
                // big-endian.
                at[0] = le ? 1 : 0;
                at[1] = le ? 0 : 1;
                break;
            case 4:
                std::memset(at, 0, 4);
                at[le ? 0 : 3] = 1;
                break;
            default:
                break;
        }
    }
    return out;
}

DecodedPicture finish_decoded_picture(raster::FlatPicture picture, PictureMetadata metadata) {
    if (!metadata.exif) return {std::move(metadata), std::move(picture)};
    const auto orientation = exif_orientation(*metadata.exif);
    // 1 is upright already and other values name no turn; pixels and block then both stay as they
    // are.
    if (orientation && *orientation >= 2 && *orientation <= 8) {
        picture = raster::apply_exif_orientation(std::move(picture), *orientation);
        metadata.exif = exif_with_every_orientation_reset(*metadata.exif);
    }
    return {std::move(metadata), std::move(picture)};
}

}  // namespace picture_io
