/*
 * Describes the options of the editing tools, lists which tool offers which, and moves values
 * between a ToolSettings and its controls. An option carries a pointer to the member it controls,
 * so a few generic functions read and write many fields. Per-tool queries index one table in tool
 * order, and the lists by kind are derived from it. The write functions report whether the stored
 * value changed, so a caller can skip work when it did not.
 */
#include "tools/tool_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tools {
namespace {

namespace o = option;

// The constructor and number_option walk this list, so an option left out gets no initial value
// there and cannot be found by id. The array size must match the entries: a larger one would leave
// null pointers that the loops dereference.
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

// The mix mode is not listed here; the constructor sets it separately and choice_option does not
// find it.
constexpr std::array<const ChoiceOption*, 7> choices{
    &o::combine, &o::crop_ratio, &o::gradient_shape, &o::tone,
    &o::sponge,  &o::text_align, &o::shape_kind};

// What each kind of tool offers, in bar order.
using Opt = ToolOption;
// Four selection tools share this list, so an option added here is offered by all four.
constexpr std::array<Opt, 3> marquee_options{&o::combine, &o::feather, &o::smooth_edges};
constexpr std::array<Opt, 3> paint_select_options{&o::combine, &o::selection_brush_size,
                                                  &o::smooth_edges};
constexpr std::array<Opt, 5> similar_select_options{&o::combine, &o::tolerance, &o::touching_only,
                                                    &o::all_layers, &o::smooth_edges};
constexpr std::array<Opt, 3> crop_options{&o::crop_ratio, &o::straighten, &o::delete_outside};
constexpr std::array<Opt, 3> spots_options{&o::brush_size, &o::hardness, &o::smoothing};
constexpr std::array<Opt, 1> red_eye_options{&o::red_eye_size};
constexpr std::array<Opt, 7> clone_options{&o::brush_size, &o::hardness,    &o::opacity,   &o::flow,
                                           &o::smoothing,  &o::keep_offset, &o::all_layers};
// The mix mode follows the opacity and the flow.
constexpr std::array<Opt, 6> mixing_brush_options{&o::brush_size, &o::hardness, &o::opacity,
                                                  &o::flow,       &o::mix_mode, &o::smoothing};
constexpr std::array<Opt, 5> pencil_options{&o::brush_size, &o::opacity, &o::flow, &o::mix_mode,
                                            &o::smoothing};
// Used by the colour replacing, paint back and eraser tools. The brush itself takes
// mixing_brush_options, so a change here does not reach it.
constexpr std::array<Opt, 5> brush_options{&o::brush_size, &o::hardness, &o::opacity, &o::flow,
                                           &o::smoothing};
constexpr std::array<Opt, 6> erase_background_options{&o::brush_size, &o::hardness,  &o::opacity,
                                                      &o::flow,       &o::smoothing, &o::tolerance};
// Serves the erase_similar tool; similar_select has a list of its own, with combine and
// smooth_edges added.
constexpr std::array<Opt, 3> wand_options{&o::tolerance, &o::touching_only, &o::all_layers};
constexpr std::array<Opt, 3> gradient_options{&o::gradient_shape, &o::fade_out, &o::opacity};
constexpr std::array<Opt, 4> fill_options{&o::tolerance, &o::touching_only, &o::all_layers,
                                          &o::opacity};
// Shared by soften, sharpen_brush and smudge. The tone and sponge lists repeat these four options
// and add one, so a change to the common part has to be made in all three.
constexpr std::array<Opt, 4> strength_options{&o::brush_size, &o::hardness, &o::strength,
                                              &o::smoothing};
constexpr std::array<Opt, 5> tone_options{&o::brush_size, &o::hardness, &o::strength, &o::smoothing,
                                          &o::tone};
constexpr std::array<Opt, 5> sponge_options{&o::brush_size, &o::hardness, &o::strength,
                                            &o::smoothing, &o::sponge};
constexpr std::array<Opt, 5> text_options{&o::font, &o::font_size, &o::bold, &o::italic,
                                          &o::text_align};
// The corner radius and the sides show while their shape kind is chosen.
constexpr std::array<Opt, 7> shape_options{&o::shape_kind,    &o::shape_fill, &o::shape_outline,
                                           &o::outline_width, &o::dashed,     &o::corner_radius,
                                           &o::sides};

// A tool's options in bar order.
struct ToolOptions {
    // Repeats the row's position in the table, which lets the order be checked at compile time.
    Tool tool;
    // A view that owns nothing, so it must point at arrays that live as long as the program, such
    // as those above.
    std::span<const ToolOption> options;
};

// Rows are found by the number of the tool, so a tool without options still needs its empty row to
// keep the later ones in place.
constexpr std::array<ToolOptions, tool_count> per_tool{{
    {Tool::move, {}},
    {Tool::box_select, marquee_options},
    {Tool::oval_select, marquee_options},
    {Tool::freehand_select, marquee_options},
    {Tool::point_select, marquee_options},
    {Tool::paint_select, paint_select_options},
    {Tool::similar_select, similar_select_options},
    {Tool::crop, crop_options},
    {Tool::colour_picker, {}},
    {Tool::remove_spots, spots_options},
    {Tool::patch, {}},
    {Tool::red_eye, red_eye_options},
    {Tool::clone, clone_options},
    {Tool::brush, mixing_brush_options},
    {Tool::pencil, pencil_options},
    {Tool::replace_colour, brush_options},
    {Tool::paint_back, brush_options},
    {Tool::eraser, brush_options},
    {Tool::erase_background, erase_background_options},
    {Tool::erase_similar, wand_options},
    {Tool::gradient, gradient_options},
    {Tool::fill, fill_options},
    {Tool::soften, strength_options},
    {Tool::sharpen_brush, strength_options},
    {Tool::smudge, strength_options},
    {Tool::lighten, tone_options},
    {Tool::darken, tone_options},
    {Tool::colour_strength, sponge_options},
    {Tool::pen, {}},
    {Tool::edit_path_points, {}},
    {Tool::add_path_point, {}},
    {Tool::delete_path_point, {}},
    {Tool::text, text_options},
    {Tool::shapes, shape_options},
    {Tool::hand, {}},
    {Tool::zoom, {}},
}};

// options_of does not compare the tool in the row it picks, so a misplaced row would silently give
// a tool the options of another.
static_assert(rows_in_tool_order(per_tool));

// The index is taken from the traits entry, as in of_kind, so both pick the same row for a tool.
const ToolOptions& options_of(Tool tool) {
    return per_tool[std::uint8_t(traits(tool).tool)];
}

// The options of one kind among a tool's, kept from the first request on.
template <class T>
std::span<const T* const> of_kind(Tool tool) {
    // Built once for each option type on first use, which C++ makes safe across threads, and only
    // read afterwards, so returned spans stay valid. Each list keeps the bar order; for the tone
    // tools the number list is brush_size, hardness, strength, smoothing.
    static const std::array<std::vector<const T*>, tool_count> each = [] {
        std::array<std::vector<const T*>, tool_count> lists;
        for (std::uint8_t i = 0; i < tool_count; ++i)
            for (const ToolOption& option : per_tool[i].options)
                if (const auto* p = std::get_if<const T*>(&option)) lists[i].push_back(*p);
        return lists;
    }();
    return each[std::uint8_t(traits(tool).tool)];
}

// The span refers to the array passed in, which must therefore outlive it; the callers pass only
// the constant tables.
template <class T, std::size_t N>
std::span<const T* const> all(const std::array<const T*, N>& a) {
    return {a.data(), a.size()};
}

}  // namespace

ToolSettings::ToolSettings() {
    // Goes through write_number because initial values are in shown units and have to be divided
    // by the scale before they are stored. Toggles and choices are stored as they are.
    for (const NumberOption* n : numbers) write_number(*this, *n, n->initial);
    for (const ToggleOption* t : toggles) this->*t->field = t->initial;
    // A choice without a field is worked out from other settings, so there is nothing of its own
    // to initialise.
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

std::span<const ToolOption> tool_options(Tool tool) {
    return options_of(tool).options;
}
std::span<const NumberOption* const> tool_numbers(Tool tool) {
    return of_kind<NumberOption>(tool);
}
std::span<const ToggleOption* const> tool_toggles(Tool tool) {
    return of_kind<ToggleOption>(tool);
}
std::span<const ChoiceOption* const> tool_choices(Tool tool) {
    return of_kind<ChoiceOption>(tool);
}

// Compares the ids one by one and returns null for an unknown id, so callers must check the
// result. The toggle and choice lookups work alike.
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

// Looks for the number that controls the same member as brush_size, comparing the field rather
// than the id, so a size option under another id is found too if it shares the member. Tools
// without one fall back to brush_size, so the reference is always valid.
const NumberOption& size_option(Tool tool) {
    for (const NumberOption* n : tool_numbers(tool))
        if (n->field == o::brush_size.field) return *n;
    return o::brush_size;
}

double shown_value(const ToolSettings& settings, const NumberOption& option) {
    // The field is a variant because members differ in type. Shown is stored times scale: with a
    // scale of 100, a stored 0.25 shows as 25.
    return std::visit([&](auto field) { return double(settings.*field) * option.scale; },
                      option.field);
}

// Here lo, hi and value are in shown units, the reverse of shown_value. The order matters: limit,
// round to the step, then divide by the scale, so the steps are whole in what the user sees.
bool write_number(ToolSettings& settings, const NumberOption& option, double lo, double hi,
                  double value) {
    // NaN becomes the lower limit; left alone, it would pass through the rounding into the
    // setting.
    double v = std::isnan(value) ? lo : std::min(std::max(value, lo), hi);
    // With a step of 5, 12.4 becomes round(2.48) * 5 = 10. A step of zero or less leaves the value
    // unrounded.
    if (option.step > 0) v = std::round(v / option.step) * option.step;
    v /= option.scale;
    return std::visit(
        [&](auto field) {
            auto& stored = settings.*field;
            using V = std::remove_reference_t<decltype(stored)>;
            // Converting a negative or too large double to an unsigned integer is undefined, so
            // the value is clamped first. A remaining fraction is cut off, 7.6 giving 7.
            V next;
            if constexpr (std::is_same_v<V, std::uint32_t>)
                next = V(std::clamp(v, 0.0, double(std::numeric_limits<V>::max())));
            else
                next = V(v);
            // Compared in the stored type, so two inputs that end up as the same stored value
            // count as no change.
            if (stored == next) return false;
            stored = next;
            return true;
        },
        option.field);
}

// Turns the stored value into a position in the list. The result is 0 for an empty list too, so
// check for that before indexing with it.
std::size_t chosen_index(const ToolSettings& settings, const ChoiceOption& option) {
    if (option.choices.empty()) return 0;
    // Without a field the option's own read function decides; if it has none, the first choice is
    // taken.
    if (!option.field) return option.read ? option.read(settings) : 0;
    const std::uint8_t stored = settings.*option.field;
    for (std::size_t i = 0; i < option.choices.size(); ++i)
        if (option.choices[i].value == stored) return i;
    // A stored value that is not listed maps to the last choice if the option asks for it,
    // otherwise to the first: of five choices, index 4 or 0.
    return option.past_last ? option.choices.size() - 1 : 0;
}

bool write_choice(ToolSettings& settings, const ChoiceOption& option, std::size_t index) {
    // False stands for a refused index as well as for an unchanged value, so callers cannot tell
    // the two apart.
    if (index >= option.choices.size()) return false;
    if (!option.field) return option.write && option.write(settings, index);
    std::uint8_t& stored = settings.*option.field;
    if (stored == option.choices[index].value) return false;
    // The value of the choice is stored, not its index, so reordering the choices leaves existing
    // settings valid.
    stored = option.choices[index].value;
    return true;
}

namespace option {

// Index 0 means no preset, so preset i is reported as i + 1. A fixed ratio that matches no preset
// also reads as 0. Exact comparison of the doubles works for ratios written below, as these are
// copied from the same table.
std::size_t read_crop_ratio(const ToolSettings& s) {
    if (!s.crop_ratio_fixed) return 0;
    for (std::size_t i = 0; i < crop_ratio_presets.size(); ++i)
        if (crop_ratio_presets[i].first == s.crop_ratio_width &&
            crop_ratio_presets[i].second == s.crop_ratio_height)
            return i + 1;
    return 0;
}

bool write_crop_ratio(ToolSettings& s, std::size_t index) {
    // Index 2 stores the preset at position 1. Index 0, or one past the presets, turns the fixed
    // ratio off and sets both sides to 0.
    const bool fixed = index > 0 && index <= crop_ratio_presets.size();
    const auto [w, h] = fixed ? crop_ratio_presets[index - 1] : std::pair<double, double>{0, 0};
    // All three fields are compared, so choosing index 0 while an old width or height remains
    // still counts as a change and clears it.
    if (s.crop_ratio_fixed == fixed && s.crop_ratio_width == w && s.crop_ratio_height == h)
        return false;
    s.crop_ratio_fixed = fixed;
    s.crop_ratio_width = w;
    s.crop_ratio_height = h;
    return true;
}

}  // namespace option

}  // namespace tools
