#include "raster/composite_cover.h"

#include <cstring>
#include <optional>

namespace raster {

namespace {

bool integer_depth(SampleDepth d) {
    return d == SampleDepth::u8 || d == SampleDepth::u16;
}

bool normal_blend(const Layer& l) {
    return l.blend == BlendMode::normal || l.blend == BlendMode::pass_through;
}

bool unit(float v) {
    return v >= 0.0f && v <= 1.0f;  // NaN is not
}

// Whether the layer lays nothing, or only samples between 0 and 1 by the normal over: an 8- or
// 16-bit image at an opacity and mask density between 0 and 1. What such layers leave stays
// between 0 and 1, and so finite.
bool lays_bounded(const Layer& l) {
    if (!l.visible) return true;
    const TiledImage* img = l.content_image();
    if (!img || !integer_depth(img->depth()) || !normal_blend(l)) return false;
    if (!unit(l.opacity) || !unit(l.fill_opacity)) return false;
    return !l.mask || unit(l.mask->density);
}

// The canvas's part of `rect`.
Rect on_canvas(const Document& doc, const Rect& rect) {
    return rect.intersect({0, 0, sat_i32(doc.width), sat_i32(doc.height)});
}

// Whether `part` of the tile `key` is opaque in what the tile stores, with `max` the stored
// sample of 1.0.
template <typename T>
bool alpha_full(const std::vector<T>& s, const Rect& tr, const Rect& part, unsigned spp, T max) {
    for (std::int32_t y = part.y0; y < part.y1; ++y) {
        const T* a = s.data() +
                     (std::size_t(y - tr.y0) * tile_size + std::size_t(part.x0 - tr.x0)) * spp +
                     (spp - 1);
        for (std::uint32_t x = 0; x < part.width(); ++x)
            if (a[std::size_t(x) * spp] != max) return false;
    }
    return true;
}

// Whether the tile is opaque over `part` (inside its rect `tr`) as the compositor reads it.
bool tile_opaque_over(const Tile& t, const SampleBuffer& stored, const Rect& tr, const Rect& part,
                      unsigned spp) {
    if (t.lost()) return false;
    if (const std::optional<Tile::Part>& p = t.part()) {
        const Rect kept{tr.x0 + std::int32_t(p->x), tr.y0 + std::int32_t(p->y),
                        tr.x0 + std::int32_t(p->x + p->width),
                        tr.y0 + std::int32_t(p->y + p->height)};
        return p->opaque_alpha() && p->spp == spp && kept.contains(part);
    }
    if (stored.size() != std::size_t(tile_pixels) * spp) return false;
    if (stored.depth() == SampleDepth::u8 && spp == 4) {
        // What is known of the whole tile answers for any part of it; a whole tile's answer is
        // kept for the next reader.
        const Tile::Opaque8 known = t.opaque8();
        if (known == Tile::Opaque8::yes) return true;
        if (known == Tile::Opaque8::no && part == tr) return false;
        const bool yes = alpha_full(stored.u8(), tr, part, spp, std::uint8_t(255));
        if (part == tr && !t.lost()) t.note_opaque8(yes);
        return yes;
    }
    if (stored.depth() == SampleDepth::u8)
        return alpha_full(stored.u8(), tr, part, spp, std::uint8_t(255));
    if (stored.depth() == SampleDepth::u16)
        return alpha_full(stored.u16(), tr, part, spp, std::uint16_t(65535));
    return false;
}

// Whether the layer could cover: normal, opaque, unmasked, of the document's layout at 8 or 16
// bits, and laid as it stands (nothing clipped to it shows).
bool may_cover(const Document& doc, LayerSpan layers, std::size_t i) {
    const Layer& l = layers[i];
    const TiledImage* img = l.content_image();
    if (!l.visible || l.clipped || !img || l.blend != BlendMode::normal ||
        l.opacity * l.fill_opacity != 1.0f || l.mask || l.vector_mask)
        return false;
    if (img->mode() != doc.mode || img->extra_channels() != 1 || !integer_depth(img->depth()))
        return false;
    for (std::size_t j = i + 1; j < layers.size() && layers[j].clipped; ++j)
        if (layers[j].visible) return false;
    return true;
}

// Whether the layer's own tiles are opaque over all of `part`.
bool covers(const TiledImage& img, const Rect& part) {
    const unsigned spp = img.samples_per_pixel();
    for (const TileKey k : TiledImage::tiles_in_rect(part)) {
        const TileRef t = img.tile(k);
        if (!t) return false;
        const auto stored = t->load_stored();
        if (!stored || !tile_opaque_over(*t, *stored, k.rect(), k.rect().intersect(part), spp))
            return false;
    }
    return true;
}

// The covering layer's index, `lowest` or above.
std::optional<std::size_t> cover_index(const Document& doc, const Rect& rect, std::size_t lowest) {
    const LayerSpan layers(doc.layers);
    const Rect part = on_canvas(doc, rect);
    if (part.empty() || layers.size() <= lowest || adjustment_render_margin(doc.layers) != 0)
        return std::nullopt;
    // Only a layer over bounded ones may cover: the first that is not ends the search.
    std::size_t bounded = 0;
    while (bounded < layers.size() && lays_bounded(layers[bounded])) ++bounded;
    for (std::size_t i = std::min(bounded, layers.size() - 1) + 1; i-- > lowest;)
        if (may_cover(doc, layers, i) && covers(*layers[i].content_image(), part)) return i;
    return std::nullopt;
}

}  // namespace

std::size_t covering_layer(const Document& doc, const Rect& rect) {
    // The bottom layer covering skips nothing: not looked for.
    return cover_index(doc, rect, 1).value_or(0);
}

namespace {

// The copy: each pixel's colour samples from the layer's tile, an opaque alpha, inside the
// canvas's `part` of the tile; zeros elsewhere.
template <typename T>
SampleBuffer copied_samples(const Tile& t, const std::vector<T>& s, SampleDepth depth,
                            const Rect& tr, const Rect& part, unsigned spp, T max) {
    const unsigned colour = spp - 1;
    SampleBuffer out(depth, std::size_t(tile_pixels) * spp);
    std::vector<T>& o = [&]() -> std::vector<T>& {
        if constexpr (sizeof(T) == 1)
            return out.u8();
        else
            return out.u16();
    }();
    const std::optional<Tile::Part>& p = t.part();
    for (std::int32_t y = part.y0; y < part.y1; ++y) {
        const std::size_t ty = std::size_t(y - tr.y0), tx = std::size_t(part.x0 - tr.x0);
        const T* src = p ? s.data() + ((ty - p->y) * p->width + (tx - p->x)) * colour
                         : s.data() + (ty * tile_size + tx) * spp;
        const std::size_t step = p ? colour : spp;
        T* d = o.data() + (ty * tile_size + tx) * spp;
        std::uint32_t x = 0;
        if constexpr (sizeof(T) == 1) {
            // Three colour bytes and the next pixel's first in one word, its top byte then set
            // opaque: not for the last pixel of the run, whose next byte may lie past the end.
            if (colour == 3 && step == 3)
                for (; x + 1 < part.width(); ++x, src += 3, d += 4) {
                    std::uint32_t v = 0;
                    std::memcpy(&v, src, 4);
                    v |= 0xff000000u;
                    std::memcpy(d, &v, 4);
                }
        }
        for (; x < part.width(); ++x, src += step, d += spp) {
            std::memcpy(d, src, colour * sizeof(T));
            d[colour] = max;
        }
    }
    return out;
}

}  // namespace

TileRef covering_tile_copy(const Document& doc, TileKey key) {
    const Rect tr = key.rect();
    const std::optional<std::size_t> cover = cover_index(doc, tr, 0);
    if (!cover) return nullptr;
    const std::size_t i = *cover;
    for (std::size_t j = i + 1; j < doc.layers.size(); ++j)
        if (doc.layers[j].visible) return nullptr;
    const TiledImage& img = *doc.layers[i].content_image();
    if (img.depth() != doc.depth) return nullptr;
    const TileRef t = img.tile(key);
    const auto stored = t ? t->load_stored() : nullptr;
    if (!stored || t->lost()) return nullptr;
    const Rect part = on_canvas(doc, tr);
    const unsigned spp = img.samples_per_pixel();
    SampleBuffer out =
        doc.depth == SampleDepth::u8
            ? copied_samples(*t, stored->u8(), doc.depth, tr, part, spp, std::uint8_t(255))
            : copied_samples(*t, stored->u16(), doc.depth, tr, part, spp, std::uint16_t(65535));
    return Tile::make(doc.pool, std::move(out));
}

}  // namespace raster
