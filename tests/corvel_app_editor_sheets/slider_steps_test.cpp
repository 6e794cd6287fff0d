// Every slider that shows decimals, in the adjustment and filter sheets (and the properties
// panel, which shows the same adjustment rows): its default and every number it can show are
// reachable through the slider's value rule, as the sheets declare them (a step of 1 and the
// row's decimals), and the sheet keeps what was reached.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "sheet_rig.h"
#include "ui/core/slider_rules.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::sheets {
namespace slider_steps_test {
namespace {

// The range and default are floats, as the settings declare them, while the slider rules work in
// doubles.
struct Declared {
    std::string name;
    unsigned decimals;
    float minimum, maximum, default_value;
};

// What the slider reports for `candidate` from a value elsewhere, kept as the models keep it.
float reached(const Declared& d, double candidate) {
    // Starts at the other end of the range from the candidate. When the slider reports nothing,
    // the start value is returned, so a number it cannot reach comes back as the far end instead
    // of looking reached.
    const double value = candidate == d.minimum ? d.maximum : d.minimum;
    const ui::SliderValueCell cell{{}, d.minimum, d.maximum, ui::slider_step(1, d.decimals), value};
    return float(ui::slider_report(cell, candidate).value_or(value));
}

// Trailing zeros are dropped, so 1.30 at two decimals reads "1.3".
std::string shown(double v, unsigned decimals) {
    return ui::format_decimal_trimmed(v, decimals);
}

// Counts through the range in units of the last decimal shown. A range of 0 to 100 with one
// decimal gives k from 0 to 1000, and k = 25 stands for 2.5.
void expect_every_shown_value_reachable(const Declared& d) {
    SCOPED_TRACE(d.name);
    // Compared exactly and not as text, so a default that lies between two steps may not be
    // rounded to one of them.
    EXPECT_EQ(reached(d, d.default_value), d.default_value) << "Reset gives the default itself";
    const double scale = std::pow(10.0, d.decimals);
    // The small allowance undoes float error at the ends. A minimum of 0.1f widens to
    // 0.1000000015, which scales to 1.000000015; without the allowance ceil would give 2 and the
    // first value would be skipped. In the same way a maximum of 0.7f scales to just under 7, and
    // floor alone would give 6.
    const auto first = std::int64_t(std::ceil(double(d.minimum) * scale - 1e-6));
    const auto last = std::int64_t(std::floor(double(d.maximum) * scale + 1e-6));
    for (std::int64_t k = first; k <= last; ++k) {
        // Divided afresh from a whole number each time, so no error builds up as it would by
        // adding 0.1 again and again.
        const double typed = double(k) / scale;
        // Compared as text, since a float and the double typed for it seldom match in every bit. A
        // failure leaves this helper only, and the caller goes on to its next slider.
        ASSERT_EQ(shown(reached(d, typed), d.decimals), shown(typed, d.decimals));
    }
}

// Switches and whole-number settings are left out. The name joins the filter's id with the
// setting's index, so a failure says which slider it was.
std::vector<Declared> filter_sliders() {
    std::vector<Declared> out;
    for (ops::filters::FilterKind k = 0; k < ops::filters::filter_count; ++k) {
        const auto specs = ops::filters::filter_setting_specs(k);
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (!specs[i].toggle && specs[i].decimals > 0)
                out.push_back({std::string(ops::filters::filter_id(k)) + " " + std::to_string(i),
                               specs[i].decimals, specs[i].minimum, specs[i].maximum,
                               specs[i].default_value});
    }
    return out;
}

}  // namespace

TEST(FractionalSliders, EveryFilterSettingWithDecimalsReachesItsDefaultAndEveryShownValue) {
    const auto sliders = filter_sliders();
    // With an empty list the loop below would pass without checking anything, so a least number of
    // sliders is asked for.
    EXPECT_GE(sliders.size(), 7u) << "Blur, Lens blur, both sharpens, detail, grain, pinch";
    for (const Declared& d : sliders) expect_every_shown_value_reachable(d);
}

TEST(FractionalSliders, EveryAdjustmentRowWithDecimalsReachesItsDefaultAndEveryShownValue) {
    SheetRig r;
    r.picture();
    unsigned fractional = 0;
    for (std::uint8_t kind = 0; kind < 18; ++kind) {
        r.editor->sheets_host().open_adjustment_sheet(kind);
        auto* sheet = r.open_sheet<AdjustSheet>();
        // A kind that shows no adjustment sheet has no rows to check.
        if (!sheet) continue;
        const auto rows = sheet->rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].toggle || rows[i].decimals == 0) continue;
            ++fractional;
            expect_every_shown_value_reachable({sheet->title() + " " + std::to_string(i),
                                                rows[i].decimals, rows[i].minimum, rows[i].maximum,
                                                rows[i].default_value});
        }
        // Closed before the next kind is tried: if that one opened nothing, open_sheet would hand
        // back this sheet and its rows would be counted twice.
        r.editor->sheets_host().close_sheet();
    }
    // Guards against a pass in which no row, or too few, had decimals.
    EXPECT_GE(fractional, 4u) << "midtones, exposure, offset, gamma";
}

TEST(FractionalSliders, LevelsMidtonesKeepATyped13AndResetToOne) {
    SheetRig r;
    r.picture();
    r.editor->sheets_host().open_adjustment_sheet(1);  // Levels
    auto* sheet = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(sheet);
    const auto rows = sheet->rows();
    // One past the last row stands for "not found", which the assertion after the loop catches. If
    // several rows had two decimals, the last would be taken.
    std::size_t mid = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].decimals == 2) mid = i;
    ASSERT_LT(mid, rows.size()) << "the midtones row";
    const Declared d{"midtones", 2, rows[mid].minimum, rows[mid].maximum, rows[mid].default_value};
    sheet->set_row(unsigned(mid), reached(d, 1.3));
    EXPECT_FLOAT_EQ(sheet->rows()[mid].value, 1.3f);
    EXPECT_EQ(shown(sheet->rows()[mid].value, 2), "1.3");
    // The reset takes the same way through the slider rule as a typed number and has to land on 1
    // exactly.
    sheet->set_row(unsigned(mid), reached(d, d.default_value));
    EXPECT_EQ(sheet->rows()[mid].value, 1.0f);
}

TEST(FilterSheet, ATypedRadiusInRangeIsTakenAndOneOutOfRangeHeldToIt) {
    SheetRig r;
    r.picture();
    r.editor->sheets_host().open_filter_sheet(0);  // Blur: 0 to 100 px, one decimal
    auto* sheet = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(sheet);
    const auto& s = sheet->settings()[0];
    const Declared d{"radius", s.decimals, s.minimum, s.maximum, s.default_value};
    // Each number goes through the slider rule first: 2.54 falls on the 0.1 step at 2.5, and 150
    // stops at 100. For -3 the slider already starts at 0, so a report of 0 and no report at all
    // both give 0.
    struct Row {
        double typed;
        float kept;
    } rows[] = {{10, 10}, {6, 6}, {10.0, 10}, {2.54, 2.5}, {150, 100}, {-3, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        sheet->set_value(0, reached(d, row.typed));
        EXPECT_FLOAT_EQ(sheet->value(0), row.kept);
    }
    // The sheet itself holds a value to the setting's range, whoever hands it over.
    sheet->set_value(0, 1e9);
    EXPECT_EQ(sheet->value(0), 100.0f);
    sheet->set_value(0, -1e9);
    EXPECT_EQ(sheet->value(0), 0.0f);
    // A NaN compares false with both ends of the range, so comparing alone would not catch it. The
    // value stays at the 0 set just before.
    sheet->set_value(0, std::nan(""));
    EXPECT_EQ(sheet->value(0), 0.0f) << "not a number changes nothing";
}

}  // namespace slider_steps_test
}  // namespace corvel_app::editor::sheets
