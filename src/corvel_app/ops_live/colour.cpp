/*
 * Turns single RGB colours into a document's stored values, and rows of stored pixels into RGBA.
 * The row converter builds its transform once, on construction, and then only reads it; gray and
 * RGB documents need none and are copied directly. It keeps the mode the document had at
 * construction, so a document that changes mode needs a new converter.
 */
#include "corvel_app/ops_live/colour.h"

#include "corvel_app/ops/colour_convert.h"
#include "raster/colour_mode.h"

namespace corvel_app::ops {

using raster::ColourMode;

namespace {
std::shared_ptr<const raster::ColourTransform> transform_to_rgb(const raster::Document& doc) {
    const auto mode_profile = raster::profile_or_default_for_mode(doc.profile, doc.mode);
    const auto rgb_profile = raster::default_profile_for_mode(ColourMode::rgb);
    auto t = raster::make_colour_transform(doc.mode, mode_profile, ColourMode::rgb, rgb_profile,
                                           true, raster::RenderingIntent::relative_colorimetric);
    // A null transform is not reported here; to_rgba answers it with black.
    if (!t.ok()) return nullptr;
    return std::make_shared<const raster::ColourTransform>(std::move(t).value());
}
}  // namespace

std::vector<float> live_mode_colour(const raster::Document& doc, const std::array<float, 3>& rgb) {
    return rgb_to_mode_colour(doc.profile, doc.mode, rgb);
}

RgbRows::RgbRows(const raster::Document& doc) : mode_(doc.mode) {
    if (mode_ == ColourMode::cmyk || mode_ == ColourMode::lab) transform_ = transform_to_rgb(doc);
}

void RgbRows::to_rgba(const float* pixels, std::size_t n, float* out) const {
    const unsigned cc = raster::colour_channels(mode_), ch = cc + 1;
    if (mode_ == ColourMode::gray || mode_ == ColourMode::rgb) {
        for (std::size_t i = 0; i < n; ++i) {
            const float* p = pixels + i * ch;
            float* o = out + i * 4;
            if (mode_ == ColourMode::gray) {
                o[0] = o[1] = o[2] = p[0];
            } else {
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            }
            o[3] = p[cc];
        }
        return;
    }
    // The transform works on colour channels alone, so alpha is left out here and copied from the
    // source at the end, even when the colours fall back to black.
    std::vector<float> src(n * cc), dst(n * 3, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (unsigned c = 0; c < cc; ++c) src[i * cc + c] = pixels[i * ch + c];
    // The cast holds because only the constructor sets transform_, to a ColourTransform or to
    // nothing.
    const auto* t = static_cast<const raster::ColourTransform*>(transform_.get());
    if (!t || !raster::convert_colour_mode(dst, src, *t).ok())
        std::fill(dst.begin(), dst.end(), 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        out[i * 4 + 0] = dst[i * 3 + 0];
        out[i * 4 + 1] = dst[i * 3 + 1];
        out[i * 4 + 2] = dst[i * 3 + 2];
        out[i * 4 + 3] = pixels[i * ch + cc];
    }
}

}  // namespace corvel_app::ops
