#include "corvel_app/encode/encode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

#include "colour/profile.h"
#include "common/pool.h"
#include "corvel_app/encode/encode_steps.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/edit_texts.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "raster/raster_ops_error.h"
#include "raster/resample.h"
#include "raster/tiled_image.h"

namespace corvel_app::encode {

namespace {

using picture_io::ExportFormat;
using raster::ColourMode;
using raster::SampleDepth;

std::string too_large_text() {
    return std::string(l10n::edit().too_large);
}

// Where the file's bytes go as they are made, and in pieces of what length.
struct FilePieces {
    const picture_io::BytePieces& out;
    std::size_t length;
};

std::string refused_text() {
    return "the file's bytes were refused";
}

bool has_matte(ExportFormat f) {
    return f == ExportFormat::jpeg || f == ExportFormat::bmp;
}

// The colour channels a flat export ends up with: CMYK and Lab become RGB.
unsigned export_colour_channels(ColourMode mode) {
    return mode == ColourMode::gray ? 1 : 3;
}

// A flat export is refused before any pixel work when its picture could not be held: more
// pixels than any export may have, or more bytes than the working memory beside the pool.
bool flat_export_fits(std::uint32_t width, std::uint32_t height, ColourMode mode, SampleDepth depth,
                      ExportFormat format, const raster::TilePool* pool) {
    if (std::uint64_t(width) * height > max_export_pixels) return false;
    return flat_export_bytes(width, height, mode, depth, format) <= flat_export_limit(pool);
}

// The ICC block of a grey or RGB export: the profile's own bytes; a kept block that does not
// describe the document's mode (left from before a mode change) would mislabel every pixel.
void set_grey_rgb_icc(const raster::Document& doc, raster::PictureMetadata& md) {
    if (doc.profile && doc.profile->icc_bytes() && !doc.profile->icc_bytes()->empty()) {
        md.icc = *doc.profile->icc_bytes();
        return;
    }
    if (!md.icc) return;
    auto parsed = colour::parse_icc_profile(*md.icc);
    if (!parsed.ok() || raster::colour_mode_of((*parsed)->space()) != doc.mode) md.icc.reset();
}

// The ICC block of a CMYK or Lab export, converted to sRGB: the sRGB profile's bytes.
void label_as_srgb(raster::PictureMetadata& md) {
    const auto& srgb_icc = colour::srgb_profile()->icc_bytes();
    if (srgb_icc && !srgb_icc->empty())
        md.icc = *srgb_icc;
    else
        md.icc.reset();
}

// The conversion of CMYK and Lab composites to sRGB: relative colorimetric with black point
// compensation.
common::Result<raster::ColourTransform, std::string> to_srgb_transform(
    const raster::Document& doc) {
    auto t = raster::make_colour_transform(
        doc.mode, raster::profile_or_default_for_mode(doc.profile, doc.mode), ColourMode::rgb,
        colour::srgb_profile(), true, raster::RenderingIntent::relative_colorimetric);
    if (!t) return common::err(t.error().message());
    return std::move(t).value();
}

// One tile of a CMYK or Lab composite in sRGB, stored at `rgb`'s depth.
common::Status<std::string> tile_to_srgb(const raster::TiledImage& composite, raster::TileKey key,
                                         ColourMode mode, const raster::ColourTransform& t,
                                         raster::FloatBuffer& tile, raster::TiledImage& rgb) {
    raster::read_tiles_into_buffer(tile, composite, key.rect());
    auto converted = raster::convert_buffer_colour_mode(tile, mode, t);
    if (!converted) return common::err(converted.error().message());
    rgb.put_tile(key.col, key.row, converted->data);
    return common::ok();
}

// CMYK and Lab composites in sRGB, tile by tile with relative colorimetric and black point
// compensation.
common::Result<raster::TiledImage, std::string> composite_to_srgb(
    const raster::Document& doc, const raster::TiledImage& composite) {
    auto t = to_srgb_transform(doc);
    if (!t) return common::err(std::move(t).error());
    raster::TiledImage rgb(doc.pool, ColourMode::rgb, doc.depth, 1, 0.0f);
    raster::FloatBuffer tile = raster::FloatBuffer::filled(raster::tile_size, raster::tile_size,
                                                           composite.samples_per_pixel(), 0.0f);
    for (const raster::TileKey& key : composite.tile_coords())
        if (auto converted = tile_to_srgb(composite, key, doc.mode, *t, tile, rgb); !converted)
            return common::err(std::move(converted).error());
    return rgb;
}

// Lanczos resampling of the copy to the export size. A strong reduction reads so much of the
// source for each output tile that one pass is refused; it is then made in passes of at most a
// quarter each, the last one landing on the exact size.
bool resize_for_export(raster::Document& copy, std::uint32_t width, std::uint32_t height) {
    if (raster::resize_document_image(copy, width, height, raster::ResampleFilter::lanczos3))
        return true;
    if (width >= copy.width && height >= copy.height) return false;
    while (copy.width != width || copy.height != height) {
        const auto step = [](std::uint32_t now, std::uint32_t target) {
            return std::max(target, (now + 3) / 4);
        };
        if (!raster::resize_document_image(copy, step(copy.width, width), step(copy.height, height),
                                           raster::ResampleFilter::lanczos3))
            return false;
    }
    return true;
}

}  // namespace

bool export_scale_applies(float scale, ExportFormat format) {
    return format != ExportFormat::psd && !std::isnan(scale) &&
           std::fabs(double(scale) - 1.0) > 0.001;
}

ExportSize export_size(std::uint32_t width, std::uint32_t height, float scale,
                       ExportFormat format) {
    if (!export_scale_applies(scale, format)) return {width, height};
    const auto side = [scale](std::uint32_t s) {
        const double v = std::round(double(s) * double(scale));
        if (!(v >= 1.0)) return std::uint32_t(1);
        if (v > double(max_export_side)) return max_export_side;
        return std::uint32_t(v);
    };
    return {side(width), side(height)};
}

std::uint8_t export_quality(std::uint8_t quality) {
    return std::clamp<std::uint8_t>(quality, 1, 100);
}

SampleDepth export_depth(SampleDepth depth, ExportFormat format) {
    switch (format) {
        case ExportFormat::png:
        case ExportFormat::tiff:
            return depth == SampleDepth::f16 ? SampleDepth::f32 : depth;
        case ExportFormat::psd:
            return depth;
        default:
            return SampleDepth::u8;
    }
}

std::uint64_t flat_export_bytes(std::uint32_t width, std::uint32_t height, ColourMode mode,
                                SampleDepth depth, ExportFormat format) {
    const std::uint64_t samples =
        (export_colour_channels(mode) + 1) * raster::bytes_per_sample(export_depth(depth, format));
    return raster::saturating_mul(std::uint64_t(width) * height, samples);
}

std::uint64_t flat_export_limit(const raster::TilePool* pool) {
    return raster::working_memory_limit(pool);
}

common::Result<raster::Document, std::string> apply_export_settings(
    const raster::Document& doc, const ExportSettings& settings) {
    raster::Document copy = doc.shallow_clone();
    if (export_scale_applies(settings.scale, settings.format)) {
        const ExportSize size = export_size(doc.width, doc.height, settings.scale, settings.format);
        if (std::uint64_t(size.width) * size.height > max_export_pixels)
            return common::err(too_large_text());
        // Refused before resampling, which would otherwise fill the pool for nothing.
        if (!flat_export_fits(size.width, size.height, doc.mode, doc.depth, settings.format,
                              doc.pool.get()))
            return common::err(too_large_text());
        const double sx = double(size.width) / std::max<std::uint32_t>(doc.width, 1);
        const double sy = double(size.height) / std::max<std::uint32_t>(doc.height, 1);
        if (!resize_for_export(copy, size.width, size.height)) return common::err(too_large_text());
        corvel_app::ops::transform_vector_layers(copy, 0, 0, sx, sy);
        corvel_app::ops::rerender_live_layers(copy);
    }
    if (has_matte(settings.format)) {
        auto colour = corvel_app::ops::rgb_to_mode_colour(copy.profile, copy.mode, settings.matte);
        auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{std::move(colour)});
        raster::Layer matte = raster::Layer::make(copy.next_layer_id++, "matte",
                                                  raster::FillContent{std::move(fill)});
        copy.layers.insert(copy.layers.begin(), std::move(matte));
    }
    return copy;
}

picture_io::EncodeOptions export_options(const raster::Document& copy,
                                         const ExportSettings& settings) {
    picture_io::EncodeOptions o;
    o.quality = export_quality(settings.quality);
    o.metadata = copy.metadata;
    o.metadata.resolution = copy.resolution;
    // CMYK and Lab get the sRGB profile when they are converted.
    if (copy.mode == ColourMode::gray || copy.mode == ColourMode::rgb)
        set_grey_rgb_icc(copy, o.metadata);
    return o;
}

namespace {

// The refusal of a picture whose own tiles were lost while it was made: no layer holds the loss.
raster::ImageWriteError lost_in_no_layer() {
    return raster::ImageWriteError::lost_pixels({"an earlier edit"});
}

// The refusal of a flat picture made from a lost tile: the layers that hold or carry it, else
// the edit it came from.
raster::ImageWriteError lost_flat_refusal(const raster::Document& copy) {
    if (auto named = raster::list_layers_with_lost_tiles(copy); !named) return named.error();
    return lost_in_no_layer();
}

}  // namespace

common::Result<FlatExport, EncodeFailure> flatten_for_export(const raster::Document& copy,
                                                             const ExportSettings& settings) {
    const auto kind = picture_io::picture_kind_of(settings.format);
    if (!kind) return common::err(raster::ImageWriteError::unsupported().message());
    const SampleDepth depth = export_depth(copy.depth, settings.format);
    if (!flat_export_fits(copy.width, copy.height, copy.mode, copy.depth, settings.format,
                          copy.pool.get()))
        return common::err(too_large_text());

    const raster::TiledImage composite = raster::composite_all(copy);
    const raster::Rect canvas{0, 0, raster::sat_i32(copy.width), raster::sat_i32(copy.height)};
    FlatExport out{{}, *kind, export_options(copy, settings)};
    raster::PictureMetadata& md = out.options.metadata;
    if (copy.mode == ColourMode::gray || copy.mode == ColourMode::rgb) {
        out.picture = composite.export_samples(canvas, depth);
        if (composite.has_lost_tile()) return common::err(lost_flat_refusal(copy));
        return out;
    }
    auto rgb = composite_to_srgb(copy, composite);
    if (!rgb) return common::err(std::move(rgb).error());
    label_as_srgb(md);
    out.picture = rgb->export_samples(canvas, depth);
    if (composite.has_lost_tile() || rgb->has_lost_tile())
        return common::err(lost_flat_refusal(copy));
    return out;
}

namespace {

// The byte the whole-picture road writes for a JPEG over white, for each stored 8-bit colour
// value c and alpha a, at a * 256 + c: taken from to_interleaved_samples itself.
const std::vector<std::uint8_t>& over_white_bytes() {
    static const std::vector<std::uint8_t> table = [] {
        raster::FlatPicture p;
        p.width = p.height = 256;
        p.mode = ColourMode::gray;
        p.extra_channels = 1;
        p.samples = raster::SampleBuffer(SampleDepth::u8, std::size_t(256) * 256 * 2);
        std::uint8_t* s = p.samples.u8().data();
        for (std::size_t i = 0; i < std::size_t(256) * 256; ++i) {
            s[i * 2] = std::uint8_t(i & 255);
            s[i * 2 + 1] = std::uint8_t(i >> 8);
        }
        return picture_io::to_interleaved_samples(p, false, false, true).bytes;
    }();
    return table;
}

// Where the samples of a tile's pixels in `r` (canvas coordinates, inside tile `key`) stand,
// 8-bit (T std::uint8_t) or 16-bit: the first at `first`, rows `row` samples apart, pixels `step`
// apart; `opaque` when the tile keeps no alpha because every pixel is opaque. None when the tile
// keeps them otherwise (another depth or layout, or `r` reaching past what a part tile holds).
template <class T>
struct StoredRows {
    std::shared_ptr<const raster::SampleBuffer> held;
    const T* first = nullptr;
    std::size_t row = 0, step = 0;
    bool opaque = false;
};
using EightBitRows = StoredRows<std::uint8_t>;

template <class T>
const T* samples_of(const raster::SampleBuffer& b) {
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return b.u8().data();
    else
        return b.u16().data();
}

template <class T>
std::optional<StoredRows<T>> stored_rows(const raster::Tile& t, unsigned cc, raster::TileKey key,
                                         const raster::Rect& r) {
    constexpr SampleDepth depth =
        std::is_same_v<T, std::uint8_t> ? SampleDepth::u8 : SampleDepth::u16;
    if (t.depth() != depth) return std::nullopt;
    const unsigned spp = cc + 1;
    const raster::Rect tr = key.rect();
    const auto x0 = std::uint32_t(r.x0 - tr.x0), y0 = std::uint32_t(r.y0 - tr.y0);
    const auto w = std::uint32_t(r.width()), h = std::uint32_t(r.height());
    StoredRows<T> rows;
    if (const auto& part = t.part()) {
        if (part->spp != spp || part->side != std::uint32_t(raster::tile_size) || x0 < part->x ||
            y0 < part->y || x0 + w > part->x + part->width || y0 + h > part->y + part->height)
            return std::nullopt;
        rows.opaque = part->opaque_alpha();
        rows.step = rows.opaque ? cc : spp;
        rows.held = t.load_stored();
        if (rows.held->size() != std::size_t(part->width) * part->height * rows.step)
            return std::nullopt;
        rows.row = std::size_t(part->width) * rows.step;
        rows.first = samples_of<T>(*rows.held) + (y0 - part->y) * rows.row +
                     std::size_t(x0 - part->x) * rows.step;
        return rows;
    }
    rows.held = t.load();
    if (rows.held->size() != raster::tile_pixels * spp) return std::nullopt;
    rows.step = spp;
    rows.row = std::size_t(raster::tile_size) * spp;
    rows.first = samples_of<T>(*rows.held) + y0 * rows.row + std::size_t(x0) * spp;
    return rows;
}

// Whether every pixel of the rows is opaque.
template <class T>
bool all_opaque(const StoredRows<T>& rows, unsigned cc, const raster::Rect& r) {
    if (rows.opaque) return true;
    constexpr T full = std::numeric_limits<T>::max();
    for (std::uint32_t y = 0; y < r.height(); ++y) {
        const T* px = rows.first + std::size_t(y) * rows.row + cc;
        for (std::uint32_t x = 0; x < r.width(); ++x, px += rows.step)
            if (*px != full) return false;
    }
    return true;
}

// The byte the merged picture's export stores for each 16-bit sample (read as a float, stored
// at 8 bits): the merge keeps an opaque pixel's 16-bit sample, so its export is this byte.
const std::vector<std::uint8_t>& sixteen_to_eight_bits() {
    static const std::vector<std::uint8_t> table = [] {
        raster::SampleBuffer wide(SampleDepth::u16, 65536), narrow(SampleDepth::u8, 65536);
        for (unsigned v = 0; v < 65536; ++v) wide.u16()[v] = std::uint16_t(v);
        std::vector<float> floats(65536);
        wide.read_f32(0, floats.data(), floats.size());
        narrow.write_f32_at(0, floats);
        return narrow.u8();
    }();
    return table;
}

// Opaque 16-bit rows into the band's bytes, as the merged picture's export and
// to_interleaved_samples give them.
void opaque_sixteen_bit_rows_into_band(const StoredRows<std::uint16_t>& rows, unsigned cc,
                                       const raster::Rect& r, std::int32_t band_y0,
                                       std::uint8_t* out, std::size_t stride) {
    const std::uint8_t* eight = sixteen_to_eight_bits().data();
    const std::uint8_t* opaque_over_white = over_white_bytes().data() + (std::size_t(255) << 8);
    for (std::uint32_t y = 0; y < r.height(); ++y) {
        const std::uint16_t* px = rows.first + std::size_t(y) * rows.row;
        std::uint8_t* o = out + (std::size_t(r.y0 - band_y0) + y) * stride + std::size_t(r.x0) * cc;
        for (std::uint32_t x = 0; x < r.width(); ++x, px += rows.step, o += cc)
            for (unsigned k = 0; k < cc; ++k) o[k] = opaque_over_white[eight[px[k]]];
    }
}

// Rows of 8-bit samples into the band's bytes, laid over white as to_interleaved_samples does.
void eight_bit_rows_into_band(const EightBitRows& rows, unsigned cc, const raster::Rect& r,
                              std::int32_t band_y0, std::uint8_t* out, std::size_t stride) {
    const std::uint8_t* white = over_white_bytes().data();
    const std::uint8_t* opaque_over_white = white + (std::size_t(255) << 8);
    // An opaque pixel over white keeps its bytes, so its rows are copied as they are stored.
    static const bool kept = [opaque_over_white] {
        for (unsigned v = 0; v < 256; ++v)
            if (opaque_over_white[v] != v) return false;
        return true;
    }();
    const auto w = std::size_t(r.width());
    for (std::uint32_t y = 0; y < r.height(); ++y) {
        const std::uint8_t* px = rows.first + std::size_t(y) * rows.row;
        std::uint8_t* o = out + (std::size_t(r.y0 - band_y0) + y) * stride + std::size_t(r.x0) * cc;
        if (!rows.opaque) {
            for (std::size_t x = 0; x < w; ++x, px += rows.step, o += cc) {
                const std::size_t a = std::size_t(px[cc]) << 8;
                for (unsigned k = 0; k < cc; ++k) o[k] = white[a | px[k]];
            }
        } else if (kept && rows.step == cc) {
            std::memcpy(o, px, w * cc);
        } else {
            for (std::size_t x = 0; x < w; ++x, px += rows.step, o += cc)
                for (unsigned k = 0; k < cc; ++k) o[k] = opaque_over_white[px[k]];
        }
    }
}

// Whether an 8-bit sample read as a float and stored back at 8 bits is the same byte, as the
// merged picture's export stores it: its bytes can then be taken as they are.
bool eight_bits_round_trip() {
    static const bool same = [] {
        raster::SampleBuffer bytes(SampleDepth::u8, 256), back(SampleDepth::u8, 256);
        for (unsigned v = 0; v < 256; ++v) bytes.u8()[v] = std::uint8_t(v);
        std::array<float, 256> floats{};
        bytes.read_f32(0, floats.data(), floats.size());
        back.write_f32_at(0, floats);
        return back.u8() == bytes.u8();
    }();
    return same;
}

// One merged tile as the rows of a JPEG band: stored at 8 bits as the merged picture's export
// does (export_samples), then laid over white as to_interleaved_samples does. Gives false when
// the tile could not be read back.
bool tile_into_band(const std::shared_ptr<raster::TilePool>& pool, ColourMode mode,
                    SampleDepth depth, raster::TileKey key, const raster::TileRef& tile,
                    const raster::Rect& band, std::uint8_t* out, std::size_t stride) {
    const raster::Rect r = key.rect().intersect(band);
    if (r.empty()) return true;
    const unsigned cc = mode == ColourMode::gray ? 1 : 3, spp = cc + 1;
    if (tile && eight_bits_round_trip()) {
        if (const auto rows = stored_rows<std::uint8_t>(*tile, cc, key, r)) {
            if (tile->lost()) return false;
            eight_bit_rows_into_band(*rows, cc, r, band.y0, out, stride);
            return true;
        }
    }
    raster::TiledImage one(pool, mode, depth, 1, 0.0f);
    one.set_tile(key, tile);
    // Kept per worker: a fresh tile of floats each time would touch new pages.
    thread_local raster::FloatBuffer floats;
    thread_local raster::SampleBuffer row(SampleDepth::u8, 0);
    floats.width = r.width();
    floats.height = r.height();
    floats.channels = spp;
    floats.data.resize(floats.width * floats.height * spp);
    raster::read_tiles_into_buffer(floats, one, r);
    if (one.has_lost_tile()) return false;
    if (row.size() < floats.row_stride())
        row = raster::SampleBuffer(SampleDepth::u8, floats.row_stride());
    const std::uint8_t* white = over_white_bytes().data();
    for (std::size_t y = 0; y < floats.height; ++y) {
        row.write_f32_at(0, {floats.pixel(0, y), floats.row_stride()});
        const std::uint8_t* px = row.u8().data();
        std::uint8_t* o =
            out + std::size_t(r.y0 - band.y0 + std::int32_t(y)) * stride + std::size_t(r.x0) * cc;
        for (std::size_t x = 0; x < floats.width; ++x, px += spp, o += cc) {
            const std::size_t a = std::size_t(px[cc]) << 8;
            for (unsigned k = 0; k < cc; ++k) o[k] = white[a | px[k]];
        }
    }
    return true;
}

// The layer whose stored samples are the export's own wherever it covers a tile opaquely: an
// 8- or 16-bit picture at full strength laid straight over the matte, with nothing above, as an
// opened photo is. Under an opaque pixel the matte does not show, so the merge keeps the layer's
// own sample there and its tiles need no compositing.
const raster::TiledImage* sole_picture_over_matte(const raster::Document& copy) {
    if ((copy.mode != ColourMode::gray && copy.mode != ColourMode::rgb) ||
        (copy.depth != SampleDepth::u8 && copy.depth != SampleDepth::u16) ||
        copy.layers.size() != 2 ||
        !std::holds_alternative<raster::FillContent>(copy.layers[0].kind))
        return nullptr;
    const raster::Layer& l = copy.layers[1];
    if (!std::holds_alternative<raster::PixelContent>(l.kind) || !l.visible || l.clipped ||
        l.blend != raster::BlendMode::normal || l.opacity != 1.0f || l.fill_opacity != 1.0f ||
        l.mask || l.vector_mask)
        return nullptr;
    const raster::TiledImage* img = l.content_image();
    if (!img || img->mode() != copy.mode || img->depth() != copy.depth ||
        img->extra_channels() != 1)
        return nullptr;
    return img;
}

// The rows `r` (inside tile `key`) of the layer's tile into the band, when every pixel there is
// opaque; false, with the band left for the composite, when one is not or the tile keeps its
// samples otherwise. A tile that cannot be read back gives zeros, as the composite would; the
// check for lost tiles after the encoding refuses the file.
bool opaque_tile_into_band(const raster::TiledImage& img, raster::TileKey key,
                           const raster::Rect& r, std::int32_t band_y0, std::uint8_t* out,
                           std::size_t stride) {
    const raster::TileRef t = img.tile(key);
    if (!t) return false;
    const unsigned cc = raster::colour_channels(img.mode());
    if (img.depth() == SampleDepth::u16) {
        const auto rows = stored_rows<std::uint16_t>(*t, cc, key, r);
        if (!rows || !all_opaque(*rows, cc, r)) return false;
        opaque_sixteen_bit_rows_into_band(*rows, cc, r, band_y0, out, stride);
        return true;
    }
    const auto rows = stored_rows<std::uint8_t>(*t, cc, key, r);
    if (!rows || !all_opaque(*rows, cc, r)) return false;
    eight_bit_rows_into_band(*rows, cc, r, band_y0, out, stride);
    return true;
}

// One band's merged bytes: tiles of a sole opaque picture straight from its samples, every
// other tile composited, and a CMYK or Lab one converted to sRGB (`to_srgb`) as the
// whole-picture road converts it. Why not, when a merged tile could not be read back or
// converted.
std::optional<EncodeFailure> make_band(const raster::Document& copy, const raster::Rect& band,
                                       std::uint8_t* out, std::size_t stride,
                                       const raster::ColourTransform* to_srgb) {
    std::mutex failure_lock;
    std::optional<EncodeFailure> failure;
    const auto fail = [&](EncodeFailure why) {
        std::lock_guard<std::mutex> held(failure_lock);
        if (!failure) failure = std::move(why);
    };
    const auto lost = [] { return EncodeFailure(lost_in_no_layer()); };
    const auto merged = [&](raster::TileKey key, const raster::TileRef& tile) {
        if (!to_srgb) {
            if (!tile_into_band(copy.pool, copy.mode, copy.depth, key, tile, band, out, stride))
                fail(lost());
            return;
        }
        // A tile that merges to nothing is not stored, nor converted: it stays transparent.
        if (!tile) return;
        raster::TiledImage composite(copy.pool, copy.mode, copy.depth, 1, 0.0f);
        composite.set_tile(key, tile);
        raster::TiledImage rgb(copy.pool, ColourMode::rgb, copy.depth, 1, 0.0f);
        // Kept per worker, as the whole-picture road keeps one for all tiles.
        thread_local raster::FloatBuffer samples;
        samples.width = samples.height = std::size_t(raster::tile_size);
        samples.channels = composite.samples_per_pixel();
        samples.data.resize(raster::tile_pixels * samples.channels);
        if (auto converted = tile_to_srgb(composite, key, copy.mode, *to_srgb, samples, rgb);
            !converted)
            return fail(std::move(converted).error());
        if (composite.has_lost_tile() || !tile_into_band(copy.pool, ColourMode::rgb, copy.depth,
                                                         key, rgb.tile(key), band, out, stride))
            fail(lost());
    };
    const raster::TiledImage* sole = sole_picture_over_matte(copy);
    if (!sole) {
        raster::composite_each_tile_in(copy, band, merged);
        return failure;
    }
    const std::vector<raster::TileKey> keys = raster::TiledImage::tiles_in_rect(band);
    common::parallel_for(keys.size(), [&](std::size_t i) {
        const raster::Rect r = keys[i].rect().intersect(band);
        if (!opaque_tile_into_band(*sole, keys[i], r, band.y0, out, stride))
            raster::composite_each_tile_in(copy, r, merged);
    });
    return failure;
}

// A JPEG made in bands of one tile row (two for a CMYK or Lab picture, converted to sRGB): the
// workers merge and convert the tiles of the next bands, each tile on the worker that merged
// it, while the encoder, on a thread of its own, writes the band before them. At most `slots`
// bands are held at once, so neither the merged picture nor its samples are ever whole in
// memory. Every byte of a band is the one the whole-picture road gives, so the file is the same
// to the byte.
common::Result<std::vector<std::uint8_t>, EncodeFailure> encode_jpeg_in_bands(
    const raster::Document& copy, const ExportSettings& settings, const FilePieces* pieces) {
    if (!flat_export_fits(copy.width, copy.height, copy.mode, copy.depth, settings.format,
                          copy.pool.get()))
        return common::err(too_large_text());
    const bool converted = copy.mode != ColourMode::gray && copy.mode != ColourMode::rgb;
    std::optional<raster::ColourTransform> to_srgb;
    picture_io::EncodeOptions options = export_options(copy, settings);
    if (converted) {
        auto t = to_srgb_transform(copy);
        if (!t) return common::err(std::move(t).error());
        to_srgb = std::move(t).value();
        label_as_srgb(options.metadata);
    }
    constexpr std::size_t slots = 3;
    const std::uint32_t width = copy.width, height = copy.height;
    const bool grey = copy.mode == ColourMode::gray;
    const std::size_t stride = std::size_t(width) * (grey ? 1 : 3);
    // A converted tile takes long enough that one tile row across the picture keeps too few
    // workers busy: such a band is two tile rows.
    const auto band_rows = std::uint32_t(raster::tile_size) * (converted ? 2u : 1u);
    const std::uint32_t bands = (height + band_rows - 1) / band_rows;
    struct Hand {
        std::mutex lock;
        std::condition_variable changed;
        std::array<std::vector<std::uint8_t>, slots> rows;
        std::uint32_t made = 0;     // bands ready
        std::uint32_t reading = 0;  // the band the encoder reads; those before it are free
        bool encoder_done = false;
        std::optional<EncodeFailure> failed;  // why no more bands come
    } hand;
    const std::string lost = lost_in_no_layer().message();

    common::Result<std::vector<std::uint8_t>, raster::ImageWriteError> encoded =
        common::err(raster::ImageWriteError::write_failed("not encoded"));
    std::exception_ptr encoder_threw;
    std::thread encoder([&] {
        const picture_io::JpegRowSource source = [&](std::uint32_t first) {
            const std::uint32_t band = first / band_rows;
            std::unique_lock<std::mutex> held(hand.lock);
            hand.reading = band;
            hand.changed.notify_all();
            hand.changed.wait(held, [&] { return hand.made > band || hand.failed; });
            if (hand.made <= band) return picture_io::JpegRows{};
            const std::uint32_t skip = first - band * band_rows;
            const std::uint32_t rows = std::min(band_rows, height - band * band_rows) - skip;
            return picture_io::JpegRows{hand.rows[band % slots].data() + skip * stride, rows};
        };
        try {
            if (pieces) {
                auto handed = picture_io::encode_jpeg_rows_to(width, height, grey, options, source,
                                                              lost, pieces->out, pieces->length);
                if (handed) {
                    encoded = std::vector<std::uint8_t>{};
                } else {
                    encoded = common::err(std::move(handed).error());
                }
            } else {
                encoded = picture_io::encode_jpeg_rows(width, height, grey, options, source, lost);
            }
        } catch (...) {
            encoder_threw = std::current_exception();
        }
        std::lock_guard<std::mutex> held(hand.lock);
        hand.encoder_done = true;
        hand.changed.notify_all();
    });

    std::exception_ptr maker_threw;
    try {
        for (std::uint32_t band = 0; band < bands; ++band) {
            {
                std::unique_lock<std::mutex> held(hand.lock);
                hand.changed.wait(held,
                                  [&] { return band < hand.reading + slots || hand.encoder_done; });
                if (hand.encoder_done) break;
            }
            // The encoder reads other slots meanwhile.
            std::vector<std::uint8_t>& out = hand.rows[band % slots];
            const raster::Rect rect{0, raster::sat_i32(std::int64_t(band) * band_rows),
                                    raster::sat_i32(width),
                                    raster::sat_i32(std::min<std::int64_t>(
                                        std::int64_t(band + 1) * band_rows, height))};
            // Where nothing merges, the whole-picture road lays transparent pixels over white.
            out.assign(std::size_t(rect.height()) * stride, over_white_bytes()[0]);
            std::optional<EncodeFailure> failure =
                make_band(copy, rect, out.data(), stride, to_srgb ? &*to_srgb : nullptr);
            std::lock_guard<std::mutex> held(hand.lock);
            if (failure) {
                hand.failed = std::move(failure);
                hand.changed.notify_all();
                break;
            }
            hand.made = band + 1;
            hand.changed.notify_all();
        }
    } catch (...) {
        maker_threw = std::current_exception();
        std::lock_guard<std::mutex> held(hand.lock);
        hand.failed = too_large_text();
        hand.changed.notify_all();
    }
    encoder.join();
    if (maker_threw) std::rethrow_exception(maker_threw);
    if (encoder_threw) std::rethrow_exception(encoder_threw);
    if (hand.failed) return common::err(*hand.failed);
    if (!encoded) return common::err(encoded.error().message());
    return std::move(encoded).value();
}

// The file's bytes, or with `pieces` none: they went there as they were made.
common::Result<std::vector<std::uint8_t>, EncodeFailure> encode_copy(const raster::Document& doc,
                                                                     const ExportSettings& settings,
                                                                     const FilePieces* pieces) {
    auto copy = apply_export_settings(doc, settings);
    if (!copy) return common::err(std::move(copy).error());
    if (auto lost = raster::list_layers_with_lost_tiles(*copy); !lost)
        return common::err(lost.error());
    if (settings.format == ExportFormat::psd) {
        psd::PsdMemorySink sink;
        if (auto w = psd::write_psd_document(*copy, sink); !w) {
            if (w.error().kind == raster::ImageWriteError::Kind::lost_pixels)
                return common::err(std::move(w).error());
            return common::err(w.error().message());
        }
        return sink.take();
    }
    std::vector<std::uint8_t> bytes;
    if (settings.format == ExportFormat::jpeg) {
        auto banded = encode_jpeg_in_bands(*copy, settings, pieces);
        if (!banded) return common::err(std::move(banded).error());
        bytes = std::move(banded).value();
    } else {
        auto flat = flatten_for_export(*copy, settings);
        if (!flat) return common::err(std::move(flat).error());
        auto whole = picture_io::encode_export_picture(flat->picture, flat->kind, flat->options);
        if (!whole) return common::err(whole.error().message());
        bytes = std::move(whole).value();
    }
    // A tile lost while the layers were composited leaves zeros in the picture.
    if (auto lost = raster::list_layers_with_lost_tiles(*copy); !lost)
        return common::err(lost.error());
    // Only the JPEG is made in pieces; any other file goes on whole.
    if (pieces && !bytes.empty() && !pieces->out(bytes)) return common::err(refused_text());
    if (pieces) bytes.clear();
    return bytes;
}

}  // namespace

common::Result<std::vector<std::uint8_t>, std::string> encode_document_file(
    const raster::Document& doc, const ExportSettings& settings) {
    // The size checks bound what is asked for; memory the system cannot give even so is the same
    // refusal, not an exception out of the encoder.
    try {
        auto encoded = encode_copy(doc, settings, nullptr);
        if (!encoded) return common::err(std::move(encoded).error().text);
        return std::move(encoded).value();
    } catch (const std::bad_alloc&) {
        return common::err(too_large_text());
    }
}

common::Status<EncodeFailure> encode_document_to(const raster::Document& doc,
                                                 const ExportSettings& settings,
                                                 const picture_io::BytePieces& out,
                                                 std::size_t piece_bytes) {
    const FilePieces pieces{out, piece_bytes};
    try {
        auto encoded = encode_copy(doc, settings, &pieces);
        if (!encoded) return common::err(std::move(encoded).error());
        return common::ok();
    } catch (const std::bad_alloc&) {
        return common::err(too_large_text());
    }
}

}  // namespace corvel_app::encode
