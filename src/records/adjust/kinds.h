#pragma once
// The seventeen adjustment kinds as rows of one table, in kind order: what every place that
// handles "each kind" reads instead of listing the kinds again. The record's reader and writer
// take the record's name from it, recorded actions the field names of the positional form, the
// adjustment menu and the layers the names and starting records, the properties panel and the
// adjustment sheet the settings, the PSD writer and reader whether the kind has a PSD block.
// A row left out, or out of kind order, does not compile.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "l10n/actions_texts.h"
#include "records/adjust/adjustment.h"
#include "records/adjust/settings.h"

namespace records {

static_assert(std::variant_size_v<AdjustmentVariant> == adjustment_kind_count);
static_assert(int(AdjustmentKind::shadows_highlights) + 1 == adjustment_kind_count);

// A member holding a list of smaller records; the positional form writes each as a list too.
struct NestedRecords {
    std::string_view field{};                  // empty when the kind has none
    std::span<const std::string_view> keys{};  // the smaller record's keys in order
    std::string_view type_name{};              // as the reader's messages name it
};

// Another name a kind goes by while its record passes a rule, with its own menu entry.
struct AdjustmentAlias {
    std::string_view id{};
    l10n::Text l10n::ActionsTexts::*name = nullptr;
    Adjustment (*make_default)() = nullptr;
    bool (*applies)(const Adjustment&) = nullptr;
};

struct AdjustmentRow {
    AdjustmentKind kind{};
    // "brightness_contrast": element ids of its menu entries, the AI's answers, the kind a
    // recorded direct correction names.
    std::string_view id{};
    std::string_view record_name{};                  // "brightness-contrast": the record's "kind"
    l10n::Text l10n::ActionsTexts::*name = nullptr;  // the menu entry's and the new layer's
    Adjustment (*make_default)() = nullptr;          // the neutral record a new layer starts at
    // The rows the properties panel and the adjustment sheet show, in their order (levels: of
    // the first channel).
    std::span<const AdjustmentSettingDecl> settings{};
    // The record's keys in declaration order: the positional form lists the values so.
    std::span<const std::string_view> fields{};
    bool last_field_optional = false;   // the positional form may leave the last one out
    std::string_view nullable_field{};  // a member whose null means "none", not a lost number
    NestedRecords nested{};
    std::uint8_t own_psd_block = 0;  // 0: PSD has a block; else its number in the program's own
    AdjustmentAlias alias{};         // none while its id is empty

    constexpr bool has_alias() const { return !alias.id.empty(); }
};

// A hue-saturation that only takes the colour away: the "Remove colour" entry's record.
bool removes_colour(const adjust::HueSaturation& h);

// The hue's (degrees, any turn) fully saturated colour at chroma `c`, lifted by (1 - c): a
// colour of full value.
Triple hue_triple(float hue, float c);
// A gradient map rebuilt from its four settings: dark hue (degrees), dark strength (percent),
// light hue, light strength. The dark colour is kept deep (a quarter of its value, times its
// strength), the light one at full value; the stops become exactly these two.
adjust::GradientMap gradient_map_from_settings(const std::array<float, 4>& settings, bool reverse);

namespace kind_rows {
using A = l10n::ActionsTexts;
inline constexpr std::string_view levels_channel_keys[] = {"in_black", "in_white", "gamma",
                                                           "out_black", "out_white"};
inline constexpr std::string_view hue_range_keys[] = {"bounds", "hue", "saturation", "lightness"};
inline constexpr std::string_view map_stop_keys[] = {"position", "color"};

inline constexpr std::string_view levels_fields[] = {"channels"};
inline constexpr std::string_view curves_fields[] = {"curves"};
inline constexpr std::string_view brightness_contrast_fields[] = {"brightness", "contrast",
                                                                  "legacy"};
inline constexpr std::string_view hue_saturation_fields[] = {"hue", "saturation", "lightness",
                                                             "colorize", "ranges"};
inline constexpr std::string_view vibrance_fields[] = {"vibrance", "saturation"};
inline constexpr std::string_view colour_balance_fields[] = {"shadows", "midtones", "highlights",
                                                             "preserve_luminosity"};
inline constexpr std::string_view black_white_fields[] = {"weights", "tint"};
inline constexpr std::string_view exposure_fields[] = {"exposure", "offset", "gamma"};
inline constexpr std::string_view threshold_fields[] = {"level"};
inline constexpr std::string_view posterize_fields[] = {"levels"};
inline constexpr std::string_view gradient_map_fields[] = {"stops", "reverse"};
inline constexpr std::string_view photo_filter_fields[] = {"color", "density",
                                                           "preserve_luminosity"};
inline constexpr std::string_view channel_mixer_fields[] = {"rows", "monochrome"};
inline constexpr std::string_view selective_colour_fields[] = {"family", "cmyk"};
inline constexpr std::string_view replace_colour_fields[] = {"hue", "tolerance", "shift",
                                                             "saturation", "brightness"};
inline constexpr std::string_view shadows_highlights_fields[] = {"shadows", "highlights"};

inline Adjustment remove_colour_start() {
    adjust::HueSaturation h;
    h.saturation = -100;
    return h;
}
inline constexpr AdjustmentAlias remove_colour{
    "desaturate", &A::layer_remove_colour, remove_colour_start, [](const Adjustment& a) {
        const auto* h = std::get_if<adjust::HueSaturation>(&a.variant());
        return h && removes_colour(*h);
    }};
}  // namespace kind_rows

namespace kind_rows {
using K = AdjustmentKind;
inline constexpr std::array<AdjustmentRow, adjustment_kind_count> rows{{
    {.kind = K::levels,
     .id = "levels",
     .record_name = "levels",
     .name = &A::layer_levels,
     .make_default = [] { return Adjustment(adjust::Levels{{LevelsChannel{}}}); },
     .settings = levels_settings,
     .fields = levels_fields,
     .nested = {"channels", levels_channel_keys, "LevelsChannel"}},
    {.kind = K::curves,
     .id = "curves",
     .record_name = "curves",
     .name = &A::layer_curves,
     .make_default =
         [] {
             return Adjustment(adjust::Curves{{{CurvePoint{0, 0}, CurvePoint{1, 1}}}});
         },
     .fields = curves_fields},
    {.kind = K::brightness_contrast,
     .id = "brightness_contrast",
     .record_name = "brightness-contrast",
     .name = &A::layer_brightness_contrast,
     .make_default = [] { return Adjustment(adjust::BrightnessContrast{}); },
     .settings = brightness_contrast_settings,
     .fields = brightness_contrast_fields},
    {.kind = K::hue_saturation,
     .id = "hue_saturation",
     .record_name = "hue-saturation",
     .name = &A::layer_hue_saturation,
     .make_default = [] { return Adjustment(adjust::HueSaturation{}); },
     .settings = hue_saturation_settings,
     .fields = hue_saturation_fields,
     .last_field_optional = true,
     .nested = {"ranges", hue_range_keys, "HueRange"},
     .alias = remove_colour},
    {.kind = K::vibrance,
     .id = "vibrance",
     .record_name = "vibrance",
     .name = &A::layer_vibrance,
     .make_default = [] { return Adjustment(adjust::Vibrance{}); },
     .settings = vibrance_settings,
     .fields = vibrance_fields},
    {.kind = K::color_balance,
     .id = "color_balance",
     .record_name = "color-balance",
     .name = &A::layer_colour_balance,
     .make_default =
         [] {
             adjust::ColorBalance b;
             b.preserve_luminosity = true;
             return Adjustment(b);
         },
     .settings = colour_balance_settings,
     .fields = colour_balance_fields},
    {.kind = K::black_white,
     .id = "black_white",
     .record_name = "black-white",
     .name = &A::layer_black_white,
     .make_default =
         [] {
             return Adjustment(adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, std::nullopt});
         },
     .settings = black_white_settings,
     .fields = black_white_fields,
     .last_field_optional = true,
     .nullable_field = "tint"},
    {.kind = K::exposure,
     .id = "exposure",
     .record_name = "exposure",
     .name = &A::layer_exposure,
     .make_default = [] { return Adjustment(adjust::Exposure{}); },
     .settings = exposure_settings,
     .fields = exposure_fields},
    {.kind = K::invert,
     .id = "invert",
     .record_name = "invert",
     .name = &A::layer_invert,
     .make_default = [] { return Adjustment(adjust::Invert{}); }},
    {.kind = K::threshold,
     .id = "threshold",
     .record_name = "threshold",
     .name = &A::layer_threshold,
     .make_default = [] { return Adjustment(adjust::Threshold{0.5f}); },
     .settings = threshold_settings,
     .fields = threshold_fields},
    {.kind = K::posterize,
     .id = "posterize",
     .record_name = "posterize",
     .name = &A::layer_posterize,
     .make_default = [] { return Adjustment(adjust::Posterize{4}); },
     .settings = posterize_settings,
     .fields = posterize_fields},
    {.kind = K::gradient_map,
     .id = "gradient_map",
     .record_name = "gradient-map",
     .name = &A::layer_gradient_map,
     .make_default =
         [] {
             return Adjustment(gradient_map_from_settings({230, 60, 40, 50}, false));
         },
     .settings = gradient_map_settings,
     .fields = gradient_map_fields,
     .nested = {"stops", map_stop_keys, "MapStop"}},
    {.kind = K::photo_filter,
     .id = "photo_filter",
     .record_name = "photo-filter",
     .name = &A::layer_photo_filter,
     .make_default =
         [] {
             return Adjustment(adjust::PhotoFilter{{0.93f, 0.54f, 0.10f}, 0.25f, true});
         },
     .settings = photo_filter_settings,
     .fields = photo_filter_fields},
    {.kind = K::channel_mixer,
     .id = "channel_mixer",
     .record_name = "channel-mixer",
     .name = &A::layer_channel_mixer,
     .make_default =
         [] {
             return Adjustment(
                 adjust::ChannelMixer{{{{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}}}, false});
         },
     .settings = channel_mixer_settings,
     .fields = channel_mixer_fields},
    {.kind = K::selective_color,
     .id = "selective_color",
     .record_name = "selective-color",
     .name = &A::layer_selective_color,
     .make_default = [] { return Adjustment(adjust::SelectiveColor{}); },
     .settings = selective_colour_settings,
     .fields = selective_colour_fields,
     .own_psd_block = 1},
    {.kind = K::replace_color,
     .id = "replace_color",
     .record_name = "replace-color",
     .name = &A::layer_replace_color,
     .make_default =
         [] {
             return Adjustment(adjust::ReplaceColor{0, 30, 0, 0, 0});
         },
     .settings = replace_colour_settings,
     .fields = replace_colour_fields,
     .own_psd_block = 2},
    {.kind = K::shadows_highlights,
     .id = "shadows_highlights",
     .record_name = "shadows-highlights",
     .name = &A::layer_shadows_highlights,
     .make_default =
         [] {
             return Adjustment(adjust::ShadowsHighlights{35, 0});
         },
     .settings = shadows_highlights_settings,
     .fields = shadows_highlights_fields,
     .own_psd_block = 3},
}};
}  // namespace kind_rows
inline constexpr const std::array<AdjustmentRow, adjustment_kind_count>& adjustment_rows =
    kind_rows::rows;

// Every kind has its row, at its own place, with what each reader of the table needs.
consteval bool every_kind_has_its_row() {
    for (std::size_t k = 0; k < adjustment_rows.size(); ++k) {
        const AdjustmentRow& row = adjustment_rows[k];
        // (A lambda's function pointer cannot be compared while compiling: the menu's test
        // starts every entry instead.)
        if (std::size_t(row.kind) != k || row.id.empty() || row.record_name.empty() || !row.name)
            return false;
        for (std::size_t j = 0; j < k; ++j)
            if (adjustment_rows[j].id == row.id ||
                adjustment_rows[j].record_name == row.record_name)
                return false;
        if (row.own_psd_block != 0)
            for (std::size_t j = 0; j < k; ++j)
                if (adjustment_rows[j].own_psd_block == row.own_psd_block) return false;
    }
    return true;
}
static_assert(every_kind_has_its_row(), "every adjustment kind needs its row, in kind order");

constexpr const AdjustmentRow& adjustment_row(AdjustmentKind kind) {
    return adjustment_rows[std::size_t(kind) % adjustment_kind_count];
}
inline const AdjustmentRow& adjustment_row(const Adjustment& a) {
    return adjustment_row(kind_of(a));
}

// The kind of a record type: its place in the adjustment variant.
template <class R, std::size_t I = 0>
constexpr AdjustmentKind kind_of_record() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, AdjustmentVariant>, R>)
        return AdjustmentKind(I);
    else
        return kind_of_record<R, I + 1>();
}
template <class R>
constexpr const AdjustmentRow& row_of() {
    return adjustment_row(kind_of_record<R>());
}

// The name the record goes by in the current UI language: its alias's while the alias's rule
// holds, else its kind's ("Remove colour", "Hue and saturation").
std::string_view adjustment_name(const Adjustment& a);

}  // namespace records
