#include "tools/tool_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tools {
namespace {

namespace o = option;

constexpr std::array<const NumberOption*, 14> numbers{&o::brush_size,    &o::selection_brush_size,
                                                      &o::red_eye_size,  &o::hardness,
                                                      &o::strength,      &o::opacity,
                                                      &o::flow,          &o::smoothing,
                                                      &o::tolerance,     &o::feather,
                                                      &o::font_size,     &o::outline_width,
                                                      &o::corner_radius, &o::sides};
constexpr std::array<const ToggleOption*, 11> toggles{
    &o::smooth_edges,   &o::touching_only, &o::all_layers, &o::keep_offset,
    &o::delete_outside, &o::fade_out,      &o::shape_fill, &o::shape_outline,
    &o::dashed,         &o::bold,          &o::italic};

constexpr std::array<const ChoiceOption*, 7> choices{
    &o::combine, &o::crop_ratio, &o::gradient_shape, &o::tone,
    &o::sponge,  &o::text_align, &o::shape_kind};

// What each kind of tool offers, in bar order.
constexpr std::array<const NumberOption*, 1> marquee_numbers{&o::feather};
constexpr std::array<const NumberOption*, 1> paint_select_numbers{&o::selection_brush_size};
constexpr std::array<const NumberOption*, 1> wand_numbers{&o::tolerance};
constexpr std::array<const NumberOption*, 1> red_eye_numbers{&o::red_eye_size};
constexpr std::array<const NumberOption*, 2> fill_numbers{&o::tolerance, &o::opacity};
constexpr std::array<const NumberOption*, 1> gradient_numbers{&o::opacity};
constexpr std::array<const NumberOption*, 5> brush_numbers{&o::brush_size, &o::hardness,
                                                           &o::opacity, &o::flow, &o::smoothing};
constexpr std::array<const NumberOption*, 4> pencil_numbers{&o::brush_size, &o::opacity, &o::flow,
                                                            &o::smoothing};
constexpr std::array<const NumberOption*, 3> spots_numbers{&o::brush_size, &o::hardness,
                                                           &o::smoothing};
constexpr std::array<const NumberOption*, 6> erase_background_numbers{
    &o::brush_size, &o::hardness, &o::opacity, &o::flow, &o::smoothing, &o::tolerance};
constexpr std::array<const NumberOption*, 4> strength_numbers{&o::brush_size, &o::hardness,
                                                              &o::strength, &o::smoothing};
constexpr std::array<const NumberOption*, 1> text_numbers{&o::font_size};
constexpr std::array<const NumberOption*, 3> shape_numbers{&o::outline_width, &o::corner_radius,
                                                           &o::sides};

constexpr std::array<const ToggleOption*, 1> marquee_toggles{&o::smooth_edges};
constexpr std::array<const ToggleOption*, 3> wand_select_toggles{&o::touching_only, &o::all_layers,
                                                                 &o::smooth_edges};
constexpr std::array<const ToggleOption*, 2> wand_toggles{&o::touching_only, &o::all_layers};
constexpr std::array<const ToggleOption*, 1> crop_toggles{&o::delete_outside};
constexpr std::array<const ToggleOption*, 1> gradient_toggles{&o::fade_out};
constexpr std::array<const ToggleOption*, 2> clone_toggles{&o::keep_offset, &o::all_layers};
constexpr std::array<const ToggleOption*, 2> text_toggles{&o::bold, &o::italic};
constexpr std::array<const ToggleOption*, 3> shape_toggles{&o::shape_fill, &o::shape_outline,
                                                           &o::dashed};

constexpr std::array<const ChoiceOption*, 1> selection_choices{&o::combine};
constexpr std::array<const ChoiceOption*, 1> crop_choices{&o::crop_ratio};
constexpr std::array<const ChoiceOption*, 1> gradient_choices{&o::gradient_shape};
constexpr std::array<const ChoiceOption*, 1> tone_choices{&o::tone};
constexpr std::array<const ChoiceOption*, 1> sponge_choices{&o::sponge};
constexpr std::array<const ChoiceOption*, 1> text_choices{&o::text_align};
constexpr std::array<const ChoiceOption*, 1> shape_choices{&o::shape_kind};

using Numbers = std::span<const NumberOption* const>;
using Toggles = std::span<const ToggleOption* const>;
using Choices = std::span<const ChoiceOption* const>;

// A tool's options, each list in bar order.
struct ToolOptions {
    Tool tool;
    Numbers numbers;
    Toggles toggles = {};
    Choices choices = {};
};

constexpr std::array<ToolOptions, tool_count> per_tool{{
    {Tool::move, {}},
    {Tool::box_select, marquee_numbers, marquee_toggles, selection_choices},
    {Tool::oval_select, marquee_numbers, marquee_toggles, selection_choices},
    {Tool::freehand_select, marquee_numbers, marquee_toggles, selection_choices},
    {Tool::point_select, marquee_numbers, marquee_toggles, selection_choices},
    {Tool::paint_select, paint_select_numbers, marquee_toggles, selection_choices},
    {Tool::similar_select, wand_numbers, wand_select_toggles, selection_choices},
    {Tool::crop, {}, crop_toggles, crop_choices},
    {Tool::colour_picker, {}},
    {Tool::remove_spots, spots_numbers},
    {Tool::patch, {}},
    {Tool::red_eye, red_eye_numbers},
    {Tool::clone, brush_numbers, clone_toggles},
    {Tool::brush, brush_numbers},
    {Tool::pencil, pencil_numbers},
    {Tool::replace_colour, brush_numbers},
    {Tool::paint_back, brush_numbers},
    {Tool::eraser, brush_numbers},
    {Tool::erase_background, erase_background_numbers},
    {Tool::erase_similar, wand_numbers, wand_toggles},
    {Tool::gradient, gradient_numbers, gradient_toggles, gradient_choices},
    {Tool::fill, fill_numbers, wand_toggles},
    {Tool::soften, strength_numbers},
    {Tool::sharpen_brush, strength_numbers},
    {Tool::smudge, strength_numbers},
    {Tool::lighten, strength_numbers, {}, tone_choices},
    {Tool::darken, strength_numbers, {}, tone_choices},
    {Tool::colour_strength, strength_numbers, {}, sponge_choices},
    {Tool::pen, {}},
    {Tool::edit_path_points, {}},
    {Tool::add_path_point, {}},
    {Tool::delete_path_point, {}},
    {Tool::text, text_numbers, text_toggles, text_choices},
    {Tool::shapes, shape_numbers, shape_toggles, shape_choices},
    {Tool::hand, {}},
    {Tool::zoom, {}},
}};

constexpr bool in_tool_order() {
    for (std::uint8_t i = 0; i < tool_count; ++i)
        if (std::uint8_t(per_tool[i].tool) != i) return false;
    return true;
}
static_assert(in_tool_order());

const ToolOptions& options_of(Tool tool) {
    return per_tool[std::uint8_t(traits(tool).tool)];
}

template <class T, std::size_t N>
std::span<const T* const> all(const std::array<const T*, N>& a) {
    return {a.data(), a.size()};
}

}  // namespace

ToolSettings::ToolSettings() {
    for (const NumberOption* n : numbers) write_number(*this, *n, n->initial);
    for (const ToggleOption* t : toggles) this->*t->field = t->initial;
    for (const ChoiceOption* c : choices)
        if (c->field) this->*c->field = c->initial;
    this->*option::mix_mode.field = option::mix_mode.initial;
}

std::string_view unit_text(Unit unit) {
    switch (unit) {
        case Unit::pixels:
            return "px";
        case Unit::percent:
            return "%";
        case Unit::degrees:
            return "°";
        case Unit::none:
            break;
    }
    return "";
}

std::span<const NumberOption* const> number_options() {
    return all(numbers);
}
std::span<const ToggleOption* const> toggle_options() {
    return all(toggles);
}
std::span<const ChoiceOption* const> choice_options() {
    return all(choices);
}

std::span<const NumberOption* const> tool_numbers(Tool tool) {
    return options_of(tool).numbers;
}
std::span<const ToggleOption* const> tool_toggles(Tool tool) {
    return options_of(tool).toggles;
}
std::span<const ChoiceOption* const> tool_choices(Tool tool) {
    return options_of(tool).choices;
}

const NumberOption* number_option(std::string_view id) {
    for (const NumberOption* n : numbers)
        if (n->id == id) return n;
    return nullptr;
}

const ToggleOption* toggle_option(std::string_view id) {
    for (const ToggleOption* t : toggles)
        if (t->id == id) return t;
    return nullptr;
}

const ChoiceOption* choice_option(std::string_view id) {
    for (const ChoiceOption* c : choices)
        if (c->id == id) return c;
    return nullptr;
}

const NumberOption& size_option(Tool tool) {
    for (const NumberOption* n : tool_numbers(tool))
        if (n->field == o::brush_size.field) return *n;
    return o::brush_size;
}

double shown_value(const ToolSettings& settings, const NumberOption& option) {
    return std::visit([&](auto field) { return double(settings.*field) * option.scale; },
                      option.field);
}

bool write_number(ToolSettings& settings, const NumberOption& option, double lo, double hi,
                  double value) {
    double v = std::isnan(value) ? lo : std::min(std::max(value, lo), hi);
    if (option.step > 0) v = std::round(v / option.step) * option.step;
    v /= option.scale;
    return std::visit(
        [&](auto field) {
            auto& stored = settings.*field;
            using V = std::remove_reference_t<decltype(stored)>;
            V next;
            if constexpr (std::is_same_v<V, std::uint32_t>)
                next = V(std::clamp(v, 0.0, double(std::numeric_limits<V>::max())));
            else
                next = V(v);
            if (stored == next) return false;
            stored = next;
            return true;
        },
        option.field);
}

std::size_t chosen_index(const ToolSettings& settings, const ChoiceOption& option) {
    if (option.choices.empty()) return 0;
    if (!option.field) return option.read ? option.read(settings) : 0;
    const std::uint8_t stored = settings.*option.field;
    for (std::size_t i = 0; i < option.choices.size(); ++i)
        if (option.choices[i].value == stored) return i;
    return option.past_last ? option.choices.size() - 1 : 0;
}

bool write_choice(ToolSettings& settings, const ChoiceOption& option, std::size_t index) {
    if (index >= option.choices.size()) return false;
    if (!option.field) return option.write && option.write(settings, index);
    std::uint8_t& stored = settings.*option.field;
    if (stored == option.choices[index].value) return false;
    stored = option.choices[index].value;
    return true;
}

namespace option {

std::size_t read_crop_ratio(const ToolSettings& s) {
    if (!s.crop_ratio_fixed) return 0;
    for (std::size_t i = 0; i < crop_ratio_presets.size(); ++i)
        if (crop_ratio_presets[i].first == s.crop_ratio_width &&
            crop_ratio_presets[i].second == s.crop_ratio_height)
            return i + 1;
    return 0;
}

bool write_crop_ratio(ToolSettings& s, std::size_t index) {
    const bool fixed = index > 0 && index <= crop_ratio_presets.size();
    const auto [w, h] = fixed ? crop_ratio_presets[index - 1] : std::pair<double, double>{0, 0};
    if (s.crop_ratio_fixed == fixed && s.crop_ratio_width == w && s.crop_ratio_height == h)
        return false;
    s.crop_ratio_fixed = fixed;
    s.crop_ratio_width = w;
    s.crop_ratio_height = h;
    return true;
}

}  // namespace option

}  // namespace tools
