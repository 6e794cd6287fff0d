/*
 * Answers questions about a filter from its kind number, which is used directly as the index into
 * one constexpr table. Each row ties a kind to its menu group, its settings, its run function and
 * its traits, while the stable ids come from the records list, held in step by a compile-time
 * check. The accessors test the kind against filter_count before indexing and give a neutral
 * answer beyond it, such as an empty view or a null run. In the engine, run_filter first passes
 * the values through clamp_filter_values, then asks filter_needs_rgb, and run_plain fetches the
 * function with filter_run. The tables are fixed at compile time, so nothing has to be set up
 * first.
 */
#include "corvel_app/ops/filters/catalogue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvel_app/ops/filters/runs.h"
#include "l10n/filter_texts.h"

namespace corvel_app::ops::filters {
namespace {

using L = SettingId;
// The smallest step above 0 that a setting with one decimal can show. It is the minimum of the
// radii that must stay above 0 after clamping, whereas the Gaussian radius may be 0.
constexpr float nearest_tenth = 0.1f;

// A setting in pixels is a length in the picture; the other units keep their meaning at any size.
constexpr FilterSetting num(L id, std::string_view unit, std::uint8_t dec, float lo, float hi,
                            float def) {
    // The unit text alone decides the scale, so it must be exactly "px" for a length to shrink
    // with a reduced picture. The same id can go either way: radius is a picture length for
    // gaussian_blur but a fixed percentage for vignette.
    const SettingScale scale = unit == "px" ? SettingScale::picture : SettingScale::fixed;
    return {id, unit, dec, lo, hi, def, false, scale};
}
// A check box travels as a float like the other settings, so it gets the range 0 to 1 and passes
// through the same clamping. Clamping does not round: 0.7 stays 0.7 and counts as on.
constexpr FilterSetting toggle(L id, bool on) {
    return {id, {}, 0, 0.0f, 1.0f, on ? 1.0f : 0.0f, true, SettingScale::fixed};
}

// The order inside each of these arrays is the order of AnyFilter::values, and filter_level_traits
// reports places in it. Moving a setting therefore changes the meaning of values already stored by
// place.
constexpr FilterSetting s_gaussian[] = {num(L::radius, "px", 1, 0, 100, 4)};
constexpr FilterSetting s_box[] = {num(L::radius, "px", 0, 1, 100, 4)};
constexpr FilterSetting s_motion[] = {num(L::distance, "px", 0, 0, 300, 20),
                                      num(L::angle, "°", 0, -180, 180, 0)};
constexpr FilterSetting s_radial[] = {num(L::strength, "%", 0, 0, 100, 20),
                                      num(L::centre_across, "%", 0, 0, 100, 50),
                                      num(L::centre_down, "%", 0, 0, 100, 50)};
constexpr FilterSetting s_lens_blur[] = {num(L::radius, "px", 1, nearest_tenth, 100, 6)};
constexpr FilterSetting s_tilt[] = {num(L::blur_amount, "px", 0, 0, 60, 12),
                                    num(L::band_position, "%", 0, 0, 100, 50),
                                    num(L::band_width, "%", 0, 2, 80, 20)};
// Only the radius is in pixels here, so the level traits of this row are places {1, -1}.
constexpr FilterSetting s_unsharp[] = {num(L::amount, "%", 0, 0, 500, 100),
                                       num(L::radius, "px", 1, nearest_tenth, 250, 2),
                                       num(L::threshold, {}, 0, 0, 255, 0)};
constexpr FilterSetting s_smart[] = {num(L::strength, "%", 0, 0, 500, 120),
                                     num(L::radius, "px", 1, nearest_tenth, 64, 1.5f)};
constexpr FilterSetting s_high_pass[] = {num(L::radius, "px", 1, nearest_tenth, 250, 10)};
constexpr FilterSetting s_noise[] = {num(L::amount, "%", 0, 0, 400, 15),
                                     toggle(L::monochrome, false)};
constexpr FilterSetting s_reduce[] = {num(L::strength, {}, 0, 0, 10, 5),
                                      num(L::keep_detail, {}, 1, 0, 2, 1)};
constexpr FilterSetting s_median[] = {num(L::radius, "px", 0, 1, 20, 2)};
constexpr FilterSetting s_emboss[] = {num(L::angle, "°", 0, -180, 180, 135),
                                      num(L::height, "px", 0, 1, 10, 3),
                                      num(L::amount, "%", 0, 0, 500, 100)};
// Shared by the glow and soft_darken rows, so a new range or default here changes both filters.
constexpr FilterSetting s_glow[] = {num(L::radius, "px", 0, 0, 100, 12),
                                    num(L::strength, "%", 0, 0, 100, 50)};
constexpr FilterSetting s_comic[] = {num(L::steps, {}, 0, 2, 10, 5),
                                     num(L::outlines, "%", 0, 0, 100, 60)};
constexpr FilterSetting s_vignette[] = {num(L::strength, "%", 0, 0, 100, 50),
                                        num(L::radius, "%", 0, 10, 150, 80)};
// The angle runs to two full turns either way, unlike the half turn either way of motion blur and
// emboss.
constexpr FilterSetting s_twirl[] = {num(L::angle, "°", 0, -720, 720, 90),
                                     num(L::radius, "%", 0, 1, 100, 60)};
constexpr FilterSetting s_pinch[] = {num(L::strength, {}, 1, -1, 1, 0.5f),
                                     num(L::radius, "%", 0, 1, 100, 60)};
constexpr FilterSetting s_wave[] = {num(L::wave_height, "px", 0, 1, 100, 10),
                                    num(L::wave_length, "px", 0, 4, 400, 60)};
constexpr FilterSetting s_glass[] = {num(L::distortion, {}, 0, 1, 100, 10)};
// Both shifts are in pixels and fill the two distance places as {0, 1}; the check box after them
// is fixed.
constexpr FilterSetting s_offset[] = {num(L::across, "px", 0, -2000, 2000, 50),
                                      num(L::down, "px", 0, -2000, 2000, 0),
                                      toggle(L::wrap_around, true)};
// The next three arrays use the same cell_size id with different ranges. Limits belong to the
// filter's own array, and the id only picks the label and the value to read.
constexpr FilterSetting s_mosaic[] = {num(L::cell_size, "px", 0, 3, 200, 12)};
constexpr FilterSetting s_crystal[] = {num(L::cell_size, "px", 0, 10, 400, 30)};
constexpr FilterSetting s_dots[] = {num(L::cell_size, "px", 0, 2, 200, 10)};
constexpr FilterSetting s_halftone[] = {num(L::dot_size, "px", 0, 2, 60, 8),
                                        num(L::angle, "°", 0, -90, 90, 45)};
constexpr FilterSetting s_clouds[] = {num(L::scale, "%", 0, 10, 400, 100)};
constexpr FilterSetting s_flare[] = {num(L::strength, "%", 0, 0, 200, 100),
                                     num(L::centre_across, "%", 0, 0, 100, 30),
                                     num(L::centre_down, "%", 0, 0, 100, 30)};

// One row of the catalogue. It only refers to its settings, which live in the constexpr arrays
// above, so spans handed out from it stay valid for the whole run of the program.
struct Entry {
    Filter filter;  // the row's kind, held to its place below
    FilterGroup group;
    l10n::Text l10n::FilterNameTexts::*name;
    std::span<const FilterSetting> settings;
    FilterRunFn run;
    // Set by hand for each row and not derived from the units: add_noise has no pixel setting and
    // is still false, while wave has two and is true.
    bool at_level;  // shown on a reduced picture (its lengths scaled, see filter_level_traits)
    // Rows are filled by position, so a row that gives a recorded name must spell this out first,
    // as unsharp_mask does with false.
    bool needs_rgb = false;
    std::string_view recorded_name = {};  // empty: the id
};

using N = l10n::FilterNameTexts;
using G = FilterGroup;
// The place of a row is its kind number, so a new filter goes where the kind order of the records
// list puts it, not at the end of its menu group. More rows than filter_count do not compile.
constexpr Entry catalogue[filter_count] = {
    {Filter::gaussian_blur, G::blur, &N::gaussian_blur, s_gaussian, run::gaussian_blur, true},
    {Filter::box_blur, G::blur, &N::box_blur, s_box, run::box_blur, true},
    {Filter::motion_blur, G::blur, &N::motion_blur, s_motion, run::motion_blur, true},
    {Filter::radial_blur, G::blur, &N::radial_blur, s_radial, run::radial_blur, true},
    {Filter::lens_blur, G::blur, &N::lens_blur, s_lens_blur, run::lens_blur, true},
    {Filter::tilt_shift, G::blur, &N::tilt_shift, s_tilt, run::tilt_shift, true},
    {Filter::unsharp_mask, G::sharpen, &N::unsharp_mask, s_unsharp, run::unsharp_mask, true, false,
     "unsharp"},
    {Filter::smart_sharpen, G::sharpen, &N::smart_sharpen, s_smart, run::smart_sharpen, true},
    {Filter::high_pass, G::sharpen, &N::high_pass, s_high_pass, run::high_pass, true},
    {Filter::add_noise, G::grain, &N::add_noise, s_noise, run::add_noise, false},
    {Filter::reduce_noise, G::grain, &N::reduce_noise, s_reduce, run::reduce_noise, false},
    {Filter::median, G::grain, &N::median, s_median, run::median, true},
    {Filter::find_edges, G::stylise, &N::find_edges, {}, run::find_edges, false, true},
    {Filter::emboss, G::stylise, &N::emboss, s_emboss, run::emboss, false, true},
    {Filter::glow, G::stylise, &N::glow, s_glow, run::glow, true, true},
    {Filter::soft_darken, G::stylise, &N::soft_darken, s_glow, run::soft_darken, true},
    {Filter::comic, G::stylise, &N::comic, s_comic, run::comic, false},
    {Filter::solarize, G::stylise, &N::solarize, {}, run::solarize, false, true},
    {Filter::vignette, G::stylise, &N::vignette, s_vignette, run::vignette, true, true},
    {Filter::twirl, G::distort, &N::twirl, s_twirl, run::twirl, true},
    {Filter::pinch, G::distort, &N::pinch, s_pinch, run::pinch, true},
    {Filter::wave, G::distort, &N::wave, s_wave, run::wave, true},
    {Filter::glass, G::distort, &N::glass, s_glass, run::glass, false},
    {Filter::offset, G::distort, &N::offset, s_offset, run::offset, true},
    {Filter::mosaic, G::pixels_and_dots, &N::mosaic, s_mosaic, run::mosaic, true},
    {Filter::crystallize, G::pixels_and_dots, &N::crystallize, s_crystal, run::crystallize, false},
    {Filter::pointillize, G::pixels_and_dots, &N::pointillize, s_dots, run::pointillize, false},
    {Filter::color_halftone, G::pixels_and_dots, &N::color_halftone, s_halftone,
     run::color_halftone, false, true, "halftone"},
    {Filter::clouds, G::draw, &N::clouds, s_clouds, run::clouds, false},
    {Filter::lens_flare, G::draw, &N::lens_flare, s_flare, run::lens_flare, true, true},
};

// Compares each row's own kind with its index, so two swapped rows are found although the array
// has the right length.
constexpr bool rows_in_kind_order() {
    for (FilterKind k = 0; k < filter_count; ++k)
        if (kind_of(catalogue[k].filter) != k) return false;
    return true;
}

using LT = l10n::FilterLabelTexts;
// Indexed by the number of a SettingId, so the order must follow that enum exactly. Member names
// may differ: threshold is 10, and slot 10 is leave_alone_below. An id inserted in the enum needs
// its slot at the same place, or later settings show the wrong label.
constexpr l10n::Text LT::*label_slots[] = {&LT::radius,
                                           &LT::distance,
                                           &LT::angle,
                                           &LT::strength,
                                           &LT::centre_across,
                                           &LT::centre_down,
                                           &LT::blur_amount,
                                           &LT::band_position,
                                           &LT::band_width,
                                           &LT::amount,
                                           &LT::leave_alone_below,
                                           &LT::one_colour_only,
                                           &LT::keep_detail,
                                           &LT::height,
                                           &LT::steps,
                                           &LT::outlines,
                                           &LT::wave_height,
                                           &LT::wave_length,
                                           &LT::distortion,
                                           &LT::across,
                                           &LT::down,
                                           &LT::wrap_around,
                                           &LT::cell_size,
                                           &LT::dot_size,
                                           &LT::scale};

using GT = l10n::FilterGroupTexts;
// Indexed by the FilterGroup value, so pixels_and_dots, which is 5, finds group_pixels.
constexpr l10n::Text GT::*group_slots[] = {
    &GT::group_blur,    &GT::group_sharpen, &GT::group_grain, &GT::group_stylise,
    &GT::group_distort, &GT::group_pixels,  &GT::group_draw};

// Stops the build when a row is out of place. Without it a kind would quietly get another filter's
// settings and run function.
static_assert(rows_in_kind_order());

}  // namespace

// The id is used as an index without a range check, so it must be one of the SettingId names. The
// text is looked up on each call and so follows the current language.
std::string_view FilterSetting::label_text() const {
    return l10n::filter_labels().*label_slots[std::size_t(id)];
}

// An unknown id gives 255, which is beyond the thirty rows, so the result can go straight into the
// other lookups and gets their neutral answers.
FilterKind filter_index_from_id(std::string_view id) {
    return records::filters::filter_kind_from_id(id);
}

std::string_view filter_id(FilterKind kind) {
    return kind < filter_count ? records::filters::filter_ids[kind] : std::string_view{};
}

// Differs from the id only where the row has a name of its own: unsharp_mask is recorded as
// "unsharp", while box_blur falls through to its id. A kind out of range also falls through and
// comes back empty.
std::string_view filter_recorded_name(FilterKind kind) {
    if (kind < filter_count && !catalogue[kind].recorded_name.empty())
        return catalogue[kind].recorded_name;
    return filter_id(kind);
}

// A kind out of range gives blur, which looks the same as a real blur filter, so callers that care
// must check the kind first.
FilterGroup filter_group(FilterKind kind) {
    return kind < filter_count ? catalogue[kind].group : FilterGroup::blur;
}

// Derives the pixel distances from the scale of the settings, so a row does not list them itself.
// Vignette works at a level yet has no distances, since its radius is a percentage; wave gives {0,
// 1}.
LevelTraits filter_level_traits(FilterKind kind) {
    if (kind >= filter_count || !catalogue[kind].at_level) return {};
    LevelTraits t{true, {-1, -1}};
    std::size_t found = 0;
    const auto settings = catalogue[kind].settings;
    // Stops once both places are filled, so a third pixel setting in such a row would be left out
    // and not shrink. Unused places keep -1.
    for (std::size_t i = 0; i < settings.size() && found < t.distances.size(); ++i)
        if (settings[i].scale == SettingScale::picture) t.distances[found++] = std::int8_t(i);
    return t;
}

// Tells about the filter alone. The engine combines it with the picture's mode and converts only
// Lab and CMYK planes.
bool filter_needs_rgb(FilterKind kind) {
    return kind < filter_count && catalogue[kind].needs_rgb;
}

std::string_view filter_display_name(FilterKind kind) {
    return kind < filter_count ? l10n::filter_names().*catalogue[kind].name : std::string_view{};
}

// The group is checked as a number because an enum value may have been cast from outside the named
// ones.
std::string_view filter_group_name(FilterGroup group) {
    return std::uint8_t(group) < filter_group_count
               ? l10n::filter_groups().*group_slots[std::uint8_t(group)]
               : std::string_view{};
}

// An empty span has two meanings, a filter without settings or an unknown kind; filter_run tells
// them apart, as it is null only for the latter.
std::span<const FilterSetting> filter_setting_specs(FilterKind kind) {
    return kind < filter_count ? catalogue[kind].settings : std::span<const FilterSetting>{};
}

// Gives one value per setting in array order, so unsharp_mask yields 100, 2, 0. An unknown kind is
// kept in the result with no values.
AnyFilter filter_default_values(FilterKind kind) {
    AnyFilter f{kind, {}};
    for (const FilterSetting& s : filter_setting_specs(kind)) f.values.push_back(s.default_value);
    return f;
}

// The engine's run_plain tests for null and then leaves the image as it is.
FilterRunFn filter_run(FilterKind kind) {
    return kind < filter_count ? catalogue[kind].run : nullptr;
}

// The settings of the kind decide the length of the result: surplus values are dropped and missing
// ones filled in. For gaussian_blur, 250 becomes 100 and an empty list becomes 4. Values are not
// rounded to the setting's decimals.
AnyFilter clamp_filter_values(const AnyFilter& filter) {
    auto specs = filter_setting_specs(filter.kind);
    AnyFilter out{filter.kind, {}};
    out.values.reserve(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // A missing value is turned into NaN so that it takes the same path to the default as a
        // non-finite one.
        const float v =
            i < filter.values.size() ? filter.values[i] : std::numeric_limits<float>::quiet_NaN();
        // The finite test has to come before the clamp, because NaN compares false with both
        // limits and would pass through unchanged. Infinity also becomes the default, not the
        // maximum.
        out.values.push_back(std::isfinite(v) ? std::clamp(v, specs[i].minimum, specs[i].maximum)
                                              : specs[i].default_value);
    }
    return out;
}

// Scans the whole table, so the rows of a group need not be neighbours. A group value without rows
// gives an empty list.
std::vector<FilterKind> filters_in_group(FilterGroup group) {
    std::vector<FilterKind> out;
    for (FilterKind k = 0; k < filter_count; ++k)
        if (catalogue[k].group == group) out.push_back(k);
    return out;
}

}  // namespace corvel_app::ops::filters
