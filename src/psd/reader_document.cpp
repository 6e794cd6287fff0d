// PSD import as a whole: the document takes the file's mode, depth, resolution, profile,
// metadata and kept resources, then its layers (or the merged image when it has none); flat
// pictures of other kinds become one-layer documents. Memory running out is an answer, not a
// crash.
#include <algorithm>
#include <cstring>
#include <new>

#include "colour/profile.h"
#include "psd/import.h"
#include "psd/reader_import_parts.h"
#include "raster/colour_mode.h"
#include "raster/picture_tiler.h"

namespace psd {

// Builds documents from decoded pictures and from whole PSD files. An import reads the header,
// copies its properties, then builds the matched layers, or wraps the merged image as a single
// layer when there are none. A profile is kept only if it parses and its colour space fits the
// mode; otherwise its raw bytes are cleared from the metadata too, so the mode must be known
// first. The PSD entry points run inside a guard that turns a failed allocation into a limit
// error.
std::shared_ptr<const colour::ColourProfile> profile_for_mode(raster::ColourMode mode,
                                                              raster::PictureMetadata& m) {
    if (m.icc) {
        auto p = colour::parse_icc_profile(*m.icc);
        if (p.ok() && raster::colour_mode_of((*p)->space()) == mode) return *p;
    }
    m.icc.reset();
    return nullptr;
}

namespace {

raster::Layer background_layer(std::uint32_t id, std::string name, raster::TiledImage img) {
    raster::Layer L =
        raster::Layer::make(id, std::move(name), raster::PixelContent{std::move(img)});
    L.blend = raster::BlendMode::normal;
    return L;
}

}  // namespace

raster::Document document_from_flat_picture(picture_io::DecodedPicture picture,
                                            std::shared_ptr<raster::TilePool> pool,
                                            raster::PictureTiler* tiler) {
    raster::Document doc;
    doc.pool = pool;
    doc.width = picture.picture.width;
    doc.height = picture.picture.height;
    doc.mode = picture.picture.mode;
    doc.depth = picture.picture.samples.depth();
    doc.resolution = picture.metadata.resolution.value_or(72.0);
    // Must come before the metadata is moved, because it reads the profile bytes there and may
    // clear them.
    doc.profile = profile_for_mode(doc.mode, picture.metadata);
    doc.metadata = std::move(picture.metadata);
    // Read while the picture is still whole. It decides only the layer's name: an extra channel
    // gives "Layer 1", none gives "Background".
    const bool transparent = picture.picture.extra_channels > 0;
    raster::PlaneLayout layout{1, doc.mode, doc.depth};
    // Both ways take the samples by move, which is why the size, mode and depth were copied into
    // the document first. A null tiler selects the direct way.
    raster::TiledImage img =
        tiler ? tiler->finish(std::move(picture.picture), layout)
              : raster::TiledImage::from_samples(pool, std::move(picture.picture), layout);
    doc.layers.push_back(
        background_layer(1, transparent ? "Layer 1" : "Background", std::move(img)));
    // The single layer has taken id 1.
    doc.next_layer_id = 2;
    return doc;
}

namespace {

// Memory running out while a picture is decoded is the picture being too large for this machine,
// an answer for the user rather than a crash.
template <class F>
auto without_bad_alloc(F&& read) -> decltype(read()) {
    // Only bad_alloc is caught, and other exceptions travel on. Errors that `read` returns itself
    // come out unchanged.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return common::err(ReadError::limit("not enough memory for the decoded pixels"));
    }
}

// No layers are built here, so a layered file yields its merged image.
ReadResult<picture_io::DecodedPicture> read_flat_picture(Bytes bytes,
                                                         const raster::DecodeLimits& limits) {
    PsdFile f = LUMARA_TRY(read_psd_header(bytes, limits));
    picture_io::DecodedPicture out;
    out.picture = LUMARA_TRY(read_psd_merged_image(f, limits.max_decoded_bytes));
    out.metadata = read_psd_resolution(f.resources, limits.max_block_bytes);
    return out;
}

}  // namespace

ReadResult<picture_io::DecodedPicture> read_psd_flat_picture(Bytes bytes,
                                                             const raster::DecodeLimits& limits) {
    return without_bad_alloc([&] { return read_flat_picture(bytes, limits); });
}

// Limit and damage keep their message, while an unsupported file is reported by kind alone. Damage
// leaves the switch and is answered by the last line.
raster::ImageWriteError picture_error(const ReadError& e) {
    switch (e.kind) {
        case ReadError::Kind::unsupported:
            return raster::ImageWriteError::unsupported();
        case ReadError::Kind::limit:
            return raster::ImageWriteError::too_large(e.message);
        case ReadError::Kind::damaged:
            break;
    }
    return raster::ImageWriteError::damaged(e.message);
}

common::Result<picture_io::DecodedPicture, raster::ImageWriteError> read_psd_merged_picture(
    std::span<const std::uint8_t> bytes, const raster::DecodeLimits& limits) {
    auto r = read_psd_flat_picture(bytes, limits);
    if (r.ok()) return std::move(*r);
    return common::err(picture_error(r.error()));
}

namespace {

// Fills the document in the order its parts depend on: the mode before the profile is matched
// against it, and the pool, mode and depth before any layer is made.
ReadResult<raster::Document> import_document(Bytes bytes, const raster::DecodeLimits& limits,
                                             std::shared_ptr<raster::TilePool> pool,
                                             const SpentBytes& spent) {
    // The length is tested first so that memcmp does not read past a short input. A missing
    // signature is reported as unsupported and not as damaged, which lets a caller tell another
    // format from a broken file.
    const bool is_psd = bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
    if (!is_psd) return common::err(ReadError::unsupported());
    PsdFile f = LUMARA_TRY(read_psd_header(bytes, limits));
    // Set once the header has been read, because that assigns the whole of `f`, and before the
    // layer functions receive it.
    f.spent = spent;
    raster::Document doc;
    doc.pool = pool;
    doc.width = f.header.width;
    doc.height = f.header.height;
    // Modes 1 and 8 both become gray, and a mode without a case of its own, such as 3, becomes
    // RGB.
    switch (f.header.mode) {
        case 1:
        case 8:
            doc.mode = raster::ColourMode::gray;
            break;
        case 4:
            doc.mode = raster::ColourMode::cmyk;
            break;
        case 9:
            doc.mode = raster::ColourMode::lab;
            break;
        default:
            doc.mode = raster::ColourMode::rgb;
            break;
    }
    doc.depth = f.header.depth == 32   ? raster::SampleDepth::f32
                : f.header.depth == 16 ? raster::SampleDepth::u16
                                       : raster::SampleDepth::u8;
    doc.metadata = read_psd_resolution(f.resources, limits.max_block_bytes);
    if (doc.metadata.resolution) doc.resolution = *doc.metadata.resolution;
    doc.profile = profile_for_mode(doc.mode, doc.metadata);
    for (const auto& r : f.resources) {
        // The ids listed here are left out of the kept resources. The others are carried along in
        // file order under their own id, whether or not this code knows them.
        switch (r.id) {
            case 1005:
            case 1028:
            case 1039:
            case 1058:
            case 1059:
            case 1060:
                continue;
            default:
                doc.kept_resources.push_back({r.id, share(r.data)});
        }
    }
    std::vector<LayerEntry> entries = LUMARA_TRY(match_layer_entries(f));
    doc.next_layer_id = 1;
    // The merged image is decoded here only when no layer entries were matched, and it is then
    // held to the same byte limit as a flat read.
    if (!entries.empty()) {
        doc.layers = LUMARA_TRY(build_layers_from_psd(f, entries, doc));
    } else {
        raster::FlatPicture merged = LUMARA_TRY(read_psd_merged_image(f, limits.max_decoded_bytes));
        raster::PlaneLayout layout{1, doc.mode, doc.depth};
        raster::TiledImage img = raster::TiledImage::from_samples(pool, std::move(merged), layout);
        doc.layers.push_back(background_layer(doc.next_layer_id++, "Background", std::move(img)));
    }
    // Whatever ids the layers ended up with, the next one must lie above them all: with ids 3 and
    // 7 and a counter of 2 it becomes 8.
    doc.next_layer_id = std::max(doc.next_layer_id, raster::max_layer_id(doc.layers) + 1);
    return doc;
}

}  // namespace

ReadResult<raster::Document> import_psd_document(Bytes bytes, const raster::DecodeLimits& limits,
                                                 std::shared_ptr<raster::TilePool> pool,
                                                 const SpentBytes& spent) {
    return without_bad_alloc(
        [&] { return import_document(bytes, limits, std::move(pool), spent); });
}

}  // namespace psd
