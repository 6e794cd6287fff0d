/*
 * Turns layer effects into ordinary layers placed around their source. One alpha mask is read over
 * the source's content bounds grown by a margin; most effects blur, shift or remap a copy of it,
 * while the colour and gradient overlays use no mask and rely on clipping. Effects that belong
 * behind the source gather in one list and those over it in another, and both are marked and then
 * inserted next to the source with fresh ids. The document's layers change only in that last step,
 * so earlier refusals leave them as they were.
 */
#include "corvel_app/ops_live/layer_style.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/colour.h"
#include "l10n/live_texts.h"
#include "raster/fill_render.h"
#include "raster/kernels.h"
#include "records/layer_extra.h"

namespace corvel_app::ops {

using raster::FloatBuffer;
using raster::Layer;
using raster::Rect;
using raster::TiledImage;

namespace {

// Counted over the work rectangle with its margin, not the layer's content alone; at this limit
// one single-channel float mask already takes 320 MB.
constexpr std::uint64_t max_style_pixels = 80'000'000;
constexpr std::int32_t band_rows = 256;

std::string effect_name(l10n::Text effect, const std::string& source) {
    return std::string(effect) + " (" + source + ")";
}

void mark_effect(Layer& layer) {
    records::LayerExtra extra;
    extra.other["effect"] = true;
    records::write_layer_extra(layer, extra);
}

// A pixel layer holding `colour` with alpha clamp(mask x opacity, 0, 1) over the mask's rect,
// written band by band so no full-colour copy of the rect is held.
Layer make_effect_layer(const raster::Document& doc, std::int32_t left, std::int32_t top,
                        const FloatBuffer& mask, const Rgb& rgb, float opacity, std::string name) {
    TiledImage image = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    const std::vector<float> colour = live_mode_colour(doc, rgb);
    const std::size_t cc = colour.size();
    for (std::size_t y0 = 0; y0 < mask.height; y0 += band_rows) {
        const std::size_t rows = std::min<std::size_t>(band_rows, mask.height - y0);
        FloatBuffer band = FloatBuffer::filled(mask.width, rows, cc + 1, 0.0f);
        for (std::size_t y = 0; y < rows; ++y)
            for (std::size_t x = 0; x < mask.width; ++x) {
                float* p = band.pixel(x, y);
                std::copy(colour.begin(), colour.end(), p);
                p[cc] = std::clamp(mask.data[(y0 + y) * mask.width + x] * opacity, 0.0f, 1.0f);
            }
        image.write_buffer(left, top + std::int32_t(y0), band);
    }
    Layer layer = Layer::make(0, std::move(name), raster::PixelContent{std::move(image)});
    return layer;
}

Layer make_fill_layer(std::string name, raster::Fill fill, float opacity) {
    // The opacity sits on the layer, since no mask is made for it; clipping to the source gives
    // the fill its shape later.
    Layer layer =
        Layer::make(0, std::move(name),
                    raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))});
    layer.opacity = opacity;
    return layer;
}

raster::Gradient two_stop_gradient(std::vector<float> a, std::vector<float> b) {
    raster::Gradient g;
    g.stops = {{std::move(a), 0.0f}, {std::move(b), 1.0f}};
    g.angle = 90;
    g.scale = 100;
    g.kind = raster::GradientKind::linear;
    return g;
}

// Takes the mask by value because the blur works in place: callers pass the shared alpha mask,
// which must stay as it is for the next effect.
FloatBuffer blurred(FloatBuffer m, float sigma) {
    raster::gaussian_blur_buffer(m, sigma);
    return m;
}

template <class F>
void map_values(FloatBuffer& m, F&& f) {
    for (float& v : m.data) v = f(v);
}

}  // namespace

StyleEffects StyleEffects::sheet_defaults() {
    StyleEffects e;
    e.drop_shadow = ShadowEffect{};
    return e;
}

// The largest reach counts, not the sum, because each effect is drawn from the same alpha on its
// own layer. The shadow and glow blur with a sigma of half their size, so 2 x size covers four
// sigmas. A shadow of size 10 and distance 5 needs 25, and the 2 added at the end makes 27. Finite
// values give a result from 6 to 2002.
std::uint32_t style_margin(const StyleEffects& e) {
    const double s =
        e.drop_shadow ? std::max(2.0 * e.drop_shadow->size + e.drop_shadow->distance, 4.0) : 4.0;
    const double g = e.outer_glow ? 2.0 * e.outer_glow->size : 0.0;
    const double o = e.outline ? 2.0 + e.outline->width : 0.0;
    double m = std::max({o, g, s});
    // Written as a negated test so that NaN, for which the comparison is false, also becomes 0.
    if (!(m >= 0)) m = 0;
    return std::uint32_t(std::ceil(std::min(m, 2000.0))) + 2;
}

std::array<int, 2> shadow_offset(float angle, float distance) {
    const float t = angle * 0.017453292f;
    // The angle points towards the light, so the shadow goes the other way; y grows downwards,
    // which is why the sine is not negated. 120 degrees and distance 10 give {5, 9}, to the right
    // and down.
    return {int(std::lround(-std::cos(t) * distance)), int(std::lround(std::sin(t) * distance))};
}

FloatBuffer layer_alpha_mask(const TiledImage& image, const Rect& rect) {
    // Starts at 1, which is the answer for an image without extra channels: opaque all over the
    // rectangle. Otherwise the alpha is the last sample of each pixel.
    FloatBuffer out = FloatBuffer::filled(rect.width(), rect.height(), 1, 1.0f);
    if (image.extra_channels() == 0) return out;
    const std::size_t ch = image.samples_per_pixel();
    for (std::int32_t y0 = 0; y0 < std::int32_t(rect.height()); y0 += band_rows) {
        const std::int32_t y1 = std::min<std::int32_t>(y0 + band_rows, std::int32_t(rect.height()));
        const FloatBuffer band = image.read_rect({rect.x0, rect.y0 + y0, rect.x1, rect.y0 + y1});
        for (std::size_t i = 0, n = band.width * band.height; i < n; ++i)
            out.data[std::size_t(y0) * out.width + i] = band.data[i * ch + ch - 1];
    }
    return out;
}

// Each target pixel reads from (x - dx, y - dy), in signed 64-bit numbers because that can be
// negative. With dx = 5, column 5 reads column 0 and columns 0 to 4 stay 0; what moves past the
// far edge is lost.
FloatBuffer shift_mask(const FloatBuffer& mask, int dx, int dy) {
    FloatBuffer out = FloatBuffer::filled(mask.width, mask.height, 1, 0.0f);
    const std::int64_t w = std::int64_t(mask.width), h = std::int64_t(mask.height);
    for (std::int64_t y = 0; y < h; ++y) {
        const std::int64_t sy = y - dy;
        if (sy < 0 || sy >= h) continue;
        for (std::int64_t x = 0; x < w; ++x) {
            const std::int64_t sx = x - dx;
            if (sx >= 0 && sx < w)
                out.data[std::size_t(y * w + x)] = mask.data[std::size_t(sy * w + sx)];
        }
    }
    return out;
}

// The pixels the effects are made from: the layer's own, or its fill rendered over the canvas.
common::Result<TiledImage, EditRefusal> style_source_pixels(raster::Document& doc,
                                                            const Layer& source) {
    TiledImage image;
    if (const TiledImage* own = source.content_image()) {
        image = *own;
    } else if (const auto* fill = std::get_if<raster::FillContent>(&source.kind)) {
        image = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
        const Rect all{0, 0, std::int32_t(std::min<std::uint32_t>(doc.width, INT32_MAX)),
                       std::int32_t(std::min<std::uint32_t>(doc.height, INT32_MAX))};
        if (fill->fill && !all.empty())
            image.write_buffer(
                0, 0,
                raster::render_gradient_fill(*fill->fill, all, raster::colour_channels(doc.mode),
                                             doc.width, doc.height));
    } else if (source.is_group()) {
        return common::err(EditRefusal::group_has_no_pixels);
    } else {
        return common::err(EditRefusal::adjustment_layer);
    }
    return image;
}

// The raised edge: the blurred alpha's slope lit from the effect's angle, as an overlay layer.
Layer raised_edge_layer(raster::Document& doc, const RaisedEdgeEffect& r, const FloatBuffer& A,
                        const Rect& work, std::string name) {
    const FloatBuffer B = blurred(A, r.size * 0.5f);
    const float t = r.angle * 0.017453292f, ct = std::cos(t), st = std::sin(t);
    const std::size_t w = B.width, h = B.height, cc = raster::colour_channels(doc.mode);
    TiledImage img = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    for (std::size_t y0 = 0; y0 < h; y0 += band_rows) {
        const std::size_t rows = std::min<std::size_t>(band_rows, h - y0);
        FloatBuffer band = FloatBuffer::filled(w, rows, cc + 1, 0.0f);
        for (std::size_t yy = 0; yy < rows; ++yy) {
            const std::size_t y = y0 + yy;
            for (std::size_t x = 0; x < w; ++x) {
                float shade = 0;
                // The outermost pixels lack a neighbour on some side and keep shade 0. They lie in
                // the margin around the content, where clipping to the source hides them.
                if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                    const float dx = B.data[y * w + x + 1] - B.data[y * w + x - 1];
                    const float dy = B.data[(y + 1) * w + x] - B.data[(y - 1) * w + x];
                    // Flat alpha gives 0.5, which is neutral for overlay. At angle 0 and depth 1,
                    // alpha that rises by 0.1 from the left to the right neighbour gives 0.9, and
                    // an equal fall gives 0.1.
                    shade = std::clamp(0.5f + 4 * r.depth * (dx * ct - dy * st), 0.0f, 1.0f);
                }
                float* p = band.pixel(x, yy);
                std::fill(p, p + cc, shade);
                // Opaque everywhere, because clipping to the source supplies the shape.
                p[cc] = 1;
            }
        }
        img.write_buffer(work.x0, work.y0 + std::int32_t(y0), band);
    }
    Layer l = Layer::make(0, std::move(name), raster::PixelContent{std::move(img)});
    l.blend = raster::BlendMode::overlay;
    return l;
}

// The effect layers under the source (in order) and clipped over it (the first one on top).
EditStatus place_effect_layers(raster::Document& doc, std::uint32_t layer_id,
                               raster::LayerList below, raster::LayerList above) {
    // Placement in the source's own list, which is looked up afresh.
    if (!raster::layer_path_by_id(doc.layers, layer_id))
        return common::err(EditRefusal::choose_layer_first);
    const std::optional<std::uint32_t> parent = parent_group_id(doc, layer_id);
    // The list is fetched again for each insertion below the source rather than kept, because
    // inserting can move layers in memory and leave old pointers dangling. The parent is held by
    // id for the same reason.
    auto list_of = [&]() -> raster::LayerList* {
        if (!parent) return &doc.layers;
        Layer* g = doc.layer_by_id_mut(*parent);
        return g ? g->children() : nullptr;
    };
    // Each insertion below pushes the source up one place, so i + k keeps the order of `below`:
    // with the source at 2 and two effects, they land at 2 and 3 and the source ends at 4.
    const std::size_t i = raster::layer_path_by_id(doc.layers, layer_id)->back();
    for (std::size_t k = 0; k < below.size(); ++k) {
        raster::LayerList* list = list_of();
        if (!list) continue;
        // Ids are drawn here, at insertion, and replace the 0 the layers were made with.
        below[k].id = doc.next_layer_id++;
        below[k].clipped = false;
        doc.insert_layer_at(parent.has_value(), parent.value_or(0), std::min(i + k, list->size()),
                            std::move(below[k]));
    }
    // Walking backwards while inserting right above the source leaves `above` in its own order
    // upwards. With the source at 4 and a colour then a gradient in the list, the gradient goes to
    // 5, then the colour takes 5 and pushes the gradient to 6.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const auto path = raster::layer_path_by_id(doc.layers, layer_id);
        if (!path) break;
        it->id = doc.next_layer_id++;
        it->clipped = true;
        doc.insert_layer_at(parent.has_value(), parent.value_or(0), path->back() + 1,
                            std::move(*it));
    }
    return common::ok();
}

EditStatus apply_layer_style_effects(const StyleEffects& e, raster::Document& doc,
                                     std::optional<std::uint32_t> layer_id) {
    if (!layer_id) return common::err(EditRefusal::choose_layer_first);
    if (!e.drop_shadow && !e.inner_shadow && !e.outer_glow && !e.raised_edge && !e.outline &&
        !e.colour_over && !e.gradient_over)
        return common::err(EditRefusal::nothing_to_change);
    const Layer* source = raster::find_layer_by_id(doc, *layer_id);
    if (!source) return common::err(EditRefusal::choose_layer_first);

    auto pixels = style_source_pixels(doc, *source);
    if (!pixels) return common::err(pixels.error());
    TiledImage image = std::move(*pixels);
    const std::string source_name = source->name;

    const Rect content = image.content_bounds();
    if (content.empty()) return common::err(EditRefusal::nothing_to_change);
    const auto m = std::int32_t(style_margin(e));
    // The grown rectangle may reach past the canvas or below 0; sat_add stops at the limits of the
    // type instead of overflowing.
    const Rect work{raster::sat_add(content.x0, -m), raster::sat_add(content.y0, -m),
                    raster::sat_add(content.x1, m), raster::sat_add(content.y1, m)};
    if (std::uint64_t(work.width()) * work.height() > max_style_pixels)
        return common::err(EditRefusal::too_large);

    // One alpha mask serves every effect; each effect holds only its own working copy, and only
    // while its layer is being made.
    const FloatBuffer A = layer_alpha_mask(image, work);
    const auto& names = l10n::live();
    raster::LayerList below, above;

    if (e.drop_shadow) {
        const ShadowEffect& d = *e.drop_shadow;
        const auto off = shadow_offset(d.angle, d.distance);
        Layer l = make_effect_layer(doc, work.x0, work.y0,
                                    shift_mask(blurred(A, d.size * 0.5f), off[0], off[1]), d.colour,
                                    d.opacity, effect_name(names.drop_shadow, source_name));
        l.blend = raster::BlendMode::multiply;
        below.push_back(std::move(l));
    }
    if (e.outer_glow) {
        const GlowEffect& g = *e.outer_glow;
        FloatBuffer w = A;
        // Doubling before the blur makes alpha of 0.5 and more solid, and 0.3 becomes 0.6, so soft
        // edges feed the glow more strongly.
        map_values(w, [](float v) { return std::min(2 * v, 1.0f); });
        raster::gaussian_blur_buffer(w, g.size * 0.5f);
        Layer l = make_effect_layer(doc, work.x0, work.y0, w, g.colour, g.opacity,
                                    effect_name(names.outer_glow, source_name));
        l.blend = raster::BlendMode::screen;
        below.push_back(std::move(l));
    }
    if (e.outline) {
        const OutlineEffect& o = *e.outline;
        // The blur spreads the alpha past the edge and the factor 4 hardens it: 0.25 and up become
        // solid, 0.1 becomes 0.4. The layer lies under the source, so an opaque source leaves only
        // the ring around it visible.
        FloatBuffer w = blurred(A, o.width * 0.5f);
        map_values(w, [](float v) { return std::min(4 * v, 1.0f); });
        below.push_back(make_effect_layer(doc, work.x0, work.y0, w, o.colour, 1.0f,
                                          effect_name(names.outline, source_name)));
    }
    // From here on the layers go over the source, and the order they are added in is their order
    // upwards: colour, gradient, inner shadow, raised edge.
    if (e.colour_over)
        above.push_back(
            make_fill_layer(effect_name(names.colour_over, source_name),
                            raster::SolidFill{live_mode_colour(doc, e.colour_over->colour)},
                            e.colour_over->opacity));
    if (e.gradient_over) {
        raster::Gradient g = two_stop_gradient(live_mode_colour(doc, e.gradient_over->a),
                                               live_mode_colour(doc, e.gradient_over->b));
        g.angle = e.gradient_over->angle;
        above.push_back(make_fill_layer(effect_name(names.gradient_over, source_name), std::move(g),
                                        e.gradient_over->opacity));
    }
    if (e.inner_shadow) {
        const ShadowEffect& d = *e.inner_shadow;
        FloatBuffer w = A;
        // Inverted, the mask is full outside the shape; blurred and shifted, it reaches in over
        // the edges, and clipping hides the part outside.
        map_values(w, [](float v) { return 1 - v; });
        raster::gaussian_blur_buffer(w, d.size * 0.5f);
        const auto off = shadow_offset(d.angle, d.distance);
        Layer l = make_effect_layer(doc, work.x0, work.y0, shift_mask(w, off[0], off[1]), d.colour,
                                    d.opacity, effect_name(names.inner_shadow, source_name));
        l.blend = raster::BlendMode::multiply;
        above.push_back(std::move(l));
    }
    if (e.raised_edge)
        above.push_back(raised_edge_layer(doc, *e.raised_edge, A, work,
                                          effect_name(names.raised_edge, source_name)));
    // Marked while still in the local lists, before they are moved into the document.
    for (Layer& l : below) mark_effect(l);
    for (Layer& l : above) mark_effect(l);

    return place_effect_layers(doc, *layer_id, std::move(below), std::move(above));
}

}  // namespace corvel_app::ops
