// The view tiles of a photo under adjustments that keep its channels apart, or faded, looked up
// in a table of the composite's own bytes by the layer's bytes.
#include <bit>
#include <cstring>

#include "raster/composite.h"
#include "raster/view_render_internal.h"
#include "records/adjust/adjustment.h"

namespace raster::view_detail {

namespace {

// The samples of a tile of an 8-bit RGBA image whose pixels in its top left w x h are opaque
// (a tile the picture's edge cuts); none else.
std::shared_ptr<const SampleBuffer> opaque_inside_samples(const TiledImage& image, std::int32_t col,
                                                          std::int32_t row, std::size_t w,
                                                          std::size_t h) {
    const TileRef t = image.tile({col, row});
    if (!t || t->lost()) return nullptr;
    const std::shared_ptr<const SampleBuffer> samples = t->load();
    if (!samples || samples->size() != view_tile_bytes || t->lost()) return nullptr;
    if (t->opaque8() == Tile::Opaque8::yes) return samples;
    const std::uint8_t* p = samples->u8().data();
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            if (p[(y * 256 + x) * 4 + 3] != 255) return nullptr;
    return samples;
}

// Whether the layer leaves every pixel's colour channels each a function of itself alone: hidden,
// or an adjustment of that kind laid on as it is (any opacity, no mask, normal blend).
bool keeps_channels_apart(const Layer& l) {
    if (!l.visible) return true;
    const auto* a = std::get_if<AdjustmentContent>(&l.kind);
    if (!a || !a->adjustment || l.clipped || l.mask || l.vector_mask ||
        l.blend != BlendMode::normal)
        return false;
    const records::Adjustment& r = *a->adjustment;
    return std::holds_alternative<records::adjust::Levels>(r) ||
           std::holds_alternative<records::adjust::Curves>(r) ||
           std::holds_alternative<records::adjust::Invert>(r) ||
           std::holds_alternative<records::adjust::Posterize>(r);
}

// Fills `lut`'s linear light and coverage from the one-row probe of every byte: its composite
// unpremultiplied as shown_bytes_through does it, then the screen's road's linear light. False
// where the coverage varies or the road takes no such halves.
bool screen_linear_light_by_byte(const Document& probe, const colour::PixelTransform& road,
                                 ViewCache::ChannelLut& lut) {
    FloatBuffer b;
    composite_rect_into(probe, Rect{0, 0, 256, 1}, b);
    if (b.data.size() != 256 * 4) return false;
    float colour[256 * 3];
    std::size_t i = unpremultiplied_colours_lanes(b.data.data(), colour, 256);
    for (; i < 256; ++i) {
        const float* p = &b.data[i * 4];
        for (unsigned c = 0; c < 3; ++c) colour[i * 3 + c] = p[3] > 0 ? p[c] / p[3] : 0.0f;
    }
    for (std::size_t x = 0; x < 256; ++x)
        if (b.data[x * 4 + 3] != b.data[3]) return false;
    lut.alpha = b.data[3];
    std::array<std::array<float, 256>, 3> linear;
    for (std::size_t c = 0; c < 3; ++c) {
        float values[256];
        for (std::size_t x = 0; x < 256; ++x) values[x] = colour[x * 3 + c];
        if (!road.screen_linear_light(c, values, linear[c].data(), 256)) return false;
    }
    lut.linear = linear;
    return true;
}

// A looked-up tile through the screen's road: the table's linear light a row at a time, the
// road's mixing and the shown bytes under the one coverage.
ViewTile looked_up_through(const ViewCache::ChannelLut& lut, const colour::PixelTransform& road,
                           const SampleBuffer& samples, std::size_t w, std::size_t h) {
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    const auto& L = *lut.linear;
    float linear[256 * 3], rgb[256 * 3];
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* p = samples.u8().data() + y * 1024;
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < 3; ++c) linear[x * 3 + c] = L[c][p[x * 4 + c]];
        road.run_for_screen_from_linear(linear, rgb, w);
        shown_colour_bytes(rgb, &lut.alpha, 0, out->data() + y * 1024, w);
    }
    return out;
}

}  // namespace

std::optional<ViewTile> looked_up_tile(ViewCache& cache, const Document& doc, std::int32_t col,
                                       std::int32_t row, const ViewRenderOptions& options,
                                       const ColourTransform* through) {
    if (doc.mode != ColourMode::rgb || doc.layers.empty()) return std::nullopt;
    if (through &&
        (!through->prepared || through->source != ColourMode::rgb ||
         through->target != ColourMode::rgb || !through->prepared->has_quick_screen_road()))
        return std::nullopt;
    const Layer& l = doc.layers[0];
    if (!std::holds_alternative<PixelContent>(l.kind) || !l.visible || l.clipped ||
        l.blend != BlendMode::normal || l.mask || l.vector_mask)
        return std::nullopt;
    const TiledImage* img = l.content_image();
    if (!img || img->depth() != SampleDepth::u8 || img->mode() != ColourMode::rgb ||
        img->extra_channels() != 1)
        return std::nullopt;
    std::vector<std::uintptr_t> key{std::uintptr_t(std::bit_cast<std::uint32_t>(l.opacity)),
                                    std::uintptr_t(std::bit_cast<std::uint32_t>(l.fill_opacity))};
    for (std::size_t i = 1; i < doc.layers.size(); ++i) {
        const Layer& a = doc.layers[i];
        if (!keeps_channels_apart(a)) return std::nullopt;
        if (!a.visible) continue;
        key.push_back(std::uintptr_t(std::get<AdjustmentContent>(a.kind).adjustment.get()));
        key.push_back(std::uintptr_t(std::bit_cast<std::uint32_t>(a.opacity)));
        key.push_back(std::uintptr_t(std::bit_cast<std::uint32_t>(a.fill_opacity)));
    }
    key.push_back(std::uintptr_t(through ? through->prepared.get() : nullptr));
    if (col < 0 || row < 0 || std::int64_t(col) * 256 >= std::int64_t(doc.width) ||
        std::int64_t(row) * 256 >= std::int64_t(doc.height))
        return std::nullopt;
    // On the right or bottom edge only the pixels inside the picture are looked up and need
    // be opaque; the composite clears the rest, which stays zeros.
    const std::size_t w =
        std::size_t(std::min<std::int64_t>(256, std::int64_t(doc.width) - std::int64_t(col) * 256));
    const std::size_t h = std::size_t(
        std::min<std::int64_t>(256, std::int64_t(doc.height) - std::int64_t(row) * 256));
    const std::shared_ptr<const SampleBuffer> samples =
        w == 256 && h == 256 ? opaque_tile_samples(*img, col, row)
                             : opaque_inside_samples(*img, col, row, w, h);
    if (!samples) return std::nullopt;
    const auto lut = cache.channel_lut(key, [&]() -> std::optional<ViewCache::ChannelLut> {
        // Every byte once along a row, in each channel alike, drawn the composite's way. One
        // row is enough: each pixel's bytes depend on its own alone, and the table is made
        // on every change of the adjustment or the fading, ahead of every tile that waits.
        Document probe = doc.shallow_clone();
        probe.width = 256;
        probe.height = 1;
        FloatBuffer b = FloatBuffer::filled(256, 1, 4, 1.0f);
        for (std::size_t i = 0; i < 256; ++i)
            for (unsigned c = 0; c < 3; ++c) b.data[i * 4 + c] = float(i) / 255.0f;
        TiledImage probe_image =
            TiledImage::new_layer_image(img->pool(), ColourMode::rgb, SampleDepth::u8);
        probe_image.write_buffer(0, 0, b);
        *probe.layers[0].content_image() = std::move(probe_image);
        const ViewTile t = render_level0(cache, probe, 0, 0, options, false, 1);
        ViewCache::ChannelLut out{};
        for (std::size_t x = 0; x < 256; ++x)
            for (unsigned c = 0; c < 4; ++c) out[c][x] = (*t)[x * 4 + c];
        for (std::size_t x = 0; x < 256; ++x)
            if (out[3][x] != out[3][0]) return std::nullopt;
        if (through && !screen_linear_light_by_byte(probe, *through->prepared, out))
            return std::nullopt;
        return out;
    });
    if (!lut) return std::nullopt;
    if (through) return looked_up_through(*lut, *through->prepared, *samples, w, h);
    const bool whole = w == 256 && h == 256;
    auto out = whole ? std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes)
                     : std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    const ViewCache::ChannelLut& L = *lut;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* p = samples->u8().data() + y * 1024;
        std::uint8_t* o = out->data() + y * 1024;
        for (std::size_t i = 0; i < w * 4; i += 4) {
            o[i] = L[0][p[i]];
            o[i + 1] = L[1][p[i + 1]];
            o[i + 2] = L[2][p[i + 2]];
            o[i + 3] = L[3][0];
        }
    }
    return out;
}

}  // namespace raster::view_detail
