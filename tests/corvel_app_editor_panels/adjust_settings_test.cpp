// The adjustment rows: what each kind shows, what setting a row stores (clamps, rounding,
// wrapping, toggles, non-finite values), curve cleaning and the names adjustments go by.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/adjust_settings.h"

namespace corvel_app::editor::panels {
namespace {

namespace adj = records::adjust;
using records::Adjustment;
using records::CurvePoint;

// Only the positive infinity is named here; the read-back test negates it to cover the other sign.
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Unwraps two nested variants: first the Adjustment alternative of AnyAdjustment, then the kind K
// inside it. std::get throws if the value holds a Local or a different kind, so a wrong kind fails
// the test instead of reading a stray field. The result refers into the argument, so a caller that
// passes a temporary has to copy it within the same statement, as the gradient map test does with
// auto.
template <class K>
const K& as(const AnyAdjustment& a) {
    return std::get<K>(std::get<Adjustment>(a));
}

// Builds a record with a single channel whose gamma and output range are neutral, leaving only the
// two input ends to vary. The ends are fractions from 0 to 1, while the rows show them as 0 to
// 255, so a brightest input of 1 is shown as 255.
adj::Levels levels(float in_black, float in_white) {
    return adj::Levels{{records::LevelsChannel{in_black, in_white, 1, 0, 1}}};
}

TEST(AdjustmentSettings, RowCountsOfEveryKindAndTheirDirectForms) {
    // Indexed by AdjustmentChoice, so the order is that of the menu and a new kind needs its count
    // added here. The zeros at 2 and 10 are curves and invert, which have no rows.
    const std::size_t counts[18] = {2, 5, 0, 3, 2, 4, 10, 6, 3, 10, 0, 1, 1, 4, 5, 2, 5, 4};
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c)
        EXPECT_EQ(adjustment_settings(adjustment_default_for_kind(c)).size(), counts[c]) << int(c);
    // The direct forms sit in the Local alternative of AnyAdjustment and take a separate path
    // through adjustment_settings. Their counts must equal those of the same kinds above: 5, 2 and
    // 5.
    EXPECT_EQ(adjustment_settings(Local{actions::local::SelectiveColor{}}).size(), 5u);
    EXPECT_EQ(adjustment_settings(Local{actions::local::ShadowsHighlights{}}).size(), 2u);
    EXPECT_EQ(adjustment_settings(Local{actions::local::ReplaceColor{}}).size(), 5u);
}

// Every row the declared kinds show, as a table of what the user sees: the label, unit,
// decimals, range and neutral value of each setting, in row order.
TEST(AdjustmentSettings, EachDeclaredRowShowsItsLabelUnitRangeAndNeutralValue) {
    const std::string_view no = "", pc = "%", deg = "\u00b0";
    // The six values of a row are label, unit, decimals, minimum, maximum and neutral value. The
    // neutral value is a property of the row, not of the record: Threshold gives 128 here,
    // although the menu's starting record holds 0.5 and so shows 127.5.
    const struct {
        AnyAdjustment kind;
        std::vector<AdjustmentSetting> rows;  // value and toggle left out of the comparison
    } cases[] = {
        {Adjustment{adj::BrightnessContrast{}},
         {{"Brightness", no, 0, -150, 150, 0}, {"Contrast", no, 0, -50, 100, 0}}},
        {Adjustment{adj::Levels{}},
         {{"Darkest input", no, 0, 0, 253, 0},
          {"Midtones", no, 2, 0.1f, 9.99f, 1},
          {"Brightest input", no, 0, 2, 255, 255},
          {"Darkest output", no, 0, 0, 255, 0},
          {"Brightest output", no, 0, 0, 255, 255}}},
        {Adjustment{adj::HueSaturation{}},
         {{"Hue", deg, 0, -180, 180, 0},
          {"Saturation", no, 0, -100, 100, 0},
          {"Lightness", no, 0, -100, 100, 0},
          {"Tint in one colour", no, 0, 0, 1, 0}}},
        {Adjustment{adj::Vibrance{}},
         {{"Vibrance", no, 0, -100, 100, 0}, {"Saturation", no, 0, -100, 100, 0}}},
        {Adjustment{adj::Exposure{}},
         {{"Exposure", no, 2, -5, 5, 0},
          {"Offset", no, 3, -0.5f, 0.5f, 0},
          {"Gamma", no, 2, 0.1f, 3, 1}}},
        {Adjustment{adj::Threshold{}}, {{"Level", no, 0, 1, 255, 128}}},
        {Local{actions::local::ReplaceColor{}},
         {{"Colour to replace", deg, 0, 0, 360, 0},
          {"How close", deg, 0, 5, 180, 30},
          {"Shift the hue", deg, 0, -180, 180, 0},
          {"Saturation", no, 0, -100, 100, 0},
          {"Brightness", no, 0, -100, 100, 0}}},
        {Local{actions::local::ShadowsHighlights{}},
         {{"Shadows", pc, 0, 0, 100, 35}, {"Highlights", pc, 0, 0, 100, 0}}},
        {Adjustment{adj::ColorBalance{}},
         {{"Cyan to red", no, 0, -100, 100, 0},
          {"Magenta to green", no, 0, -100, 100, 0},
          {"Yellow to blue", no, 0, -100, 100, 0},
          {"Cyan to red", no, 0, -100, 100, 0},
          {"Magenta to green", no, 0, -100, 100, 0},
          {"Yellow to blue", no, 0, -100, 100, 0},
          {"Cyan to red", no, 0, -100, 100, 0},
          {"Magenta to green", no, 0, -100, 100, 0},
          {"Yellow to blue", no, 0, -100, 100, 0},
          {"Keep brightness", no, 0, 0, 1, 0}}},
        {Adjustment{adj::BlackWhite{}},
         {{"Reds", pc, 0, -200, 300, 40},
          {"Yellows", pc, 0, -200, 300, 60},
          {"Greens", pc, 0, -200, 300, 40},
          {"Cyans", pc, 0, -200, 300, 60},
          {"Blues", pc, 0, -200, 300, 20},
          {"Magentas", pc, 0, -200, 300, 80}}},
        {Adjustment{adj::ChannelMixer{}},
         {{"Red from red", pc, 0, -200, 200, 100},
          {"Red from green", pc, 0, -200, 200, 0},
          {"Red from blue", pc, 0, -200, 200, 0},
          {"Green from red", pc, 0, -200, 200, 0},
          {"Green from green", pc, 0, -200, 200, 100},
          {"Green from blue", pc, 0, -200, 200, 0},
          {"Blue from red", pc, 0, -200, 200, 0},
          {"Blue from green", pc, 0, -200, 200, 0},
          {"Blue from blue", pc, 0, -200, 200, 100},
          {"One colour only", no, 0, 0, 1, 0}}},
        {Adjustment{adj::PhotoFilter{}},
         {{"Hue", deg, 0, 0, 360, 30},
          {"Strength", pc, 0, 0, 100, 25},
          {"Keep brightness", no, 0, 0, 1, 0}}},
        {Adjustment{adj::Posterize{}}, {{"Steps", no, 0, 2, 255, 4}}},
        {Adjustment{adj::GradientMap{}},
         {{"Dark colour", deg, 0, 0, 360, 0},
          {"Dark colour strength", pc, 0, 0, 100, 0},
          {"Light colour", deg, 0, 0, 360, 0},
          {"Light colour strength", pc, 0, 0, 100, 0}}},
        {Local{actions::local::SelectiveColor{}},
         {{"Colour family", no, 0, 0, 8, 0},
          {"Cyan", pc, 0, -100, 100, 0},
          {"Magenta", pc, 0, -100, 100, 0},
          {"Yellow", pc, 0, -100, 100, 0},
          {"Black", pc, 0, -100, 100, 0}}},
    };
    for (const auto& c : cases) {
        const auto rows = adjustment_settings(c.kind);
        // Stops the test on a size mismatch, because the loop below indexes both lists by the same
        // i. The message reads the first expected row, so a case must have at least one row;
        // curves and invert therefore can't be added to this table.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.rows[0].label;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const AdjustmentSetting& want = c.rows[i];
            const AdjustmentSetting& got = rows[i];
            EXPECT_EQ(got.label, want.label) << i;
            EXPECT_EQ(got.unit, want.unit) << want.label;
            EXPECT_EQ(got.decimals, want.decimals) << want.label;
            EXPECT_EQ(got.minimum, want.minimum) << want.label;
            EXPECT_EQ(got.maximum, want.maximum) << want.label;
            EXPECT_EQ(got.default_value, want.default_value) << want.label;
        }
    }
}

// A Levels record may hold no channels, and the rows must then show the values of a neutral
// channel rather than read from an empty list. The first write has to create that channel with its
// other fields neutral.
TEST(AdjustmentSettings, LevelsWithoutChannelsShowNeutralValuesAndGainOneWhenSet) {
    std::vector<float> shown;
    for (const AdjustmentSetting& s : adjustment_settings(Adjustment(adj::Levels{})))
        shown.push_back(s.value);
    EXPECT_EQ(shown, (std::vector<float>{0, 1, 255, 0, 255}));

    // Row order differs from field order: row 1 is the midtones, but gamma is the third field of
    // the channel, after both inputs. The 2.5 is stored unscaled, unlike the inputs and outputs,
    // which are divided by 255.
    const AnyAdjustment set = set_adjustment_setting(Adjustment(adj::Levels{}), 1, 2.5f);
    ASSERT_EQ(as<adj::Levels>(set).channels.size(), 1u);
    EXPECT_EQ(as<adj::Levels>(set).channels[0], (records::LevelsChannel{0, 1, 2.5f, 0, 1}));
}

// Setting one row and reading back the field it stores.
TEST(AdjustmentSettings, SettingARowStoresTheClampedRoundedOrWrappedValue) {
    // One write and the single field it should reach. The field reader returns a float for integer
    // fields too, so the whole table can share one comparison.
    struct Case {
        const char* what;
        Adjustment start;
        unsigned index;
        float value;
        std::function<float(const AnyAdjustment&)> field;
        float expected;
    };
    // The two inputs must stay 2 steps of 255 apart. With the brightest at 255, asking for a
    // darkest of 255 stores 253/255. With the brightest at 1/255 that limit would be -1/255, so
    // the result is held at 0 instead of leaving the range.
    const auto in_black = [](const AnyAdjustment& a) {
        return as<adj::Levels>(a).channels[0].in_black;
    };
    // The mirror case: with the darkest at 0 the brightest can't go below 2/255. With the darkest
    // at 254/255 the limit would be 256/255, so the result is held at 1.
    const auto in_white = [](const AnyAdjustment& a) {
        return as<adj::Levels>(a).channels[0].in_white;
    };
    // The step count is stored as a whole number from 2 to 255. The limit has to be applied while
    // the value is still a float, since converting something like 3e38 to an integer is undefined.
    // NaN becomes 0 first and is then raised to 2.
    const auto steps = [](const AnyAdjustment& a) { return float(as<adj::Posterize>(a).levels); };
    // Hues wrap instead of clamping: -30 becomes 330, and 725 loses two turns to become 5.
    const auto replace_hue = [](const AnyAdjustment& a) { return as<adj::ReplaceColor>(a).hue; };
    // Infinity is treated as 0 before the range is applied, so it ends at the minimum of 1/255 and
    // not at the maximum.
    const auto level = [](const AnyAdjustment& a) { return as<adj::Threshold>(a).level; };
    // Several cases pin how a row index maps to a nested field. Mixer row 5 is 5 / 3 = 1 and 5 % 3
    // = 2, hence rows[1][2]. Colour balance rows go in threes as well, but the shadows are the
    // second group, so row 4 is shadows[1] and row 7 is highlights[1], even though the record
    // writes its shadows first. For selective colour an index past the last row, such as 9, still
    // lands on black, cmyk[3].
    const Case cases[] = {
        {"darkest input stops below the brightest", levels(0, 1), 0, 255, in_black,
         1.0f - 2.0f / 255},
        {"brightest input stops above the darkest", levels(0, 1), 2, 0, in_white, 2.0f / 255},
        {"no room for the darkest input stays in range", levels(0.5f, 1.0f / 255), 0, 100, in_black,
         0},
        {"no room for the brightest input stays in range", levels(254.0f / 255, 1), 2, 0, in_white,
         1},
        {"steps round halves up", adj::Posterize{4}, 0, 2.5f, steps, 3},
        {"steps at least 2", adj::Posterize{4}, 0, 1, steps, 2},
        {"steps at most 255", adj::Posterize{4}, 0, 1000, steps, 255},
        {"steps far out of range", adj::Posterize{4}, 0, 3e38f, steps, 255},
        {"not a number acts as 0", adj::Posterize{4}, 0, nan, steps, 2},
        {"infinity acts as 0", adj::Threshold{0.5f}, 0, inf, level, 1.0f / 255},
        {"negative hue wraps", adj::ReplaceColor{}, 0, -30, replace_hue, 330},
        {"hue past a turn wraps", adj::ReplaceColor{}, 0, 725, replace_hue, 5},
        {"colour balance row 4 is the shadows' second", adj::ColorBalance{}, 4, 250,
         [](const AnyAdjustment& a) { return as<adj::ColorBalance>(a).shadows[1]; }, 100},
        {"colour balance row 7 is the highlights' second", adj::ColorBalance{}, 7, -7,
         [](const AnyAdjustment& a) { return as<adj::ColorBalance>(a).highlights[1]; }, -7},
        {"selective colour family rounds and stops at 8", adj::SelectiveColor{}, 0, 11.4f,
         [](const AnyAdjustment& a) { return float(as<adj::SelectiveColor>(a).family); }, 8},
        {"selective colour rows past black change black", adj::SelectiveColor{}, 9, -40,
         [](const AnyAdjustment& a) { return as<adj::SelectiveColor>(a).cmyk[3]; }, -40},
        {"mixer row 5 is green from blue", adj::ChannelMixer{}, 5, 150,
         [](const AnyAdjustment& a) { return as<adj::ChannelMixer>(a).rows[1][2]; }, 150},
        {"photo filter strength is stored as a fraction", adj::PhotoFilter{}, 1, 40,
         [](const AnyAdjustment& a) { return as<adj::PhotoFilter>(a).density; }, 0.4f},
        {"exposure offset", adj::Exposure{}, 1, 0.9f,
         [](const AnyAdjustment& a) { return as<adj::Exposure>(a).offset; }, 0.5f},
    };
    for (const Case& c : cases) {
        const AnyAdjustment out = set_adjustment_setting(c.start, c.index, c.value);
        // Compares within a few units of float rounding, because scaling by 100 or 255 need not
        // give the same last bit as the expected expression.
        EXPECT_FLOAT_EQ(c.field(out), c.expected) << c.what;
    }
}

// The threshold is strict: 0.5 itself leaves the flag off and 0.6 turns it on. Both states are
// written explicitly, so the flag's starting value doesn't matter.
TEST(AdjustmentSettings, TogglesTurnOnAbove0_5) {
    struct Case {
        Adjustment start;
        unsigned index;
        std::function<bool(const AnyAdjustment&)> flag;
    };
    const Case cases[] = {
        {adj::HueSaturation{}, 3, [](auto& a) { return as<adj::HueSaturation>(a).colorize; }},
        {adj::ColorBalance{}, 9,
         [](auto& a) { return as<adj::ColorBalance>(a).preserve_luminosity; }},
        {adj::PhotoFilter{}, 2,
         [](auto& a) { return as<adj::PhotoFilter>(a).preserve_luminosity; }},
        {adj::ChannelMixer{}, 9, [](auto& a) { return as<adj::ChannelMixer>(a).monochrome; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(adjustment_settings(c.start)[c.index].toggle) << c.index;
        EXPECT_FALSE(c.flag(set_adjustment_setting(c.start, c.index, 0.5f))) << c.index;
        EXPECT_TRUE(c.flag(set_adjustment_setting(c.start, c.index, 0.6f))) << c.index;
        // A flag that is on must read back as exactly 1, the maximum of its row.
        EXPECT_EQ(adjustment_settings(set_adjustment_setting(c.start, c.index, 1))[c.index].value,
                  1.0f);
    }
}

// Every row of every kind reads back what was written into it, so the rows and the writer
// agree on which field each index names; a non-finite value acts exactly as 0.
TEST(AdjustmentSettings, EveryRowReadsBackWhatWasSetAndNonFiniteActsAsZero) {
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c) {
        const Adjustment start = adjustment_default_for_kind(c);
        // Every write below begins again from this unchanged start, so an error in one row can't
        // hide or cause one in the next.
        const std::vector<AdjustmentSetting> rows = adjustment_settings(start);
        // Runs two indices past the last row, which also gives curves and invert, with no rows of
        // their own, something to check. For those extra indices only the equality of non-finite
        // values and 0 is required.
        for (unsigned i = 0; i < rows.size() + 2; ++i) {
            EXPECT_EQ(set_adjustment_setting(start, i, nan), set_adjustment_setting(start, i, 0))
                << int(c) << " row " << i;
            EXPECT_EQ(set_adjustment_setting(start, i, -inf), set_adjustment_setting(start, i, 0))
                << int(c) << " row " << i;
            if (i >= rows.size()) continue;
            const AdjustmentSetting& r = rows[i];
            // A point 30% into the range lies clear of the clamps, so it must come back unchanged:
            // brightness gives -150 + 0.3 * 300 = -60. Toggles use 1 because they keep only on or
            // off.
            float v = r.toggle ? 1.0f : r.minimum + 0.3f * (r.maximum - r.minimum);
            // Rows without decimals may be stored as whole numbers. Steps gives 2 + 0.3 * 253 =
            // 77.9, which is rounded to 78 here so that the writer's own rounding isn't counted as
            // an error.
            if (r.decimals == 0) v = std::round(v);
            const auto back = adjustment_settings(set_adjustment_setting(start, i, v));
            // The tolerance grows with the range, 0.2% of it, or 0.72 degrees for a hue of 0 to
            // 360. Some rows go through a conversion, such as a photo filter hue that is kept as a
            // colour.
            EXPECT_NEAR(back[i].value, v, 0.002f * (r.maximum - r.minimum))
                << int(c) << " row " << i;
            // Writing one row must leave the others as they were, which catches a writer that
            // touches a neighbouring field. The 13 is the gradient map's place in the menu and has
            // to follow it if entries are reordered.
            for (unsigned j = 0; j < rows.size(); ++j) {
                if (j == i || c == 13) continue;  // a gradient map rebuilds both colours
                EXPECT_NEAR(back[j].value, rows[j].value, 1e-4f) << int(c) << " row " << j;
            }
        }
    }
}

TEST(AdjustmentSettings, GradientMapStrengthZeroGivesBlackOrWhiteEnds) {
    // The starting dark colour is 0.06, 0.075, 0.15, whose strength is (0.15 - 0.06) / 0.15 = 60%.
    // Taking the strength to 0 must give true black, not a grey of the same brightness, and the
    // light end must likewise reach full white.
    const Adjustment start = adjustment_default_for_kind(13);
    auto dark = as<adj::GradientMap>(set_adjustment_setting(start, 1, 0));
    ASSERT_EQ(dark.stops.size(), 2u);
    EXPECT_EQ(dark.stops[0].position, 0.0f);
    EXPECT_EQ(dark.stops[0].color, (records::Triple{0, 0, 0}));
    auto light = as<adj::GradientMap>(set_adjustment_setting(start, 3, 0));
    EXPECT_EQ(light.stops[1].position, 1.0f);
    EXPECT_EQ(light.stops[1].color, (records::Triple{1, 1, 1}));
    // A map without stops shows black to white.
    const auto rows = adjustment_settings(Adjustment(adj::GradientMap{}));
    EXPECT_EQ(rows[1].value, 0.0f);
    EXPECT_EQ(rows[3].value, 0.0f);
}

TEST(AdjustmentSettings, FilterColourOfAHue) {
    // At hue 30 green lies halfway between the largest part, 0.93, and the smallest, 0.1395, which
    // gives about 0.535. The smallest is 15% of the largest, so the filter colour has a saturation
    // of 85%.
    const records::Triple c = filter_colour_from_hue(30);
    EXPECT_NEAR(c[0], 0.93f, 1e-3f);
    EXPECT_NEAR(c[1], 0.535f, 1e-3f);
    EXPECT_NEAR(c[2], 0.1395f, 1e-3f);
    // Compared exactly, so a full turn has to be removed before any colour arithmetic: 390 - 360
    // is exactly 30.
    EXPECT_EQ(filter_colour_from_hue(390), c);
    EXPECT_NEAR(hue_and_saturation(c)[0], 30, 1e-3f);
    // A damaged colour reads its non-finite parts as 0 rather than spreading NaN.
    EXPECT_EQ(hue_and_saturation({nan, 0.5f, 0.5f})[0], 180.0f);
}

TEST(AdjustmentSettings, DirectCorrectionsShareTheRowsOfTheirAdjustmentKind) {
    const AnyAdjustment local = Local{actions::local::ReplaceColor{10, 30, 0, 0, 0}};
    const AnyAdjustment out = set_adjustment_setting(local, 0, -30);
    // The inner std::get also proves that the result is still a Local; a writer that returned the
    // matching Adjustment would make it throw. The hue wraps from -30 to 330 as it does for the
    // adjustment kind.
    EXPECT_EQ(std::get<actions::local::ReplaceColor>(std::get<Local>(out)).hue, 330.0f);
    const AnyAdjustment sh =
        set_adjustment_setting(Local{actions::local::ShadowsHighlights{}}, 1, 120);
    EXPECT_EQ(std::get<actions::local::ShadowsHighlights>(std::get<Local>(sh)).highlights, 100.0f);
    // The family takes row 0, so the four amounts are shifted by one and row 4 reads the last of
    // them.
    const auto rows = adjustment_settings(Local{actions::local::SelectiveColor{3, {1, 2, 3, 4}}});
    EXPECT_EQ(rows[0].value, 3.0f);
    EXPECT_EQ(rows[4].value, 4.0f);
}

TEST(CurvePoints, CleaningExamples) {
    using P = std::vector<CurvePoint>;
    // The fallback when cleaning leaves fewer than two points, since a single point can't describe
    // a curve.
    const P line{{0, 0}, {1, 1}};
    // Given from the largest input down, so the sort has to run before the cut to sixteen. The
    // inputs are 1/19 apart, wide enough that spacing drops none of them.
    P twenty;
    for (int i = 19; i >= 0; --i) twenty.push_back({float(i) / 19, 0.5f});
    P first16;
    for (int i = 0; i < 16; ++i) first16.push_back({float(i) / 19, 0.5f});
    struct Case {
        const char* what;
        P in, out;
    };
    // Spacing is measured from the last point kept, not the last one seen. After 0.5, the point at
    // 0.505 is dropped; 0.514 is only 0.009 from that one but 0.014 from 0.5, so it stays, and
    // 0.52 is then too close to it. Non-finite points must go before sorting, as NaN has no order.
    // Equal inputs need a sort that keeps their given order, or the wrong one could survive.
    const Case cases[] = {
        {"close points drop after the first kept",
         {{0.5f, 0.5f}, {0.505f, 0.9f}, {0.514f, 0.2f}, {0.52f, 0.3f}},
         {{0.5f, 0.5f}, {0.514f, 0.2f}}},
        {"one point is the line", {{0.3f, 0.3f}}, line},
        {"empty is the line", {}, line},
        {"nothing finite is the line", {{nan, 0.5f}, {0.2f, inf}}, line},
        {"clamped and sorted", {{2, -1}, {0.3f, 0.7f}}, {{0.3f, 0.7f}, {1, 0}}},
        {"equal inputs keep the first given",
         {{0.2f, 0.1f}, {0.2f, 0.9f}, {0.8f, 0.8f}},
         {{0.2f, 0.1f}, {0.8f, 0.8f}}},
        {"at most sixteen, the smallest inputs", twenty, first16},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_curve_points(c.in), c.out) << c.what;
}

// The curve editor stops a dragged point one spacing short of its neighbour; that point must
// survive cleaning, whatever rounding the addition did.
TEST(CurvePoints, APointStoppedOneSpacingShortOfItsNeighbourSurvives) {
    // Ends at 0.98 so that adding the spacing stays below 1 and clamping has no part in the
    // result.
    for (int i = 0; i <= 980; ++i) {
        const float a = float(i) / 1000.0f;
        // Float addition may round down, leaving the difference a hair under the spacing. The
        // comparison in curve_points_apart has to allow for that.
        const float stopped = a + curve_point_spacing;
        ASSERT_TRUE(curve_points_apart(a, stopped)) << a;
        EXPECT_EQ(normalize_curve_points({{a, 0.2f}, {stopped, 0.4f}}).size(), 2u) << a;
    }
}

TEST(AdjustmentNames, RemoveColourOnlyForAPlainDesaturation) {
    // Hue and saturation and Remove colour share one record type, so the name is chosen from the
    // values. Saturation -100 with nothing else set is entry 17; a lightness of 1 or the tint flag
    // makes it entry 5.
    adj::HueSaturation grey;
    grey.saturation = -100;
    EXPECT_EQ(adjustment_name_index(grey), 17);
    grey.lightness = 1;
    EXPECT_EQ(adjustment_name_index(grey), 5);
    // Puts lightness back so that the tint flag is the only difference in the next check.
    grey.lightness = 0;
    grey.colorize = true;
    EXPECT_EQ(adjustment_name_index(grey), 5);
    // Each menu entry's neutral adjustment goes by the entry's own name.
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c)
        EXPECT_EQ(adjustment_name_index(adjustment_default_for_kind(c)), c);
}

}  // namespace
}  // namespace corvel_app::editor::panels
