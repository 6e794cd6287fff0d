#include "picture_io/open/open.h"

#include <new>

#include "l10n/edit_texts.h"
#include "psd/import.h"

namespace picture_io::open {

namespace {

common::Result<raster::Document, raster::ImageWriteError> read_document(
    std::span<const std::uint8_t> bytes, PictureKind kind, std::shared_ptr<raster::TilePool> pool,
    const raster::DecodeLimits& limits) {
    if (kind == PictureKind::psd) {
        auto read = psd::import_psd_document(bytes, limits, std::move(pool));
        if (!read) return common::err(psd::picture_error(read.error()));
        return std::move(*read);
    }
    auto pic = decode_flat_picture(bytes, kind, limits);
    if (!pic) return common::err(std::move(pic).error());
    return psd::document_from_flat_picture(std::move(*pic), std::move(pool));
}

common::Result<raster::Document, PictureOpenError> decode_within_memory(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool, const raster::DecodeLimits& limits) {
    auto read = read_document(bytes, picture_kind_of(bytes, extension), pool, limits);
    if (!read) return common::err(classify_picture_error(std::move(read).error()));
    raster::Document doc = std::move(*read);
    if (doc.layers.empty()) {
        raster::Layer background = raster::Layer::make(
            doc.next_layer_id++, std::string(l10n::edit().background),
            raster::PixelContent{raster::TiledImage::new_layer_image(pool, doc.mode, doc.depth)});
        doc.layers.push_back(std::move(background));
    }
    return doc;
}

}  // namespace

PictureKind picture_kind_of(std::span<const std::uint8_t> bytes, std::string_view extension) {
    if (extension == "tga" || extension == "icb" || extension == "vda") return PictureKind::targa;
    return sniff_picture_kind(bytes);
}

common::Result<DecodedPicture, raster::ImageWriteError> decode_merged_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const raster::DecodeLimits& limits) {
    if (kind == PictureKind::psd) return psd::read_psd_merged_picture(bytes, limits);
    return decode_flat_picture(bytes, kind, limits);
}

common::Result<raster::Document, PictureOpenError> decode_picture_bytes(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool, const raster::DecodeLimits& limits) {
    // Memory the computer does not have for a picture, on any step from the bytes to the
    // document's tiles, is the picture being too large to open.
    try {
        return decode_within_memory(bytes, extension, std::move(pool), limits);
    } catch (const std::bad_alloc&) {
        return common::err(
            classify_picture_error(raster::ImageWriteError::too_large("not enough memory")));
    }
}

}  // namespace picture_io::open
