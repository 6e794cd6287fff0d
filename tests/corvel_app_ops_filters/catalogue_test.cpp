/*
 * Holds the filter catalogue to tables of literals: lookup by id, menu groups, translated names,
 * setting specs, preview traits and the repair of setting values. Filters are addressed throughout
 * by a small number from 0 up to filter_count, and 255 is the answer for an id that matches none.
 * The expected tables are indexed by that number, so inserting or reordering a filter shifts rows
 * in several tests at once. The interface language is shared state: one test switches it, and the
 * tests that compare texts rely on it being 0.
 */
#include "corvel_app/ops/filters/catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "l10n/filter_texts.h"

namespace catalogue_test {

namespace cf = corvel_app::ops::filters;

TEST(FilterTexts, EveryLanguageHasEverySlot) {
    EXPECT_TRUE(l10n::empty_slots(l10n::filter_name_table).empty());
    EXPECT_TRUE(l10n::empty_slots(l10n::filter_group_table).empty());
    EXPECT_TRUE(l10n::empty_slots(l10n::filter_label_table).empty());
}

// The match is exact: a capital letter, a trailing space, a menu name such as "Blur" or an empty
// string all give 255 and not a near hit.
TEST(FilterCatalogue, IdsLookUpByteForByte) {
    struct Case {
        const char* id;
        cf::FilterKind kind;
    } cases[] = {
        {"gaussian_blur", 0},   {"lens_flare", 29}, {"radial_blur", 3}, {"offset", 23},
        {"Gaussian_blur", 255}, {"Blur", 255},      {"", 255},          {"gaussian_blur ", 255},
        {"unsharp", 255}};
    for (const Case& c : cases) EXPECT_EQ(cf::filter_index_from_id(c.id), c.kind) << c.id;
    // The round trip also proves the ids distinct: if two kinds shared one, the lookup could
    // return only one of them and the other would fail here.
    for (cf::FilterKind k = 0; k < cf::filter_count; ++k)
        EXPECT_EQ(cf::filter_index_from_id(cf::filter_id(k)), k);
    // A recorded name may differ from the id. Kind 6 records "unsharp", which the lookup above
    // rejects as an id, while kind 0 uses "gaussian_blur" for both.
    EXPECT_EQ(cf::filter_recorded_name(6), "unsharp");
    EXPECT_EQ(cf::filter_recorded_name(27), "halftone");
    EXPECT_EQ(cf::filter_recorded_name(0), "gaussian_blur");
}

TEST(FilterCatalogue, MenuGroupsInOrderWithTheirNames) {
    l10n::set_ui_language(0);
    // The groups split 0 to 29 into consecutive runs, each kind appearing once. The loop below
    // indexes this table and the names by group, so a new group needs a row in both.
    const std::vector<std::vector<cf::FilterKind>> expected = {
        {0, 1, 2, 3, 4, 5},   {6, 7, 8},        {9, 10, 11}, {12, 13, 14, 15, 16, 17, 18},
        {19, 20, 21, 22, 23}, {24, 25, 26, 27}, {28, 29}};
    const char* names[] = {"Blur",    "Sharpen",         "Grain", "Stylise",
                           "Distort", "Pixels and dots", "Draw"};
    for (std::uint8_t g = 0; g < cf::filter_group_count; ++g) {
        EXPECT_EQ(cf::filters_in_group(cf::FilterGroup(g)), expected[g]);
        EXPECT_EQ(cf::filter_group_name(cf::FilterGroup(g)), names[g]);
    }
    EXPECT_EQ(cf::filter_display_name(5), "Miniature (tilt-shift)");
    EXPECT_EQ(cf::filter_display_name(27), "Colour dots");
    l10n::set_ui_language(1);
    EXPECT_EQ(cf::filter_display_name(0), "Weichzeichnen");
    EXPECT_EQ(cf::filter_setting_specs(0)[0].label_text(), "Radius");
    EXPECT_EQ(cf::filter_setting_specs(5)[0].label_text(), "Unschärfe");
    // One German word for a distance, in the filters and the layer style alike.
    EXPECT_EQ(cf::filter_setting_specs(2)[0].label_text(), "Distanz");
    EXPECT_EQ(cf::filter_setting_specs(2)[1].label_text(), "Winkel");
    // Later tests compare English labels without setting a language themselves, so it has to be
    // put back here.
    l10n::set_ui_language(0);
}

// Spot checks of the table against the catalogue as the sheet shows it.
TEST(FilterCatalogue, SettingsMatchTheCatalogue) {
    struct Case {
        cf::FilterKind kind;
        std::size_t index;
        const char* label;
        const char* unit;
        int decimals;
        float lo, hi, def;
        bool toggle;
    } cases[] = {
        {0, 0, "Radius", "px", 1, 0, 100, 4, false},
        {2, 1, "Angle", "°", 0, -180, 180, 0, false},
        {4, 0, "Radius", "px", 1, 0.1f, 100, 6, false},
        {5, 2, "Sharp band width", "%", 0, 2, 80, 20, false},
        {6, 2, "Leave alone below", "", 0, 0, 255, 0, false},
        {7, 1, "Radius", "px", 1, 0.1f, 64, 1.5f, false},
        {9, 1, "One colour only", "", 0, 0, 1, 0, true},
        {10, 1, "Keep detail", "", 1, 0, 2, 1, false},
        {13, 0, "Angle", "°", 0, -180, 180, 135, false},
        {18, 1, "Radius", "%", 0, 10, 150, 80, false},
        {19, 0, "Angle", "°", 0, -720, 720, 90, false},
        {20, 0, "Strength", "", 1, -1, 1, 0.5f, false},
        {23, 2, "Wrap around", "", 0, 0, 1, 1, true},
        {25, 0, "Cell size", "px", 0, 10, 400, 30, false},
        {28, 0, "Scale", "%", 0, 10, 400, 100, false},
        {29, 2, "Centre down", "%", 0, 0, 100, 30, false},
    };
    // Kinds 12 and 17 have no settings at all. A filter added without a number here would be
    // expected to have none, because missing initialisers become 0.
    const std::size_t counts[cf::filter_count] = {1, 1, 2, 3, 1, 3, 3, 2, 1, 2, 2, 1, 0, 3, 2,
                                                  2, 2, 0, 2, 2, 2, 2, 1, 3, 1, 1, 1, 2, 1, 3};
    for (cf::FilterKind k = 0; k < cf::filter_count; ++k) {
        EXPECT_EQ(cf::filter_setting_specs(k).size(), counts[k]) << int(k);
        for (const auto& s : cf::filter_setting_specs(k)) {
            // A default inside its own range is what lets the default values pass through clamping
            // unchanged, as the last test expects.
            EXPECT_LE(s.minimum, s.default_value);
            EXPECT_LE(s.default_value, s.maximum);
        }
    }
    // Each index must be below the kind's count above, since the spec list is indexed directly.
    for (const Case& c : cases) {
        const cf::FilterSetting& s = cf::filter_setting_specs(c.kind)[c.index];
        EXPECT_EQ(s.label_text(), c.label) << int(c.kind);
        EXPECT_EQ(s.unit, c.unit) << int(c.kind);
        EXPECT_EQ(s.decimals, c.decimals) << int(c.kind);
        EXPECT_EQ(s.minimum, c.lo) << int(c.kind);
        EXPECT_EQ(s.maximum, c.hi) << int(c.kind);
        EXPECT_EQ(s.default_value, c.def) << int(c.kind);
        EXPECT_EQ(s.toggle, c.toggle) << int(c.kind);
    }
    EXPECT_TRUE(cf::filter_setting_specs(255).empty());
}

// A reduced preview shrinks the settings that are lengths in the picture and no others; a kind
// that cannot be shown reduced has none to shrink.
TEST(FilterCatalogue, LevelTraitsFollowTheSettingsScale) {
    using F = cf::Filter;
    const struct {
        F filter;
        bool works;
        // Positions in the kind's setting list, with -1 for an unused slot. Offset gives {0, 1}:
        // both shifts shrink, but its wrap toggle at position 2 does not. Vignette gives {-1, -1}
        // because its radius is a percentage, which needs no scaling.
        std::array<std::int8_t, 2> distances;
    } cases[] = {
        {F::gaussian_blur, true, {0, -1}}, {F::motion_blur, true, {0, -1}},
        {F::radial_blur, true, {-1, -1}},  {F::tilt_shift, true, {0, -1}},
        {F::unsharp_mask, true, {1, -1}},  {F::smart_sharpen, true, {1, -1}},
        {F::glow, true, {0, -1}},          {F::vignette, true, {-1, -1}},
        {F::twirl, true, {-1, -1}},        {F::wave, true, {0, 1}},
        {F::offset, true, {0, 1}},         {F::mosaic, true, {0, -1}},
        {F::lens_flare, true, {-1, -1}},   {F::emboss, false, {-1, -1}},
        {F::crystallize, false, {-1, -1}}, {F::add_noise, false, {-1, -1}},
        {F::solarize, false, {-1, -1}},
    };
    for (const auto& c : cases) {
        const cf::LevelTraits t = cf::filter_level_traits(cf::kind_of(c.filter));
        EXPECT_EQ(t.works, c.works) << cf::filter_id(cf::kind_of(c.filter));
        EXPECT_EQ(t.distances, c.distances) << cf::filter_id(cf::kind_of(c.filter));
    }
    EXPECT_FALSE(cf::filter_level_traits(cf::unknown_filter).works);
}

// The result has exactly one value per setting of the kind. For kind 19, {1000, nan} becomes {720,
// 60}: 1000 is cut to the maximum and NaN takes the second default. Infinities must be caught
// before clamping, or they would end at a limit; for kind 23, -inf gives the default 50.
TEST(FilterCatalogue, ClampRepairsMissingNonFiniteAndOutOfRangeValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        cf::FilterKind kind;
        std::vector<float> in, out;
    } cases[] = {
        {19, {}, {90, 60}},                // missing: defaults
        {19, {1000, nan}, {720, 60}},      // clamped, NaN to default
        {19, {10, 20, 30, 40}, {10, 20}},  // extra values cut
        {23, {-inf, inf, 7}, {50, 0, 1}},  // infinities are defaults; toggle clamped
        {0, {-3}, {0}},
        {4, {0}, {0.1f}},     // the float nearest 0.1
        {12, {1, 2, 3}, {}},  // Find edges ignores values
        {17, {nan}, {}},
    };
    for (const Case& c : cases) {
        const cf::AnyFilter r = cf::clamp_filter_values({c.kind, c.in});
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.values, c.out) << int(c.kind);
    }
    for (cf::FilterKind k = 0; k < cf::filter_count; ++k) {
        const cf::AnyFilter d = cf::filter_default_values(k);
        // Exact float equality is intended: clamping must not disturb values that are already
        // valid.
        EXPECT_EQ(cf::clamp_filter_values(d).values, d.values);
    }
}

}  // namespace catalogue_test
