/*
 * Turns a picture file or its bytes into one layer fitted to a target document. The file road
 * checks the size, reads the bytes and picks a name, the bytes road decodes them, and
 * `placed_layer` flattens, converts, embeds and scales the result. Each stage returns either its
 * result or a text to show, and the target is only read, so adding the layer is left to the
 * caller.
 */
#include "corvel_app/editor/handlers/place_task.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "corvel_app/editor/handlers/preview.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/files_texts.h"
#include "l10n/picture_io_texts.h"
#include "picture_io/open/open.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "shell/file_helpers.h"

namespace corvel_app::editor::handlers {
namespace fs = std::filesystem;
namespace {

// A missing profile is first replaced by the default for its mode, so a picture without one
// matches a picture that carries that default. Two absent profiles match; one absent and one
// present do not.
bool same_profile(const raster::Document& a, const raster::Document& b) {
    const auto pa = raster::profile_or_default_for_mode(a.profile, a.mode);
    const auto pb = raster::profile_or_default_for_mode(b.profile, b.mode);
    if (pa == pb) return true;
    return pa && pb && pa->same_as(*pb);
}

// A document of `d`'s pool, size, mode, depth and profile with no layers.
raster::Document without_layers(const raster::Document& d) {
    raster::Document out;
    out.pool = d.pool;
    out.width = d.width;
    out.height = d.height;
    out.mode = d.mode;
    out.depth = d.depth;
    out.profile = d.profile;
    return out;
}

}  // namespace

PlaceOutcome placed_layer(raster::Document decoded, raster::SharedBytes bytes, std::string name,
                          const raster::Document& target) {
    // The decoded layers become a single image here; from now on only that image and the file's
    // bytes matter.
    raster::TiledImage image = raster::composite_all(decoded);
    // Any difference of mode, depth or profile converts: two different profiles are as
    // different as a profile and none (a wide-gamut photo keeps its colours in an sRGB picture).
    if (decoded.mode != target.mode || decoded.depth != target.depth ||
        !same_profile(decoded, target)) {
        // The conversion works on a whole document, so the flat image is wrapped as the only layer
        // of one with the source's own mode, depth and profile.
        raster::Document flat = without_layers(decoded);
        flat.layers.push_back(raster::Layer::make(1, name, raster::PixelContent{std::move(image)}));
        flat.next_layer_id = 2;
        auto converted = raster::change_mode(flat, target.mode, target.depth, target.profile);
        if (!converted)
            return common::err(
                picture_io::open_error_text(picture_io::classify_picture_error(converted.error())));
        // The image is taken back out only if the layer still holds pixels after the conversion.
        const auto* pixels = std::get_if<raster::PixelContent>(&converted->layers.at(0).kind);
        if (!pixels) return common::err(std::string(l10n::picture_io().open_damaged));
        image = pixels->image;
    }
    // Nothing below reads the decoded document, so its layers are let go before the fit.
    decoded = raster::Document{};

    // The fit is worked out on a canvas of the target's size holding only the new layer.
    raster::Document canvas = without_layers(target);
    // Must come before the image is moved into the layer below.
    const raster::Rect b = image.content_bounds();
    canvas.layers.push_back(raster::Layer::make(
        1, name,
        raster::SmartContent{std::move(image), raster::SmartContent::Embedded{name, bytes}}));
    canvas.next_layer_id = 2;

    const double w = std::max(double(b.x1) - b.x0, 0.0), h = std::max(double(b.y1) - b.y0, 0.0);
    const double W = canvas.width, H = canvas.height;
    // Empty content has width and height 0; dividing by at least 1 keeps the scale finite.
    double s = std::min(W / std::max(w, 1.0), H / std::max(h, 1.0));
    if (std::isnan(s)) s = 1.0;
    // Pictures are shrunk to fit but never enlarged.
    s = std::min(s, 1.0);
    // Centres the scaled content; the last term takes out the content's own offset. Content of
    // 4000 by 2000 at the origin in a 1000 by 800 target gives s = 0.25, tx = 0 and ty = (800 -
    // 500) / 2 = 150.
    const double tx = (W - w * s) / 2 - s * b.x0, ty = (H - h * s) / 2 - s * b.y0;
    const ops::Matrix3 m{s, 0, tx, 0, s, ty, 0, 0, 1};
    if (auto moved = ops::transform_layer(canvas, 1, m); !moved)
        return common::err(std::string(ops::edit_refusal_text(moved.error())));
    return std::move(canvas.layers[0]);
}

// Running out of memory while decoding or fitting is reported as a picture that is too large.
PlaceOutcome placed_layer_from_bytes(raster::SharedBytes bytes, std::string_view extension,
                                     std::string name, const raster::Document& target) {
    if (!bytes) return common::err(std::string(l10n::picture_io().open_damaged));
    try {
        auto decoded = picture_io::open::decode_picture_bytes(*bytes, extension, target.pool);
        if (!decoded) return common::err(open_failure_text(decoded.error()));
        return placed_layer(std::move(*decoded), std::move(bytes), std::move(name), target);
    } catch (const std::bad_alloc&) {
        return common::err(std::string(l10n::picture_io().open_too_large));
    }
}

// The size is asked first so that an oversized file is refused before it is read. If the size
// cannot be learned, the limited read still applies the same limit.
PlaceOutcome placed_layer_from_file(const fs::path& path, const raster::Document& target) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > corvel_app::file_tasks::max_openable_file_bytes)
        return common::err(std::string(l10n::picture_io().open_too_large));
    auto read = shell::read_file_limited(path, corvel_app::file_tasks::max_openable_file_bytes);
    if (!read) return common::err(std::string(l10n::picture_io().open_damaged));
    std::string name = shell::file_stem(path);
    // A path ending in a separator or in dots has no usable file name, so the layer gets a general
    // one.
    const fs::path file_name = path.filename();
    if (file_name.empty() || file_name == "." || file_name == "..")
        name = std::string(l10n::files().placed_picture);
    const std::string ext = lower_extension(path);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
    return placed_layer_from_bytes(std::move(bytes), ext, std::move(name), target);
}

}  // namespace corvel_app::editor::handlers
