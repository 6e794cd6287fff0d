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

// A JPEG or WebP is decoded from the top into its buffer, so its bands become tiles on the
// workers while the decoder goes on: the open then takes little longer than the decode. The
// document is the one psd::document_from_flat_picture makes of a flat picture, from those tiles.
common::Result<raster::Document, PictureOpenError> open_while_decoding(
    std::span<const std::uint8_t> bytes, PictureKind kind, const raster::DecodeLimits& limits,
    std::shared_ptr<raster::TilePool> pool) {
    raster::PictureTiler tiler(pool);
    auto pic = decode_flat_picture(bytes, kind, limits, &tiler);
    if (!pic) return common::err(classify_picture_error(std::move(pic).error()));
    DecodedPicture& picture = *pic;
    raster::Document doc;
    doc.pool = pool;
    doc.width = picture.picture.width;
    doc.height = picture.picture.height;
    doc.mode = picture.picture.mode;
    doc.depth = picture.picture.samples.depth();
    doc.resolution = picture.metadata.resolution.value_or(72.0);
    doc.profile = psd::profile_for_mode(doc.mode, picture.metadata);
    doc.metadata = std::move(picture.metadata);
    const raster::PlaneLayout layout{1, doc.mode, doc.depth};
    const bool transparent = picture.picture.extra_channels > 0;
    raster::Layer background =
        raster::Layer::make(1, transparent ? "Layer 1" : "Background",
                            raster::PixelContent{tiler.finish(std::move(picture.picture), layout)});
    background.blend = raster::BlendMode::normal;
    doc.layers.push_back(std::move(background));
    doc.next_layer_id = 2;
    return doc;
}

common::Result<raster::Document, PictureOpenError> decode_within_memory(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool) {
    const raster::DecodeLimits limits = raster::DecodeLimits::opening();
    raster::Document doc;
    // A flat picture has no layer names of its own: its one layer gets the program's name for
    // it in the user's language. A layered file keeps the names it brings.
    bool from_flat = false;
    if (extension == "tga" || extension == "icb" || extension == "vda") {
        auto pic = decode_flat_picture(bytes, PictureKind::targa, limits);
        if (!pic) return common::err(classify_picture_error(std::move(pic).error()));
        doc = psd::document_from_flat_picture(std::move(*pic), pool);
        from_flat = true;
    } else if (const PictureKind kind = sniff_picture_kind(bytes);
               kind == PictureKind::jpeg || kind == PictureKind::webp) {
        auto opened = open_while_decoding(bytes, kind, limits, pool);
        if (!opened) return opened;
        doc = std::move(*opened);
        from_flat = true;
    } else {
        // The flat decoder's own error is kept, so a missing codec still says which.
        std::optional<raster::ImageWriteError> flat_error;
        psd::FlatDecoder flat =
            [&](psd::Bytes b, const raster::DecodeLimits& l) -> psd::ReadResult<DecodedPicture> {
            PictureKind kind = sniff_picture_kind(b);
            if (kind == PictureKind::unknown) return common::err(psd::ReadError::unsupported());
            auto pic = decode_flat_picture(b, kind, l);
            if (pic) {
                from_flat = true;
                return std::move(*pic);
            }
            flat_error = pic.error();
            return common::err(psd::ReadError::damaged(pic.error().message()));
        };
        auto read = psd::import_psd_document(bytes, limits, pool, flat);
        if (!read) {
            if (flat_error) return common::err(classify_picture_error(std::move(*flat_error)));
            const psd::ReadError& e = read.error();
            raster::ImageWriteError w = e.kind == psd::ReadError::Kind::unsupported
                                            ? raster::ImageWriteError::unsupported()
                                        : e.kind == psd::ReadError::Kind::limit
                                            ? raster::ImageWriteError::too_large(e.message)
                                            : raster::ImageWriteError::damaged(e.message);
            return common::err(classify_picture_error(std::move(w)));
        }
        doc = std::move(*read);
    }
    if (from_flat && doc.layers.size() == 1) {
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

common::Result<raster::Document, PictureOpenError> decode_picture_bytes(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool) {
    // Memory the computer does not have for a picture, on any step from the bytes to the
    // document's tiles, is the picture being too large to open.
    try {
        return decode_within_memory(bytes, extension, std::move(pool));
    } catch (const std::bad_alloc&) {
        return common::err(
            classify_picture_error(raster::ImageWriteError::too_large("not enough memory")));
    }
}

void register_psd_merged_reader() {
    set_psd_merged_reader(&psd::read_psd_for_flat_decoder);
}

}  // namespace picture_io::open
