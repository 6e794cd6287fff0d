#pragma once
// The tools' settings — the values the options bar shows and the canvas tools work with — and
// the declaration of every option that stands on one: its control id, label, range, step,
// default, unit and the setting it lives in, and for a choice its choices. The options bar, the
// bracket keys, the writes and the assistants' checks read these declarations, so each range
// and each list of choices is written here alone. Qt-free.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "l10n/options_texts.h"
#include "tools/tool_table.h"

namespace tools {

// The values the tools share. A new record holds every declared option at its default.
struct ToolSettings {
    ToolSettings();

    float brush_size{}, brush_hardness{}, brush_opacity{}, brush_flow{};
    float brush_smoothing{}, brush_strength{};
    std::uint8_t brush_blend_mode{}, sponge_mode{}, tone_range{};
    float tolerance{};
    bool contiguous{}, anti_alias{}, sample_all_layers{};
    float feather_radius{};
    std::uint8_t selection_mode{};
    bool clone_aligned{};
    bool crop_ratio_fixed = false;  // the crop ratio control's choice (crop_ratio_presets)
    double crop_ratio_width = 0, crop_ratio_height = 0;
    bool crop_delete_outside{};
    std::uint8_t shape_kind{};
    bool shape_fill{}, shape_stroke{}, shape_dashed{};
    double shape_stroke_width{}, shape_radius{};
    std::uint32_t shape_sides{};
    std::string text_font;  // empty: the default font
    float text_size{};
    bool text_bold{}, text_italic{};
    std::uint8_t text_align{};
    std::uint8_t gradient_shape{};
    bool gradient_fade{};
};

enum class Unit : std::uint8_t { none, pixels, percent, degrees };
// "px", "%", "°", or empty; the same in every language.
std::string_view unit_text(Unit unit);

using Label = l10n::Text l10n::OptionsTexts::*;
using NumberField =
    std::variant<float ToolSettings::*, double ToolSettings::*, std::uint32_t ToolSettings::*>;

// A number field of the options bar. The bar shows `scale` times the stored value, within
// [min, max]; a write clamps into that range, rounds to `step` when it is not 0 and stores the
// value divided by `scale`.
struct NumberOption {
    std::string_view id;  // the control's element id
    Label label;
    double min, max, step, initial;  // as shown
    Unit unit;
    NumberField field;
    double scale = 1;
    bool text_style = false;  // a change restyles the active text layer
    bool advanced = false;    // shown only in the advanced mode
};

// A number field of the open frame rather than of the settings (the crop's straighten angle):
// the bar shows the frame's value, and a write goes to the frame.
struct FrameNumberOption {
    std::string_view id;
    Label label;
    double min, max;
    Unit unit;
};

// An on/off chip of the options bar.
struct ToggleOption {
    std::string_view id;
    Label label;
    Label tip;  // null: the chip has no tip
    bool ToolSettings::*field;
    bool initial;
    bool text_style = false;
    bool advanced = false;
};

// One choice of a segmented option. An icon segment names itself in its tip; a text segment
// shows its name. A choice may bring a number option of its own (the rounded rectangle's corner
// radius), shown while it is chosen.
struct Choice {
    Label label;                // null: `fixed` names it
    std::string_view fixed;     // a name the same in every language ("16:9")
    std::string_view icon;      // empty: a text segment
    std::string_view modifier;  // the key the tip names for it ("shift"); empty: none
    std::uint8_t value;         // what the setting stores for it
    const NumberOption* own = nullptr;
};

// A segmented control of the options bar, choosing one of `choices` into the setting. A stored
// value no choice has reads as the first choice, or as the last with `past_last`. A setting
// kept in more than one field (the crop ratio) is read and written by `read` and `write`.
struct ChoiceOption {
    std::string_view id;
    Label label;
    std::span<const Choice> choices;
    std::uint8_t ToolSettings::*field;  // null: `read` and `write`
    std::uint8_t initial;               // as stored
    bool past_last = false;
    bool text_style = false;
    std::size_t (*read)(const ToolSettings&) = nullptr;
    bool (*write)(ToolSettings&, std::size_t index) = nullptr;
};

// A popup of the options bar choosing a blend mode into the setting by its number, from `first`
// to `last`: the modes a stroke can paint in (the pass-through of groups, 0, is none of them).
struct BlendModeOption {
    std::string_view id;
    Label label;
    Label tip;
    std::uint8_t first, last, initial;
    std::uint8_t ToolSettings::*field;
};

// The Text tool's font family, chosen from a menu of the installed families; an empty setting
// is the default font.
struct FontOption {
    std::string_view id;
    Label label;
    Label tip;
    std::string ToolSettings::*field;
};

// The crop ratio's presets after "Free", in bar order: width to height.
inline constexpr std::array<std::pair<double, double>, 5> crop_ratio_presets{
    {{1, 1}, {4, 5}, {3, 2}, {4, 3}, {16, 9}}};

namespace option {
using S = ToolSettings;
using T = l10n::OptionsTexts;
// Three tools size their brush in the one setting, each within its own range.
inline constexpr NumberOption brush_size{"size",       &T::size,      1, 5000, 0, 30,
                                         Unit::pixels, &S::brush_size};
inline constexpr NumberOption selection_brush_size{"size",       &T::size,      1, 1000, 0, 30,
                                                   Unit::pixels, &S::brush_size};
inline constexpr NumberOption red_eye_size{"size",       &T::size,      4, 500, 0, 30,
                                           Unit::pixels, &S::brush_size};
inline constexpr NumberOption hardness{"hardness",    &T::hardness,       0,  100, 0, 80,
                                       Unit::percent, &S::brush_hardness, 100};
inline constexpr NumberOption strength{"strength",    &T::strength,      1, 100, 0, 50,
                                       Unit::percent, &S::brush_strength};
inline constexpr NumberOption opacity{"opacity",     &T::opacity,       1,  100, 0, 100,
                                      Unit::percent, &S::brush_opacity, 100};
inline constexpr NumberOption flow{"flow",        &T::flow,       1,   100,   0,   100,
                                   Unit::percent, &S::brush_flow, 100, false, true};
inline constexpr NumberOption smoothing{"smoothing",   &T::steady,          0,   100,   0,   0,
                                        Unit::percent, &S::brush_smoothing, 100, false, true};
inline constexpr NumberOption tolerance{"tolerance", &T::range, 0,          255,
                                        0,           32,        Unit::none, &S::tolerance};
inline constexpr NumberOption feather{"feather",    &T::soft_edge,     0, 250, 0, 0,
                                      Unit::pixels, &S::feather_radius};
inline constexpr NumberOption font_size{"font-size",  &T::size,      1, 2000, 0, 72,
                                        Unit::pixels, &S::text_size, 1, true};
inline constexpr NumberOption outline_width{"stroke-width", &T::outline_width,     0.5, 500, 0, 4,
                                            Unit::pixels,   &S::shape_stroke_width};
inline constexpr NumberOption corner_radius{"radius",     &T::corner_radius, 0, 5000, 0, 24,
                                            Unit::pixels, &S::shape_radius};
inline constexpr NumberOption sides{"sides", &T::sides, 3, 100, 1, 6, Unit::none, &S::shape_sides};

// Normal (1) to Luminosity (27).
inline constexpr BlendModeOption mix_mode{
    "brush-blend", &T::mix_mode, &T::mix_mode_tip, 1, 27, 1, &S::brush_blend_mode};

inline constexpr FontOption font{"font-family", &T::font, &T::font_tip, &S::text_font};

inline constexpr ToggleOption smooth_edges{"antialias", &T::smooth_edges, &T::smooth_edges_tip,
                                           &S::anti_alias, true};
inline constexpr ToggleOption touching_only{"contiguous", &T::touching_only, &T::touching_only_tip,
                                            &S::contiguous, true};
inline constexpr ToggleOption all_layers{"sample-all", &T::all_layers, &T::all_layers_tip,
                                         &S::sample_all_layers, false};
inline constexpr ToggleOption keep_offset{"aligned", &T::keep_offset, &T::keep_offset_tip,
                                          &S::clone_aligned, true};
inline constexpr FrameNumberOption straighten{"straighten", &T::straighten, -45, 45, Unit::degrees};
inline constexpr ToggleOption delete_outside{
    "crop-delete", &T::delete_outside, &T::delete_outside_tip, &S::crop_delete_outside, true, false,
    true};
inline constexpr ToggleOption fade_out{"fade", &T::fade_out, &T::fade_out_tip, &S::gradient_fade,
                                       false};
inline constexpr ToggleOption shape_fill{"shape-fill", &T::fill, &T::shape_fill_tip, &S::shape_fill,
                                         true};
inline constexpr ToggleOption shape_outline{"shape-stroke", &T::outline, &T::shape_outline_tip,
                                            &S::shape_stroke, false};
inline constexpr ToggleOption dashed{"dashed", &T::dashed, nullptr, &S::shape_dashed, false};
inline constexpr ToggleOption bold{"bold", &T::bold, nullptr, &S::text_bold, false, true};
inline constexpr ToggleOption italic{"italic", &T::italic, nullptr, &S::text_italic, false, true};

inline constexpr std::array<Choice, 4> combine_choices{{
    {&T::new_selection, {}, "icons/square.svg", {}, 0},
    {&T::add_selection, {}, "icons/square-plus.svg", "shift", 1},
    {&T::subtract_selection, {}, "icons/square-minus.svg", "alt", 2},
    {&T::intersect_selection, {}, "icons/squares-intersect.svg", {}, 3},
}};
inline constexpr ChoiceOption combine{"combine", &T::selection_mode, combine_choices,
                                      &S::selection_mode, 0};

std::size_t read_crop_ratio(const ToolSettings& s);
bool write_crop_ratio(ToolSettings& s, std::size_t index);
inline constexpr std::array<Choice, 1 + crop_ratio_presets.size()> crop_ratio_choices{{
    {&T::free, {}, {}, {}, 0},
    {nullptr, "1:1", {}, {}, 1},
    {nullptr, "4:5", {}, {}, 2},
    {nullptr, "3:2", {}, {}, 3},
    {nullptr, "4:3", {}, {}, 4},
    {nullptr, "16:9", {}, {}, 5},
}};
inline constexpr ChoiceOption crop_ratio{
    "crop-ratio", &T::shape, crop_ratio_choices, nullptr,         0,
    false,        false,     read_crop_ratio,    write_crop_ratio};

inline constexpr std::array<Choice, 3> gradient_shape_choices{{
    {&T::straight, {}, {}, {}, 0},
    {&T::round, {}, {}, {}, 1},
    {&T::mirrored, {}, {}, {}, 2},
}};
inline constexpr ChoiceOption gradient_shape{"gradient-shape", &T::shape, gradient_shape_choices,
                                             &S::gradient_shape, 0};

inline constexpr std::array<Choice, 3> tone_choices{{
    {&T::shadows, {}, {}, {}, 0},
    {&T::midtones, {}, {}, {}, 1},
    {&T::highlights, {}, {}, {}, 2},
}};
inline constexpr ChoiceOption tone{"tone", &T::range, tone_choices, &S::tone_range, 1, true};

// "More colour" first; the setting stores 1 for it.
inline constexpr std::array<Choice, 2> sponge_choices{{
    {&T::more_colour, {}, {}, {}, 1},
    {&T::less_colour, {}, {}, {}, 0},
}};
inline constexpr ChoiceOption sponge{"sponge", &T::mode, sponge_choices, &S::sponge_mode, 0};

inline constexpr std::array<Choice, 3> text_align_choices{{
    {&T::align_left, {}, "icons/text-align-start.svg", {}, 0},
    {&T::align_centre, {}, "icons/text-align-center.svg", {}, 1},
    {&T::align_right, {}, "icons/text-align-end.svg", {}, 2},
}};
inline constexpr ChoiceOption text_align{
    "text-align", &T::alignment, text_align_choices, &S::text_align, 0, true, true};

inline constexpr std::array<Choice, 5> shape_kind_choices{{
    {&T::rectangle, {}, "icons/square.svg", {}, 0},
    {&T::rounded_rectangle, {}, "icons/square-round-corner.svg", {}, 1, &corner_radius},
    {&T::ellipse, {}, "icons/circle.svg", {}, 2},
    {&T::polygon, {}, "icons/hexagon.svg", {}, 3, &sides},
    {&T::line, {}, "icons/minus.svg", {}, 4},
}};
inline constexpr ChoiceOption shape_kind{"shape-kind", &T::shape, shape_kind_choices,
                                         &S::shape_kind, 0};
}  // namespace option

// Every declared option, in no particular order.
std::span<const NumberOption* const> number_options();
std::span<const ToggleOption* const> toggle_options();
std::span<const ChoiceOption* const> choice_options();

// One option a tool shows.
using ToolOption =
    std::variant<const NumberOption*, const ToggleOption*, const ChoiceOption*,
                 const BlendModeOption*, const FontOption*, const FrameNumberOption*>;
// The tool's options in bar order: the one list the options bar shows them from. The bar leaves
// out an option marked `advanced` while the advanced mode is off, and a number a choice brings
// (`Choice::own`) while another choice is chosen.
std::span<const ToolOption> tool_options(Tool tool);

// The number options of a tool, the toggles and the choices among its options, in bar order.
std::span<const NumberOption* const> tool_numbers(Tool tool);
std::span<const ToggleOption* const> tool_toggles(Tool tool);
std::span<const ChoiceOption* const> tool_choices(Tool tool);

// The declaration a control id writes through; options sharing an id share their setting, so
// any of them answers. None for an id no option has.
const NumberOption* number_option(std::string_view id);
const ToggleOption* toggle_option(std::string_view id);
const ChoiceOption* choice_option(std::string_view id);

// The brush size the bracket keys step for the tool: its own size option, else the brush's.
const NumberOption& size_option(Tool tool);

// The value as the bar shows it.
double shown_value(const ToolSettings& settings, const NumberOption& option);
// Stores `value` (as shown) clamped into [lo, hi] and rounded to the option's step; true when
// the setting changed. Not a number stores lo.
bool write_number(ToolSettings& settings, const NumberOption& option, double lo, double hi,
                  double value);
inline bool write_number(ToolSettings& settings, const NumberOption& option, double value) {
    return write_number(settings, option, option.min, option.max, value);
}

// The index of the choice the setting holds.
std::size_t chosen_index(const ToolSettings& settings, const ChoiceOption& option);
// Stores the choice at `index`; true when the setting changed. An index past the choices
// changes nothing.
bool write_choice(ToolSettings& settings, const ChoiceOption& option, std::size_t index);

}  // namespace tools
