/*
 * Builds random layer trees from one generator that is passed by reference through every helper.
 * random_layers picks each layer's content, calling the image, fill and adjustment helpers and
 * itself for groups, then adds blending, opacity, clipping and masks. Each draw advances the
 * shared generator, so adding, removing or reordering one changes everything drawn after it for a
 * given seed.
 */
#pragma once
// Random documents for the compositor tests: smooth layers with holes, fills, adjustments, groups,
// masks and vector masks, the same for the same seed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "doc_builder.h"

namespace composite_test {

struct Rng {
    std::mt19937 g;
    explicit Rng(unsigned seed) : g(seed) {}
    float f(float a = 0, float b = 1) { return std::uniform_real_distribution<float>(a, b)(g); }
    // Both ends are included, so i(0, 4) has five outcomes.
    int i(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); }
    bool chance(double p) { return std::bernoulli_distribution(p)(g); }
};

// Smooth content with holes, over a random part of the canvas (reaching beyond it at times).
inline TiledImage random_image(const Document& d, Rng& r) {
    const unsigned cc = colour_channels(d.mode), ch = cc + 1;
    const int W = int(d.width), H = int(d.height);
    // Each axis starts at or before the middle and ends at or after it, so the corners never
    // cross. Draws inside braces run left to right, which keeps their order fixed.
    const Rect rect{r.i(-40, W / 2), r.i(-40, H / 2), r.i(W / 2, W + 40), r.i(H / 2, H + 40)};
    FloatBuffer b = FloatBuffer::filled(rect.width(), rect.height(), ch, 0.0f);
    const float fx = r.f(0.01f, 0.08f), fy = r.f(0.01f, 0.08f), ph = r.f(0, 6);
    for (std::size_t y = 0; y < b.height; ++y)
        for (std::size_t x = 0; x < b.width; ++x) {
            float* p = b.pixel(x, y);
            for (unsigned c = 0; c < cc; ++c)
                p[c] = 0.5f + 0.5f * std::sin(float(x) * fx * float(c + 1) + float(y) * fy + ph);
            // The raw value runs from 0 to 1.2: a cosine of 0.8 gives 1.08, clamped to fully
            // opaque, while alpha falls to zero only as the cosine nears -1. Colour is written
            // whatever the alpha.
            const float a = 0.6f + 0.6f * std::cos(float(x) * fy + float(y) * fx * 0.7f);
            p[cc] = std::clamp(a, 0.0f, 1.0f);
        }
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(rect.x0, rect.y0, b);
    return img;
}

// One closed contour with a line, a cubic and a quadratic segment. Points may fall up to 20 units
// outside the canvas, and the contour may cross itself, which lets the two fill rules differ.
inline std::vector<PathElement> random_path(const Document& d, Rng& r) {
    const double W = d.width, H = d.height;
    std::vector<PathElement> p;
    auto pt = [&] { return PointF{r.f(-20, float(W) + 20), r.f(-20, float(H) + 20)}; };
    p.push_back({PathElement::Kind::move, {pt(), {}, {}}});
    p.push_back({PathElement::Kind::line, {pt(), {}, {}}});
    p.push_back({PathElement::Kind::cubic, {pt(), pt(), pt()}});
    p.push_back({PathElement::Kind::quad, {pt(), pt(), {}}});
    p.push_back({PathElement::Kind::close, {}});
    return p;
}

inline records::Adjustment random_adjustment(Rng& r) {
    switch (r.i(0, 4)) {
        case 0:
            return records::adjust::Invert{};
        case 1: {
            records::adjust::HueSaturation h;
            h.hue = r.f(-90, 90);
            h.saturation = r.f(-50, 50);
            return h;
        }
        case 2: {
            records::adjust::Levels l;
            // Constant settings: this case draws nothing beyond the switch value.
            l.channels = {records::LevelsChannel{0.1f, 0.9f, 1.3f, 0.0f, 1.0f}};
            return l;
        }
        case 3:
            return records::adjust::BrightnessContrast{r.f(-50, 50), r.f(-30, 30), false};
        default:
            return records::adjust::ShadowsHighlights{r.f(0, 80), r.f(0, 60)};
    }
}

inline Fill random_fill(const Document& d, Rng& r) {
    const unsigned cc = colour_channels(d.mode);
    auto colour = [&] {
        std::vector<float> c(cc);
        for (auto& v : c) v = r.f();
        return c;
    };
    if (r.chance(0.3)) return SolidFill{colour()};
    // Reached only when the solid fill was not chosen, so patterns come up about 21% of the time
    // (0.7 x 0.3) and gradients about 49%.
    if (r.chance(0.3)) {
        PatternFill p;
        p.image = random_image(d, r);
        p.width = std::uint32_t(r.i(5, 40));
        p.height = std::uint32_t(r.i(5, 40));
        p.scale = r.f(0.5f, 2.5f);
        return p;
    }
    Gradient g;
    // The middle stop stays between 0.2 and 0.8, so the stops remain in ascending order.
    g.stops = {{colour(), 0.0f}, {colour(), r.f(0.2f, 0.8f)}, {colour(), 1.0f}};
    g.opacity = {{0.0f, r.f()}, {1.0f, 1.0f}};
    g.angle = r.f(-180, 180);
    g.scale = r.f(20, 150);
    g.kind = GradientKind(r.i(0, 4));
    g.offset_x = r.f(-50, 50);
    g.reverse = r.chance(0.5);
    return g;
}

// Taking id by reference lets nested lists continue the same numbering, so no two layers of a tree
// share an id. Lists at depth 0 and 1 may hold groups; those at depth 2 may not, which bounds the
// recursion.
inline raster::LayerList random_layers(const Document& d, Rng& r, int depth, std::uint32_t& id) {
    raster::LayerList out;
    const int count = r.i(2, depth == 0 ? 6 : 4);
    for (int k = 0; k < count; ++k) {
        Layer l;
        const int kind = r.i(0, 9);
        if (kind <= 3) {
            l = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        } else if (kind == 4) {
            l = fill_layer(id++, random_fill(d, r));
        } else if (kind <= 6) {
            l = adjustment_layer(id++, random_adjustment(r));
        } else if (depth < 2) {
            const BlendMode b =
                r.chance(0.5) ? BlendMode::pass_through : BlendMode(r.i(1, blend_mode_count - 1));
            l = group_layer(id++, random_layers(d, r, depth + 1, id), b);
        } else {
            // Kinds 7 to 9 turn into pixel layers at the depth limit, raising their share there
            // from 40% to 70%.
            l = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        }
        // Groups keep the mode chosen above, since this draw would overwrite a pass-through.
        if (!l.is_group()) l.blend = BlendMode(r.i(1, blend_mode_count - 1));
        l.opacity = r.chance(0.6) ? 1.0f : r.f(0, 1);
        l.fill_opacity = r.chance(0.7) ? 1.0f : r.f(0.3f, 1);
        l.visible = r.chance(0.9);
        // The first layer of a list has no sibling below it to clip to, so it is never clipped.
        l.clipped = k > 0 && r.chance(0.3);
        if (r.chance(0.25)) {
            Mask m = Mask::create(d.pool, true);
            FloatBuffer mb = FloatBuffer::filled(d.width, d.height, 1, 0.0f);
            // Cells of 7 x 11 pixels step through 0, 0.25, 0.5, 0.75 and 1. At x = 15, y = 12 the
            // sum is 2 + 1 = 3, giving 0.75.
            for (std::size_t y = 0; y < mb.height; ++y)
                for (std::size_t x = 0; x < mb.width; ++x)
                    mb.data[y * mb.width + x] = float((x / 7 + y / 11) % 5) / 4.0f;
            m.image = TiledImage::mask_from_buffer(d.pool, 0, 0, mb);
            m.density = r.chance(0.5) ? 1.0f : r.f(0, 1);
            l.mask = m;
        }
        if (r.chance(0.2)) {
            VectorMask vm;
            vm.path = random_path(d, r);
            vm.fill_rule = r.chance(0.5) ? FillRule::even_odd : FillRule::nonzero;
            vm.inverted = r.chance(0.3);
            l.vector_mask = vm;
        }
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace composite_test
