#pragma once
// The settings of the adjustment kinds, each declared once: the name it goes by (the record's
// key), its label, the range and neutral value its control shows, the decimals and unit it is
// shown with, how a shown value maps onto the stored one, and the range the stored record and
// the engine keep it in. The properties panel, the adjustment sheet, the record's reader and
// writer (and so recorded actions), the engine and the AI tools read these rows by name.
//
// The control's range and the kept range differ on purpose for some settings: a stored file
// may hold an exposure the sliders cannot reach, and it must still read back as it was.
#include <cfloat>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "l10n/adjust_row_texts.h"
#include "records/adjust/adjustment.h"

namespace records {

enum class SettingUnit : std::uint8_t { none, percent, degrees };

struct SettingRange {
    float lo = -FLT_MAX, hi = FLT_MAX;
};

struct AdjustmentSettingDecl {
    std::string_view id;  // the record's key of the setting
    l10n::Text l10n::AdjustRowTexts::*label = nullptr;
    SettingUnit unit = SettingUnit::none;
    unsigned decimals = 0;    // shown and typed with this many; one step is a unit of the last
    SettingRange shown;       // the control's range, in shown units
    float default_value = 0;  // the neutral value, in shown units
    float scale = 1;          // shown value = stored value x scale
    SettingRange kept;        // stored units: the record and the engine bring the value into it
    float kept_nan = 0;       // what a stored NaN reads as
    bool toggle = false;      // an on/off switch, shown as 0 or 1
    bool wraps = false;       // a hue: a set value goes round the circle rather than stopping

    // The smallest change the control offers: 1, 0.01 or 0.001.
    constexpr float step() const { return decimals == 0 ? 1 : decimals == 2 ? 0.01f : 0.001f; }
};

namespace setting_decl {
// A number whose control range is also what the record keeps.
constexpr AdjustmentSettingDecl plain(std::string_view id, l10n::Text l10n::AdjustRowTexts::*label,
                                      SettingRange range, float neutral, unsigned decimals = 0,
                                      SettingUnit unit = SettingUnit::none) {
    return {id, label, unit, decimals, range, neutral, 1, range, neutral, false, false};
}
// A number the record keeps in a range of its own.
constexpr AdjustmentSettingDecl kept_apart(AdjustmentSettingDecl d, SettingRange kept, float nan) {
    d.kept = kept;
    d.kept_nan = nan;
    return d;
}
// A stored fraction shown times `scale`; the record keeps any value.
constexpr AdjustmentSettingDecl scaled(std::string_view id, l10n::Text l10n::AdjustRowTexts::*label,
                                       SettingRange range, float neutral, float scale) {
    return {id,    label, SettingUnit::none, 0, range, neutral, scale, SettingRange{}, 0,
            false, false};
}
constexpr AdjustmentSettingDecl on_off(std::string_view id,
                                       l10n::Text l10n::AdjustRowTexts::*label) {
    return {id, label, SettingUnit::none, 0, {0, 1}, 0, 1, SettingRange{}, 0, true, false};
}
// An angle in degrees; the record keeps any value.
constexpr AdjustmentSettingDecl angle(std::string_view id, l10n::Text l10n::AdjustRowTexts::*label,
                                      SettingRange range, float neutral) {
    return {id,
            label,
            SettingUnit::degrees,
            0,
            range,
            neutral,
            1,
            SettingRange{},
            0,
            false,
            range.lo == 0 && range.hi == 360};
}
}  // namespace setting_decl

// In row order.
inline constexpr AdjustmentSettingDecl brightness_contrast_settings[] = {
    setting_decl::plain("brightness", &l10n::AdjustRowTexts::brightness, {-150, 150}, 0),
    setting_decl::plain("contrast", &l10n::AdjustRowTexts::contrast, {-50, 100}, 0),
};

// The first channel's settings; the input bounds keep 2 apart (see the panel's setter).
inline constexpr AdjustmentSettingDecl levels_settings[] = {
    setting_decl::scaled("in_black", &l10n::AdjustRowTexts::darkest_input, {0, 253}, 0, 255),
    setting_decl::kept_apart(
        setting_decl::plain("gamma", &l10n::AdjustRowTexts::midtones, {0.1f, 9.99f}, 1, 2),
        {0.01f, 10}, 1),
    setting_decl::scaled("in_white", &l10n::AdjustRowTexts::brightest_input, {2, 255}, 255, 255),
    setting_decl::scaled("out_black", &l10n::AdjustRowTexts::darkest_output, {0, 255}, 0, 255),
    setting_decl::scaled("out_white", &l10n::AdjustRowTexts::brightest_output, {0, 255}, 255, 255),
};

inline constexpr AdjustmentSettingDecl hue_saturation_settings[] = {
    setting_decl::kept_apart(setting_decl::plain("hue", &l10n::AdjustRowTexts::hue, {-180, 180}, 0,
                                                 0, SettingUnit::degrees),
                             SettingRange{}, 0),
    setting_decl::plain("saturation", &l10n::AdjustRowTexts::saturation, {-100, 100}, 0),
    setting_decl::plain("lightness", &l10n::AdjustRowTexts::lightness, {-100, 100}, 0),
    setting_decl::on_off("colorize", &l10n::AdjustRowTexts::tint_one_colour),
};

inline constexpr AdjustmentSettingDecl vibrance_settings[] = {
    setting_decl::plain("vibrance", &l10n::AdjustRowTexts::vibrance, {-100, 100}, 0),
    setting_decl::plain("saturation", &l10n::AdjustRowTexts::saturation, {-100, 100}, 0),
};

// A stored file may hold an exposure or gamma beyond what the controls reach.
inline constexpr AdjustmentSettingDecl exposure_settings[] = {
    setting_decl::kept_apart(
        setting_decl::plain("exposure", &l10n::AdjustRowTexts::exposure, {-5, 5}, 0, 2), {-20, 20},
        0),
    setting_decl::kept_apart(
        setting_decl::plain("offset", &l10n::AdjustRowTexts::offset, {-0.5f, 0.5f}, 0, 3),
        SettingRange{}, 0),
    setting_decl::kept_apart(
        setting_decl::plain("gamma", &l10n::AdjustRowTexts::gamma, {0.1f, 3}, 1, 2), {0.01f, 9.99f},
        1),
};

inline constexpr AdjustmentSettingDecl threshold_settings[] = {
    setting_decl::kept_apart(
        setting_decl::scaled("level", &l10n::AdjustRowTexts::level, {1, 255}, 128, 255), {0, 1},
        0.5f),
};

inline constexpr AdjustmentSettingDecl replace_colour_settings[] = {
    setting_decl::angle("hue", &l10n::AdjustRowTexts::colour_to_replace, {0, 360}, 0),
    setting_decl::angle("tolerance", &l10n::AdjustRowTexts::how_close, {5, 180}, 30),
    setting_decl::angle("shift", &l10n::AdjustRowTexts::shift_hue, {-180, 180}, 0),
    setting_decl::plain("saturation", &l10n::AdjustRowTexts::saturation, {-100, 100}, 0),
    setting_decl::plain("brightness", &l10n::AdjustRowTexts::brightness, {-100, 100}, 0),
};

// A NaN in a stored file reads as none of the effect, not as the new layer's start.
inline constexpr AdjustmentSettingDecl shadows_highlights_settings[] = {
    setting_decl::kept_apart(setting_decl::plain("shadows", &l10n::AdjustRowTexts::shadows,
                                                 {0, 100}, 35, 0, SettingUnit::percent),
                             {0, 100}, 0),
    setting_decl::plain("highlights", &l10n::AdjustRowTexts::highlights, {0, 100}, 0, 0,
                        SettingUnit::percent),
};

// The declared setting of that name, found while compiling: a name not declared does not compile.
consteval const AdjustmentSettingDecl& declared_setting(std::span<const AdjustmentSettingDecl> list,
                                                        std::string_view id) {
    for (const AdjustmentSettingDecl& d : list)
        if (d.id == id) return d;
    throw "undeclared adjustment setting";  // only ever met while compiling
}

// A value brought into the range the record keeps the setting in.
inline float bring_into(float v, const AdjustmentSettingDecl& d) {
    return bring_into(v, d.kept.lo, d.kept.hi, d.kept_nan);
}

// The double a person writing the f32 bound would type: 0.1f gives 0.1, not 0.100000001....
double as_typed(float bound);

// The stored fields a declaration names, found through the record's own key list; null for a
// name the record has no such field under. For the first levels channel and every kind.
template <class R>
const float* setting_value(const R& record, std::string_view id);
template <class R>
const bool* switch_value(const R& record, std::string_view id);

template <class R>
float* setting_field(R& record, std::string_view id) {
    return const_cast<float*>(setting_value(std::as_const(record), id));
}
template <class R>
bool* switch_field(R& record, std::string_view id) {
    return const_cast<bool*>(switch_value(std::as_const(record), id));
}

}  // namespace records
