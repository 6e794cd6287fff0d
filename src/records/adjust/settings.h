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

    // The smallest change the control offers: 1, 0.01 or 0.001.
    constexpr float step() const { return decimals == 0 ? 1 : decimals == 2 ? 0.01f : 0.001f; }
};

namespace setting_decl {
// A number whose control range is also what the record keeps.
constexpr AdjustmentSettingDecl plain(std::string_view id, l10n::Text l10n::AdjustRowTexts::*label,
                                      SettingRange range, float neutral, unsigned decimals = 0,
                                      SettingUnit unit = SettingUnit::none) {
    return {id, label, unit, decimals, range, neutral, 1, range, neutral, false};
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
    return {id, label, SettingUnit::none, 0, range, neutral, scale, SettingRange{}, 0, false};
}
constexpr AdjustmentSettingDecl on_off(std::string_view id,
                                       l10n::Text l10n::AdjustRowTexts::*label) {
    return {id, label, SettingUnit::none, 0, {0, 1}, 0, 1, SettingRange{}, 0, true};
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
// name the record has no such field under.
const float* setting_field(const LevelsChannel& c, std::string_view id);
const float* setting_field(const adjust::BrightnessContrast& a, std::string_view id);
const float* setting_field(const adjust::HueSaturation& a, std::string_view id);
const bool* switch_field(const LevelsChannel& c, std::string_view id);
const bool* switch_field(const adjust::BrightnessContrast& a, std::string_view id);
const bool* switch_field(const adjust::HueSaturation& a, std::string_view id);

namespace detail {
template <class R>
float* float_field(R& r, std::string_view id) {
    return const_cast<float*>(setting_field(std::as_const(r), id));
}
template <class R>
bool* bool_field(R& r, std::string_view id) {
    return const_cast<bool*>(switch_field(std::as_const(r), id));
}
}  // namespace detail
inline float* setting_field(LevelsChannel& c, std::string_view id) {
    return detail::float_field(c, id);
}
inline float* setting_field(adjust::BrightnessContrast& a, std::string_view id) {
    return detail::float_field(a, id);
}
inline float* setting_field(adjust::HueSaturation& a, std::string_view id) {
    return detail::float_field(a, id);
}
inline bool* switch_field(LevelsChannel& c, std::string_view id) {
    return detail::bool_field(c, id);
}
inline bool* switch_field(adjust::BrightnessContrast& a, std::string_view id) {
    return detail::bool_field(a, id);
}
inline bool* switch_field(adjust::HueSaturation& a, std::string_view id) {
    return detail::bool_field(a, id);
}

}  // namespace records
