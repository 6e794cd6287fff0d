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
    unsigned decimals = 0;     // shown and typed with this many; one step is a unit of the last
    SettingRange shown;        // the control's range, in shown units
    float default_value = 0;   // the neutral value, in shown units
    float scale = 1;           // shown value = stored value x scale
    SettingRange kept;         // stored units: the record and the engine bring the value into it
    float kept_nan = 0;        // what a stored NaN reads as
    bool toggle = false;       // an on/off switch, shown as 0 or 1
    bool wraps = false;        // a hue: a set value goes round the circle rather than stopping
    std::uint8_t element = 0;  // which of the numbers stored under `id`

    // The smallest change the control offers: 1, 0.01 or 0.001.
    constexpr float step() const { return decimals == 0 ? 1 : decimals == 2 ? 0.01f : 0.001f; }
};

namespace setting_decl {
// A number whose control range is also what the record keeps.
constexpr AdjustmentSettingDecl plain(std::string_view id, l10n::Text l10n::AdjustRowTexts::*label,
                                      SettingRange range, float neutral, unsigned decimals = 0,
                                      SettingUnit unit = SettingUnit::none) {
    return {id, label, unit, decimals, range, neutral, 1, range, neutral, false, false, 0};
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
// A stored fraction shown as a percentage, 0 to 100; the record keeps any value.
constexpr AdjustmentSettingDecl fraction(std::string_view id,
                                         l10n::Text l10n::AdjustRowTexts::*label, float neutral) {
    AdjustmentSettingDecl d = scaled(id, label, {0, 100}, neutral, 100);
    d.unit = SettingUnit::percent;
    return d;
}
constexpr AdjustmentSettingDecl on_off(std::string_view id,
                                       l10n::Text l10n::AdjustRowTexts::*label) {
    return {id, label, SettingUnit::none, 0, {0, 1}, 0, 1, SettingRange{}, 0, true, false, 0};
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
// Element `element` of the numbers stored under the declaration's name.
constexpr AdjustmentSettingDecl at(AdjustmentSettingDecl d, std::uint8_t element) {
    d.element = element;
    return d;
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

namespace setting_decl {
using A = l10n::AdjustRowTexts;
// One colour pair of a tone range: cyan to red, magenta to green, yellow to blue.
constexpr AdjustmentSettingDecl balance(std::string_view range, std::uint8_t pair) {
    constexpr l10n::Text A::*labels[] = {&A::cyan_to_red, &A::magenta_to_green, &A::yellow_to_blue};
    return at(plain(range, labels[pair], {-100, 100}, 0), pair);
}
constexpr AdjustmentSettingDecl grey_weight(l10n::Text A::*label, std::uint8_t colour,
                                            float neutral) {
    return at(kept_apart(plain("weights", label, {-200, 300}, neutral, 0, SettingUnit::percent),
                         SettingRange{}, 0),
              colour);
}
// Output `row` taking from input `from`; the mixer keeps four numbers to a row.
constexpr AdjustmentSettingDecl mix(l10n::Text A::*label, std::uint8_t row, std::uint8_t from) {
    return at(kept_apart(
                  plain("rows", label, {-200, 200}, row == from ? 100 : 0, 0, SettingUnit::percent),
                  SettingRange{}, 0),
              std::uint8_t(row * 4 + from));
}
constexpr AdjustmentSettingDecl ink(l10n::Text A::*label, std::uint8_t which) {
    return at(plain("cmyk", label, {-100, 100}, 0, 0, SettingUnit::percent), which);
}
}  // namespace setting_decl

// The tone ranges in row order: midtones, shadows, highlights.
inline constexpr AdjustmentSettingDecl colour_balance_settings[] = {
    setting_decl::balance("midtones", 0),
    setting_decl::balance("midtones", 1),
    setting_decl::balance("midtones", 2),
    setting_decl::balance("shadows", 0),
    setting_decl::balance("shadows", 1),
    setting_decl::balance("shadows", 2),
    setting_decl::balance("highlights", 0),
    setting_decl::balance("highlights", 1),
    setting_decl::balance("highlights", 2),
    setting_decl::on_off("preserve_luminosity", &l10n::AdjustRowTexts::keep_brightness),
};

inline constexpr AdjustmentSettingDecl black_white_settings[] = {
    setting_decl::grey_weight(&l10n::AdjustRowTexts::reds, 0, 40),
    setting_decl::grey_weight(&l10n::AdjustRowTexts::yellows, 1, 60),
    setting_decl::grey_weight(&l10n::AdjustRowTexts::greens, 2, 40),
    setting_decl::grey_weight(&l10n::AdjustRowTexts::cyans, 3, 60),
    setting_decl::grey_weight(&l10n::AdjustRowTexts::blues, 4, 20),
    setting_decl::grey_weight(&l10n::AdjustRowTexts::magentas, 5, 80),
};

inline constexpr AdjustmentSettingDecl channel_mixer_settings[] = {
    setting_decl::mix(&l10n::AdjustRowTexts::red_from_red, 0, 0),
    setting_decl::mix(&l10n::AdjustRowTexts::red_from_green, 0, 1),
    setting_decl::mix(&l10n::AdjustRowTexts::red_from_blue, 0, 2),
    setting_decl::mix(&l10n::AdjustRowTexts::green_from_red, 1, 0),
    setting_decl::mix(&l10n::AdjustRowTexts::green_from_green, 1, 1),
    setting_decl::mix(&l10n::AdjustRowTexts::green_from_blue, 1, 2),
    setting_decl::mix(&l10n::AdjustRowTexts::blue_from_red, 2, 0),
    setting_decl::mix(&l10n::AdjustRowTexts::blue_from_green, 2, 1),
    setting_decl::mix(&l10n::AdjustRowTexts::blue_from_blue, 2, 2),
    setting_decl::on_off("monochrome", &l10n::AdjustRowTexts::one_colour_only),
};

// The family is a whole number (0 reds .. 8 blacks); the panel rounds it.
inline constexpr AdjustmentSettingDecl selective_colour_settings[] = {
    setting_decl::kept_apart(
        setting_decl::plain("family", &l10n::AdjustRowTexts::colour_family, {0, 8}, 0),
        SettingRange{}, 0),
    setting_decl::ink(&l10n::AdjustRowTexts::cyan, 0),
    setting_decl::ink(&l10n::AdjustRowTexts::magenta, 1),
    setting_decl::ink(&l10n::AdjustRowTexts::yellow, 2),
    setting_decl::ink(&l10n::AdjustRowTexts::black, 3),
};

// The filter's colour is shown and set by its hue.
inline constexpr AdjustmentSettingDecl photo_filter_settings[] = {
    setting_decl::angle("color", &l10n::AdjustRowTexts::hue, {0, 360}, 30),
    setting_decl::kept_apart(setting_decl::fraction("density", &l10n::AdjustRowTexts::strength, 25),
                             {0, 1}, 0),
    setting_decl::on_off("preserve_luminosity", &l10n::AdjustRowTexts::keep_brightness),
};

// A whole count; the panel rounds it.
inline constexpr AdjustmentSettingDecl posterize_settings[] = {
    setting_decl::kept_apart(
        setting_decl::plain("levels", &l10n::AdjustRowTexts::steps, {2, 255}, 4), SettingRange{},
        0),
};

// Shown from the first and last stops' colours and rebuilding both stops when set; the
// strengths are those colours' saturations, shown times 100.
inline constexpr AdjustmentSettingDecl gradient_map_settings[] = {
    setting_decl::angle("dark_colour", &l10n::AdjustRowTexts::dark_colour, {0, 360}, 0),
    setting_decl::fraction("dark_colour_strength", &l10n::AdjustRowTexts::dark_colour_strength, 0),
    setting_decl::angle("light_colour", &l10n::AdjustRowTexts::light_colour, {0, 360}, 0),
    setting_decl::fraction("light_colour_strength", &l10n::AdjustRowTexts::light_colour_strength,
                           0),
};

// The declared setting of that name, found while compiling: a name not declared does not compile.
consteval const AdjustmentSettingDecl& declared_setting(std::span<const AdjustmentSettingDecl> list,
                                                        std::string_view id,
                                                        std::uint8_t element = 0) {
    for (const AdjustmentSettingDecl& d : list)
        if (d.id == id && d.element == element) return d;
    throw "undeclared adjustment setting";  // only ever met while compiling
}

// A value brought into the range the record keeps the setting in.
inline float bring_into(float v, const AdjustmentSettingDecl& d) {
    return bring_into(v, d.kept.lo, d.kept.hi, d.kept_nan);
}

// The double a person writing the f32 bound would type: 0.1f gives 0.1, not 0.100000001....
double as_typed(float bound);

// The stored fields a declaration names, found through the record's own key list; null for a
// name the record has no such field under. `element` picks one of a list of numbers (a mixer's
// rows count four to a row). For the first levels channel and every kind.
template <class R>
const float* setting_value(const R& record, std::string_view id, std::size_t element);
template <class R>
const bool* switch_value(const R& record, std::string_view id);

template <class R>
float* setting_field(R& record, std::string_view id, std::size_t element) {
    return const_cast<float*>(setting_value(std::as_const(record), id, element));
}
template <class R>
bool* switch_field(R& record, std::string_view id) {
    return const_cast<bool*>(switch_value(std::as_const(record), id));
}

}  // namespace records
