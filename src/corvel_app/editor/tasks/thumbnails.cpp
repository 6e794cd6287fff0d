#include "corvel_app/editor/tasks/thumbnails.h"

#include <algorithm>
#include <cmath>

#include "raster/colour_mode.h"
#include "raster/float_buffer.h"

namespace corvel_app::editor::tasks {
namespace {

std::uint8_t byte_of(float v) {
    return std::uint8_t(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
}

// Colour channels of a row of samples (values per pixel `spp`) as RGB, pixel after pixel.
std::vector<float> row_to_rgb(const raster::Document& doc,
                              const std::optional<raster::ColourTransform>& to_rgb,
                              const std::vector<float>& colour, std::size_t count) {
    if (doc.mode == raster::ColourMode::rgb) return colour;
    std::vector<float> rgb(count * 3, 0.0f);
    if (doc.mode == raster::ColourMode::gray) {
        for (std::size_t i = 0; i < count; ++i) std::fill_n(rgb.begin() + i * 3, 3, colour[i]);
        return rgb;
    }
    if (!to_rgb || !raster::convert_colour_mode(rgb, colour, *to_rgb).ok())
        std::fill(rgb.begin(), rgb.end(), 0.0f);
    return rgb;
}

std::shared_ptr<const LayerThumbnail> draw(const raster::Document& doc,
                                           const raster::TiledImage& image,
                                           const std::optional<raster::ColourTransform>& to_rgb) {
    const std::uint32_t w = std::max<std::uint32_t>(doc.width, 1);
    const std::uint32_t h = std::max<std::uint32_t>(doc.height, 1);
    const auto [tw, th] = thumbnail_size(doc.width, doc.height);
    const double f = double(std::max(w, h)) / thumbnail_side;
    const unsigned spp = image.samples_per_pixel();
    const unsigned colours = raster::colour_channels(doc.mode);
    const bool alpha = image.extra_channels() > 0;

    std::vector<std::uint32_t> columns(tw);
    for (std::uint32_t c = 0; c < tw; ++c)
        columns[c] = std::uint32_t(std::min((c + 0.5) * f, double(w - 1)));

    auto out = std::make_shared<LayerThumbnail>();
    out->width = tw;
    out->height = th;
    out->bgra.resize(std::size_t(tw) * th * 4);
    raster::FloatBuffer row = raster::FloatBuffer::filled(w, 1, spp, 0.0f);
    std::vector<float> colour(std::size_t(tw) * colours);
    for (std::uint32_t r = 0; r < th; ++r) {
        const auto y = std::int32_t(std::min((r + 0.5) * f, double(h - 1)));
        raster::read_tiles_into_buffer(row, image, {0, y, std::int32_t(w), y + 1});
        for (std::uint32_t c = 0; c < tw; ++c)
            std::copy_n(row.data.begin() + std::size_t(columns[c]) * spp, colours,
                        colour.begin() + std::size_t(c) * colours);
        const std::vector<float> rgb = row_to_rgb(doc, to_rgb, colour, tw);
        for (std::uint32_t c = 0; c < tw; ++c) {
            const float* s = row.data.data() + std::size_t(columns[c]) * spp;
            const float a = alpha ? std::clamp(s[spp - 1], 0.0f, 1.0f) : 1.0f;
            const float k = ((r / 4) % 2 == (c / 4) % 2) ? 1.0f : 0.86f;
            std::uint8_t* px = out->bgra.data() + (std::size_t(r) * tw + c) * 4;
            for (int i = 0; i < 3; ++i) {
                const float v = std::isfinite(rgb[c * 3 + i]) ? rgb[c * 3 + i] : 0.0f;
                px[2 - i] = byte_of(std::clamp(v, 0.0f, 1.0f) * a + (1.0f - a) * k);
            }
            px[3] = 255;
        }
    }
    return out;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height) {
    const double w = std::max<std::uint32_t>(width, 1), h = std::max<std::uint32_t>(height, 1);
    const double f = std::max(w, h) / thumbnail_side;
    const auto side = [&](double v) {
        return std::uint32_t(std::clamp(std::round(v / f), 1.0, double(thumbnail_side)));
    };
    return {side(w), side(h)};
}

ThumbnailMap render_layer_thumbnails(const raster::Document& doc) {
    ThumbnailMap out;
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(doc.layers, ids);
    if (ids.empty()) return out;
    std::optional<raster::ColourTransform> to_rgb;
    if (doc.mode != raster::ColourMode::rgb && doc.mode != raster::ColourMode::gray) {
        auto t = raster::make_colour_transform(
            doc.mode, raster::profile_or_default_for_mode(doc.profile, doc.mode),
            raster::ColourMode::rgb, raster::default_profile_for_mode(raster::ColourMode::rgb),
            true, raster::RenderingIntent::relative_colorimetric);
        if (t.ok()) to_rgb = std::move(t).value();
    }
    for (std::uint32_t id : ids) {
        const raster::Layer* layer = raster::find_layer_by_id(doc, id);
        if (!layer) continue;
        // Pixel, text and placed layers only; groups, adjustments and fills show their icon.
        const bool has_pixels = std::holds_alternative<raster::PixelContent>(layer->kind) ||
                                std::holds_alternative<raster::TextContent>(layer->kind) ||
                                std::holds_alternative<raster::SmartContent>(layer->kind);
        if (!has_pixels) continue;
        if (const raster::TiledImage* image = layer->content_image())
            out[id] = draw(doc, *image, to_rgb);
    }
    return out;
}

bool start_layer_thumbnails(LayerThumbnailsPart& thumbnails, ExecutorPort& executor) {
    std::optional<ThumbnailsDue> due = thumbnails.start_thumbnails_job();
    if (!due) return false;
    std::weak_ptr<LayerThumbnailsPart> weak = thumbnails.weak_from_this();
    executor.background_idle([due = std::move(*due), weak, &executor]() mutable {
        auto map = std::make_shared<ThumbnailMap>(render_layer_thumbnails(*due.document));
        executor.foreground([map, tab_id = due.tab_id, key = due.edit_count,
                             serial = due.step_serial, source = std::move(due.document), weak] {
            if (auto e = weak.lock())
                e->keep_layer_thumbnails(tab_id, key, serial, std::move(*map), source);
        });
    });
    return true;
}

}  // namespace corvel_app::editor::tasks
