/*
 * Describes the options of the editing tools as lists of pointers to shared option descriptions,
 * and reads or writes a setting through the member pointer a description carries. Two master lists
 * serve initial values and lookup by id, while smaller lists say what a tool offers. tool_numbers
 * and tool_toggles pick a small list from the tool's row in the tool table, so changing an option
 * set or strength flag there changes the result here. Numbers live in two scales: callers pass and
 * see shown units, while ToolSettings keeps the shown value divided by the option's scale.
 */
#include "corvel_app/editor/tools/tool_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace corvel_app::editor::tools {
namespace {

namespace o = option;

// The constructor and number_option go by this list alone, so an option named just in a tool's
// list would be offered without its initial value being written or its id being found. The array
// size must match the entries: a larger one leaves null pointers at the end, which the loops would
// dereference.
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

// The spans point into constexpr arrays that last as long as the program, so a caller may keep
// them. Passing pointer and size gives lists of different lengths one return type.
template <class T, std::size_t N>
std::span<const T* const> all(const std::array<const T*, N>& a) {
    return {a.data(), a.size()};
}

}  // namespace

ToolSettings::ToolSettings() {
    // Should two options name the same field, the one later in the list decides its start value.
    for (const NumberOption* n : numbers) write_number(*this, *n, n->initial);
    for (const ToggleOption* t : toggles) this->*t->field = t->initial;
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

// The option set alone decides for most tools; selection and brush are split further by tool.
// Tool::clone, for example, has the brush set and none of the special cases, so it gets the five
// plain brush numbers.
std::span<const NumberOption* const> tool_numbers(Tool tool) {
    switch (traits(tool).options) {
        case OptionSet::selection:
            if (tool == Tool::paint_select) return all(paint_select_numbers);
            if (tool == Tool::similar_select) return all(wand_numbers);
            return all(marquee_numbers);
        case OptionSet::red_eye:
            return all(red_eye_numbers);
        case OptionSet::wand:
            return all(wand_numbers);
        case OptionSet::fill:
            return all(fill_numbers);
        case OptionSet::gradient:
            return all(gradient_numbers);
        case OptionSet::brush:
            // This test covers a whole group by its flag, from soften to colour_strength, so a new
            // tool with that flag needs no line of its own here.
            if (tool_is(tool, kind::strength)) return all(strength_numbers);
            if (tool == Tool::pencil) return all(pencil_numbers);
            if (tool == Tool::remove_spots) return all(spots_numbers);
            if (tool == Tool::erase_background) return all(erase_background_numbers);
            return all(brush_numbers);
        case OptionSet::text:
            return all(text_numbers);
        case OptionSet::shapes:
            return all(shape_numbers);
        // Sets without numbers, such as crop, paths and view, give an empty span, so callers can
        // loop over the result without a check.
        default:
            return {};
    }
}

std::span<const ToggleOption* const> tool_toggles(Tool tool) {
    switch (traits(tool).options) {
        case OptionSet::selection:
            return tool == Tool::similar_select ? all(wand_select_toggles) : all(marquee_toggles);
        case OptionSet::wand:
        case OptionSet::fill:
            return all(wand_toggles);
        case OptionSet::crop:
            return all(crop_toggles);
        case OptionSet::gradient:
            return all(gradient_toggles);
        case OptionSet::brush:
            // The span type is written out because a bare {} cannot be an operand of the
            // conditional operator.
            return tool == Tool::clone ? all(clone_toggles)
                                       : std::span<const ToggleOption* const>{};
        case OptionSet::text:
            return all(text_toggles);
        case OptionSet::shapes:
            return all(shape_toggles);
        default:
            return {};
    }
}

// Ids are compared exactly, and an unknown one gives nullptr, which the caller has to test for.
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

// Options are matched by the field they write, not by id or address, so a differently named option
// over the brush size field is found too. A tool without one, such as Tool::move with its empty
// list, gets brush_size, so the reference is valid for every tool.
const NumberOption& size_option(Tool tool) {
    for (const NumberOption* n : tool_numbers(tool))
        if (n->field == o::brush_size.field) return *n;
    return o::brush_size;
}

// The inverse of the scaling in write_number: a stored 0.37 with a scale of 100 shows as 37.
double shown_value(const ToolSettings& settings, const NumberOption& option) {
    return std::visit([&](auto field) { return double(settings.*field) * option.scale; },
                      option.field);
}

// Limits, step and value are all in shown units, and the scale must not be zero. With limits 0 to
// 100, step 1 and scale 100, an input of 37.4 is rounded to 37 and stored as 0.37.
bool write_number(ToolSettings& settings, const NumberOption& option, double lo, double hi,
                  double value) {
    // NaN has to be caught first, since it compares false with everything and would not be limited
    // reliably.
    double v = std::isnan(value) ? lo : std::min(std::max(value, lo), hi);
    // Rounding comes after limiting, so limits that are multiples of the step are kept exactly. A
    // step of 0 leaves the value unrounded.
    if (option.step > 0) v = std::round(v / option.step) * option.step;
    v /= option.scale;
    return std::visit(
        [&](auto field) {
            auto& stored = settings.*field;
            using V = std::remove_reference_t<decltype(stored)>;
            // Converting a double outside the target's range to an integer is undefined, hence the
            // clamp for whole-number fields. The cast then drops any fraction.
            V next;
            if constexpr (std::is_same_v<V, std::uint32_t>)
                next = V(std::clamp(v, 0.0, double(std::numeric_limits<V>::max())));
            else
                next = V(v);
            // The comparison is made on the stored form, so an input that rounds to the present
            // value counts as no change: after 37.4, an input of 36.8 also becomes 37 and returns
            // false.
            if (stored == next) return false;
            stored = next;
            return true;
        },
        option.field);
}

}  // namespace corvel_app::editor::tools
