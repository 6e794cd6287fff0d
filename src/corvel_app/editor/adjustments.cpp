#include "corvel_app/editor/adjustments.h"

#include <algorithm>
#include <cmath>

#include "common/hue.h"
#include "l10n/actions_texts.h"

namespace corvel_app::editor {
namespace {

namespace adj = records::adjust;

adj::HueSaturation hue_saturation(float saturation) {
    adj::HueSaturation h;
    h.saturation = saturation;
    return h;
}

}  // namespace

records::Triple hue_triple(float hue, float c) {
    const float h = common::wrap_degrees(hue) / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const int sector = std::min(int(std::floor(h)), 5);
    records::Triple t{};
    switch (sector) {
        case 0:
            t = {c, x, 0};
            break;
        case 1:
            t = {x, c, 0};
            break;
        case 2:
            t = {0, c, x};
            break;
        case 3:
            t = {0, x, c};
            break;
        case 4:
            t = {x, 0, c};
            break;
        default:
            t = {c, 0, x};
            break;
    }
    for (float& v : t) v += 1.0f - c;
    return t;
}

std::string_view adjustment_display_name(AdjustmentChoice choice) {
    const auto& t = l10n::actions();
    const std::array<std::string_view, adjustment_choice_count> names{
        t.layer_brightness_contrast,
        t.layer_levels,
        t.layer_curves,
        t.layer_exposure,
        t.layer_vibrance,
        t.layer_hue_saturation,
        t.layer_colour_balance,
        t.layer_black_white,
        t.layer_photo_filter,
        t.layer_channel_mixer,
        t.layer_invert,
        t.layer_posterize,
        t.layer_threshold,
        t.layer_gradient_map,
        t.layer_selective_color,
        t.layer_shadows_highlights,
        t.layer_replace_color,
        t.layer_remove_colour,
    };
    return names[choice < adjustment_choice_count ? choice : 0];
}

adj::GradientMap gradient_map_from_settings(const std::array<float, 4>& settings, bool reverse) {
    const float s1 = settings[1] / 100.0f, s2 = settings[3] / 100.0f;
    records::Triple dark = hue_triple(settings[0], std::clamp(s1, 0.0f, 1.0f));
    for (float& v : dark) v = v * 0.25f * s1;
    const records::Triple light = hue_triple(settings[2], std::clamp(s2, 0.0f, 1.0f));
    adj::GradientMap g;
    g.stops = {records::MapStop{0.0f, dark}, records::MapStop{1.0f, light}};
    g.reverse = reverse;
    return g;
}

records::Adjustment adjustment_default_for_kind(AdjustmentChoice choice) {
    switch (choice < adjustment_choice_count ? choice : 0) {
        default:
            return adj::BrightnessContrast{};
        case 1:
            return adj::Levels{{records::LevelsChannel{}}};
        case 2:
            return adj::Curves{{{records::CurvePoint{0, 0}, records::CurvePoint{1, 1}}}};
        case 3:
            return adj::Exposure{};
        case 4:
            return adj::Vibrance{};
        case 5:
            return hue_saturation(0);
        case 6: {
            adj::ColorBalance b;
            b.preserve_luminosity = true;
            return b;
        }
        case 7:
            return adj::BlackWhite{{40, 60, 40, 60, 20, 80}, std::nullopt};
        case 8:
            return adj::PhotoFilter{{0.93f, 0.54f, 0.10f}, 0.25f, true};
        case 9:
            return adj::ChannelMixer{{{{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}}}, false};
        case 10:
            return adj::Invert{};
        case 11:
            return adj::Posterize{4};
        case 12:
            return adj::Threshold{0.5f};
        case 13:
            return gradient_map_from_settings({230, 60, 40, 50}, false);
        case 14:
            return adj::SelectiveColor{};
        case 15:
            return adj::ShadowsHighlights{35, 0};
        case 16:
            return adj::ReplaceColor{0, 30, 0, 0, 0};
        case 17:
            return hue_saturation(-100);
    }
}

}  // namespace corvel_app::editor
