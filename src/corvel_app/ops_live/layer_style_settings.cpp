/*
 * Gives the style sheet one uniform way to read and change effects whose structs differ. Each kind
 * of effect has a constant table of its number settings, and a private lookup returns pointers to
 * the matching members in the same order, so one index serves both. Reading and writing a value go
 * through that pair, which also converts between shown percentages and stored fractions. The
 * optionals in the caller's StyleEffects are the only state, so an effect must be toggled on
 * before its values or colour can be set.
 */
#include "corvel_app/ops_live/layer_style_settings.h"

#include <span>

namespace corvel_app::ops {

namespace {

// A row's position is the index callers pass, and `fields` must list its pointers in the same
// order. Reordering rows here alone would make an index show one setting's name and limits but
// change another.
constexpr StyleValue shadow_values[] = {{"opacity", 0, 100, true},
                                        {"angle", 0, 360, false},
                                        {"distance", 0, 100, false},
                                        {"size", 0, 100, false}};
constexpr StyleValue glow_values[] = {{"opacity", 0, 100, true}, {"size", 0, 100, false}};
constexpr StyleValue edge_values[] = {
    {"size", 0, 100, false}, {"depth", 0, 100, true}, {"angle", 0, 360, false}};
constexpr StyleValue outline_values[] = {{"width", 1, 50, false}};
constexpr StyleValue colour_values[] = {{"opacity", 0, 100, true}};
constexpr StyleValue gradient_values[] = {{"angle", 0, 360, false}, {"opacity", 0, 100, true}};

// The value fields of an effect in `style_values` order; empty while it is off.
std::array<float*, 4> fields(StyleEffects& e, StyleEffect which) {
    // Four nulls, enough for the longest table, the shadows'. Shorter lists leave the tail null.
    std::array<float*, 4> f{};
    switch (which) {
        case StyleEffect::drop_shadow:
        case StyleEffect::inner_shadow: {
            // A reference, since the pointers must lead into the caller's struct and not into a
            // copy. They hold only until the effect is switched off.
            auto& s = which == StyleEffect::drop_shadow ? e.drop_shadow : e.inner_shadow;
            if (s) f = {&s->opacity, &s->angle, &s->distance, &s->size};
            break;
        }
        case StyleEffect::outer_glow:
            if (e.outer_glow) f = {&e.outer_glow->opacity, &e.outer_glow->size};
            break;
        case StyleEffect::raised_edge:
            if (e.raised_edge)
                f = {&e.raised_edge->size, &e.raised_edge->depth, &e.raised_edge->angle};
            break;
        case StyleEffect::outline:
            if (e.outline) f = {&e.outline->width};
            break;
        case StyleEffect::colour_over:
            if (e.colour_over) f = {&e.colour_over->opacity};
            break;
        case StyleEffect::gradient_over:
            if (e.gradient_over) f = {&e.gradient_over->angle, &e.gradient_over->opacity};
            break;
    }
    return f;
}

}  // namespace

bool style_effect_on(const StyleEffects& e, StyleEffect which) {
    switch (which) {
        case StyleEffect::drop_shadow:
            return e.drop_shadow.has_value();
        case StyleEffect::inner_shadow:
            return e.inner_shadow.has_value();
        case StyleEffect::outer_glow:
            return e.outer_glow.has_value();
        case StyleEffect::raised_edge:
            return e.raised_edge.has_value();
        case StyleEffect::outline:
            return e.outline.has_value();
        case StyleEffect::colour_over:
            return e.colour_over.has_value();
        case StyleEffect::gradient_over:
            return e.gradient_over.has_value();
    }
    return false;
}

void toggle_style_effect(StyleEffects& e, StyleEffect which) {
    // Generic because the optionals hold different types. The defaults are passed in because the
    // two shadows share a type but not their start: distance 12 and size 16 for the drop shadow, 6
    // and 10 for the inner one.
    auto flip = [](auto& slot, auto defaults) {
        if (slot)
            slot.reset();
        else
            slot = defaults;
    };
    switch (which) {
        case StyleEffect::drop_shadow:
            return flip(e.drop_shadow, ShadowEffect{});
        case StyleEffect::inner_shadow:
            return flip(e.inner_shadow, StyleEffects::inner_shadow_defaults());
        case StyleEffect::outer_glow:
            return flip(e.outer_glow, GlowEffect{});
        case StyleEffect::raised_edge:
            return flip(e.raised_edge, RaisedEdgeEffect{});
        case StyleEffect::outline:
            return flip(e.outline, OutlineEffect{});
        case StyleEffect::colour_over:
            return flip(e.colour_over, ColourOverEffect{});
        case StyleEffect::gradient_over:
            return flip(e.gradient_over, GradientOverEffect{});
    }
}

std::span<const StyleValue> style_values(StyleEffect which) {
    switch (which) {
        case StyleEffect::drop_shadow:
        case StyleEffect::inner_shadow:
            return shadow_values;
        case StyleEffect::outer_glow:
            return glow_values;
        case StyleEffect::raised_edge:
            return edge_values;
        case StyleEffect::outline:
            return outline_values;
        case StyleEffect::colour_over:
            return colour_values;
        case StyleEffect::gradient_over:
            return gradient_values;
    }
    return {};
}

std::optional<float> style_value(const StyleEffects& e, StyleEffect which, std::size_t index) {
    const auto specs = style_values(which);
    if (index >= specs.size()) return std::nullopt;
    // The cast only lets a reader share `fields` with the setter; nothing is written through the
    // pointer. The check above also keeps the index within the four pointers.
    float* f = fields(const_cast<StyleEffects&>(e), which)[index];
    if (!f) return std::nullopt;
    return specs[index].percent ? *f * 100 : *f;
}

void set_style_value(StyleEffects& e, StyleEffect which, std::size_t index, float value) {
    const auto specs = style_values(which);
    if (index >= specs.size()) return;
    // The inverse of `style_value`: 55 for an opacity is stored as 0.55, while an angle of 120
    // stays 120. The table's limits are not applied here, so the caller keeps the value in range.
    if (float* f = fields(e, which)[index]) *f = specs[index].percent ? value / 100 : value;
}

void set_style_colour(StyleEffects& e, StyleEffect which, Rgb colour, bool second) {
    switch (which) {
        case StyleEffect::drop_shadow:
            if (e.drop_shadow) e.drop_shadow->colour = colour;
            break;
        case StyleEffect::inner_shadow:
            if (e.inner_shadow) e.inner_shadow->colour = colour;
            break;
        case StyleEffect::outer_glow:
            if (e.outer_glow) e.outer_glow->colour = colour;
            break;
        case StyleEffect::outline:
            if (e.outline) e.outline->colour = colour;
            break;
        case StyleEffect::colour_over:
            if (e.colour_over) e.colour_over->colour = colour;
            break;
        case StyleEffect::gradient_over:
            // The one effect with two colours, so `second` is ignored in the other cases.
            if (e.gradient_over) (second ? e.gradient_over->b : e.gradient_over->a) = colour;
            break;
        case StyleEffect::raised_edge:
            break;
    }
}

}  // namespace corvel_app::ops
