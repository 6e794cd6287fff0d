/*
 * Turns a picture file into encoded bytes fit for a small view. load_picture_preview runs the
 * whole path: a JPEG or PNG of modest size comes back untouched, while other input is decoded,
 * drawn over white at reduced scale and encoded again as PNG. A stage that fails ends the path
 * with an empty result. lower_extension serves both the pass-through test and the choice of
 * decoder.
 */
#include "corvel_app/editor/handlers/preview.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "picture_io/export.h"
#include "picture_io/open/open.h"
#include "raster/decode_limits.h"
#include "raster/tile_pool.h"
#include "raster/view_render.h"
#include "shell/file_helpers.h"

namespace corvel_app::editor::handlers {
namespace fs = std::filesystem;
namespace {

std::optional<raster::Document> decode_for_preview(std::span<const std::uint8_t> bytes,
                                                   const std::string& ext) {
    // Its own pool: a preview never takes memory from the open documents.
    auto doc = picture_io::open::decode_picture_bytes(
        bytes, ext, raster::TilePool::create(raster::TilePool::preview_budget),
        raster::DecodeLimits::preview());
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

}  // namespace

std::string lower_extension(const fs::path& path) {
    std::string ext = shell::file_extension(path).value_or("");
    // Only A to Z change, so the locale has no say: "JPG" becomes "jpg" and other bytes stay.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::optional<std::vector<std::uint8_t>> load_picture_preview(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Checked before reading, so an oversized file is turned away early; the read has the same
    // limit because the file can grow in between.
    if (ec || size > preview_file_limit) return std::nullopt;
    auto read = shell::read_file_limited(path, preview_file_limit);
    if (!read) return std::nullopt;
    const std::string ext = lower_extension(path);
    if ((ext == "jpeg" || ext == "jpg" || ext == "png") && read->size() <= preview_as_is_limit)
        return std::move(*read);
    try {
        auto doc = decode_for_preview(*read, ext);
        *read = {};
        if (!doc || doc->width == 0 || doc->height == 0) return std::nullopt;
        // 4000 x 3000 gives 480 / 4000 = 0.12 and so 480 x 360; 200 x 100 would give 2.4 and is
        // held at 1.
        const double t =
            std::min(double(preview_side) / double(std::max({doc->width, doc->height, 1u})), 1.0);
        // A very narrow picture would round to nothing: 10000 x 5 has t = 0.048 and a height of
        // 0.24, raised here to 1.
        const auto w = std::uint32_t(std::max(1.0, std::round(doc->width * t)));
        const auto h = std::uint32_t(std::max(1.0, std::round(doc->height * t)));
        raster::ViewCache cache(raster::ViewCache::preview_budget);
        raster::ViewRenderOptions options;
        // Transparent parts show white.
        options.background = raster::ViewRenderOptions::Background::solid;
        options.colours = {{{255, 255, 255}, {255, 255, 255}}};
        const std::vector<std::uint8_t> bgra = raster::render_view_mipmapped(
            cache, *doc, 1, raster::ViewTransform::scaled(t), w, h, options);
        // The loop below reads four bytes for each pixel, so a buffer of another size must not
        // reach it.
        if (bgra.size() != std::size_t(w) * h * 4) return std::nullopt;
        raster::FlatPicture pic;
        pic.width = w;
        pic.height = h;
        pic.mode = raster::ColourMode::rgb;
        pic.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
        auto& out = pic.samples.u8();
        // Swaps blue and red and drops the fourth byte: pixel 1 reads bytes 4 to 6 and fills
        // samples 3 to 5.
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            out[3 * i] = bgra[4 * i + 2];
            out[3 * i + 1] = bgra[4 * i + 1];
            out[3 * i + 2] = bgra[4 * i];
        }
        picture_io::EncodeOptions png;
        png.quality = 90;
        auto encoded = picture_io::encode_export_picture(pic, picture_io::PictureKind::png, png);
        if (!encoded) return std::nullopt;
        return std::move(*encoded);
    } catch (const std::bad_alloc&) {
        // Running out of memory in decoding, drawing or encoding counts as no preview; other
        // exceptions pass on to the caller.
        return std::nullopt;
    }
}

}  // namespace corvel_app::editor::handlers
