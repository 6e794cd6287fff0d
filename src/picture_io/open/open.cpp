#include "picture_io/open/open.h"

#include <new>

#include "l10n/edit_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "picture_io/decode.h"
#include "picture_io/picture_kind.h"
#include "psd/import.h"
#include "raster/picture_tiler.h"

namespace picture_io::open {

namespace {

// JPEG and WebP are decoded from the top into their buffer, PNG and TIFF into bands of rows: the
// picture's bands become tiles on the workers while the decoder goes on, so the open takes
// little longer than the decode. A picture the decoder could not give row by row (interlaced,
// turned) is tiled once decoded.
common::Result<raster::Document, raster::ImageWriteError> open_while_decoding(
    std::span<const std::uint8_t> bytes, PictureKind kind, const raster::DecodeLimits& limits,
    std::shared_ptr<raster::TilePool> pool, const SpentBytes& spent) {
    raster::PictureTiler tiler(pool);
    auto pic = decode_flat_picture(bytes, kind, limits, &tiler, spent);
    if (!pic) return common::err(std::move(pic).error());
    return psd::document_from_flat_picture(std::move(*pic), std::move(pool), &tiler);
}

bool decodes_in_rows(PictureKind kind) {
    return kind == PictureKind::jpeg || kind == PictureKind::webp || kind == PictureKind::png ||
           kind == PictureKind::tiff;
}

common::Result<raster::Document, raster::ImageWriteError> read_document(
    std::span<const std::uint8_t> bytes, PictureKind kind, std::shared_ptr<raster::TilePool> pool,
    const raster::DecodeLimits& limits, const psd::SpentBytes& spent) {
    if (kind == PictureKind::psd) {
        auto read = psd::import_psd_document(bytes, limits, std::move(pool), spent);
        if (!read) return common::err(psd::picture_error(read.error()));
        return std::move(*read);
    }
    if (decodes_in_rows(kind))
        return open_while_decoding(bytes, kind, limits, std::move(pool), spent);
    auto pic = decode_flat_picture(bytes, kind, limits, nullptr, spent);
    if (!pic) return common::err(std::move(pic).error());
    return psd::document_from_flat_picture(std::move(*pic), std::move(pool));
}

common::Result<raster::Document, PictureOpenError> decode_within_memory(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool, const raster::DecodeLimits& limits,
    const psd::SpentBytes& spent) {
    const PictureKind kind = picture_kind_of(bytes, extension);
    auto read = read_document(bytes, kind, pool, limits, spent);
    if (!read) return common::err(classify_picture_error(std::move(read).error()));
    raster::Document doc = std::move(*read);
    // A flat picture has no layer names of its own: its one layer gets the program's name for
    // it in the user's language. A layered file keeps the names it brings.
    if (kind != PictureKind::psd && doc.layers.size() == 1) {
        raster::Layer& only = doc.layers.front();
        only.name = std::string(only.name == "Background" ? l10n::edit().background
                                                          : l10n::picture_sheets().layer_1);
    }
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
    std::shared_ptr<raster::TilePool> pool, const raster::DecodeLimits& limits,
    const std::function<void(std::span<const std::uint8_t>)>& spent) {
    // Memory the computer does not have for a picture, on any step from the bytes to the
    // document's tiles, is the picture being too large to open.
    try {
        return decode_within_memory(bytes, extension, std::move(pool), limits, spent);
    } catch (const std::bad_alloc&) {
        return common::err(
            classify_picture_error(raster::ImageWriteError::too_large("not enough memory")));
    }
}

}  // namespace picture_io::open
