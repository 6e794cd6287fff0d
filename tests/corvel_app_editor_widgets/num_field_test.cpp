#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/widgets/num_field.h"
#include "ui/core/text_format.h"

using namespace corvel_app::editor::widgets;

namespace {

// The field as a window drives it: the caller's model value, a box with text and focus, and the
// renders that follow each event.
struct Field {
    NumState state;
    std::optional<double> model;
    std::string box;
    bool focused = false;
    unsigned decimals = 0;
    std::vector<double> reports;

    Field() {
        state.set_on_change([this](double v) {
            reports.push_back(v);
            model = v;
        });
    }
    void render() {
        if (auto t = state.sync(model, decimals, focused, box)) box = *t;
    }
    void focus() { focused = true; }
    void type(std::string text) {
        box = std::move(text);
        render();
    }
    void enter() {
        state.commit(box, NumState::Trigger::enter);
        render();
    }
    void blur() {
        focused = false;
        state.commit(box, NumState::Trigger::focus_lost);
        render();
    }
};

}  // namespace

TEST(NumFieldCommit, SumWithEnterThenFocusLoss) {
    Field f;
    f.model = 30;
    f.render();
    EXPECT_EQ(f.box, "30");
    f.focus();
    f.type("12+4");
    f.enter();
    EXPECT_EQ(f.reports, std::vector<double>{16});
    EXPECT_EQ(f.box, "12+4");  // the focused box is never overwritten
    f.blur();
    EXPECT_EQ(f.reports, std::vector<double>{16});  // reported once
    EXPECT_EQ(f.box, "16");
}

// Leaving the box with a sum that is the new value must not leave the sum standing in the
// unfocused box.
TEST(NumFieldCommit, SumWithFocusLossOnly) {
    Field f;
    f.model = 30;
    f.render();
    f.focus();
    f.type("12+4");
    f.blur();
    EXPECT_EQ(f.reports, std::vector<double>{16});
    EXPECT_EQ(f.box, "16");
}

TEST(NumFieldCommit, TypingAloneReportsNothing) {
    Field f;
    f.model = 1;
    f.render();
    f.focus();
    for (const char* t : {"1", "12", "12+", "12+4", "x"}) f.type(t);
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(f.box, "x");
}

TEST(NumFieldCommit, UnchangedEntryClearsTheShownValue) {
    Field f;
    f.model = 5;
    f.render();
    f.focus();
    f.type("5.0");
    f.enter();
    EXPECT_TRUE(f.reports.empty());
    EXPECT_FALSE(f.state.shown());
    // Focus leaves before any render without focus: the same value now counts as new.
    f.blur();
    EXPECT_EQ(f.reports, std::vector<double>{5});
    EXPECT_EQ(f.box, "5");
}

TEST(NumFieldCommit, UnchangedEntryIsWrittenBackAfterFocusLeaves) {
    Field f;
    f.model = 5;
    f.render();
    f.focus();
    f.type("5.0");
    f.enter();
    f.focused = false;
    f.render();
    EXPECT_EQ(f.box, "5");
    EXPECT_TRUE(f.reports.empty());
}

TEST(NumFieldCommit, RefusedEntryKeepsTheValue) {
    for (const char* bad : {"5/0", "2X3", "abc", "", "1.2.3"}) {
        SCOPED_TRACE(bad);
        Field f;
        f.model = 7;
        f.render();
        f.focus();
        f.type(bad);
        f.blur();
        EXPECT_TRUE(f.reports.empty());
        EXPECT_EQ(f.model, 7);
        EXPECT_EQ(f.box, "7");
    }
}

TEST(NumFieldCommit, CallerClampShowsAfterFocusLeaves) {
    Field f;
    f.state.set_on_change([&](double v) {
        f.reports.push_back(v);
        f.model = std::min(v, 100.0);
    });
    f.model = 50;
    f.render();
    f.focus();
    f.type("250");
    f.enter();
    EXPECT_EQ(f.box, "250");
    f.blur();  // 250 equals the shown value: nothing more is reported
    EXPECT_EQ(f.reports, std::vector<double>{250});
    EXPECT_EQ(f.box, "100");
}

TEST(NumFieldRender, BoxFollowsTheModel) {
    Field f;
    f.render();
    EXPECT_EQ(f.box, "");  // no value, empty box
    f.model = 3;
    f.render();
    EXPECT_EQ(f.box, "3");
    f.model = 3 + 1e-10;  // within the tolerance: not a change
    f.render();
    EXPECT_EQ(f.box, "3");
    f.box.clear();  // an emptied box is refilled
    f.render();
    EXPECT_EQ(f.box, "3");
    f.model.reset();
    f.render();
    EXPECT_EQ(f.box, "");
}

TEST(NumFieldFormat, TrimmedDecimals) {
    struct Row {
        double v;
        unsigned decimals;
        const char* want;
    } rows[] = {{-0.04, 1, "0"}, {2.50, 1, "2.5"}, {-0.0, 0, "0"}, {-1.25, 1, "-1.2"},
                {100, 0, "100"}, {1.5, 3, "1.5"},  {-0.4, 0, "0"}};
    for (const auto& r : rows) EXPECT_EQ(format_number_trimmed(r.v, r.decimals), r.want) << r.v;
    // The formatting on the stack agrees with the shared trimmed formatter everywhere, from the
    // largest double to many decimals.
    for (double v : {0.0, -0.0, 1e-7, 0.05, 0.15, 1234.5678, -99.95, 1e15, 4999.9, -1e300,
                     1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        for (unsigned d : {0u, 1u, 2u, 3u, 6u, 20u, 21u, 30u}) {
            std::string want = ui::format_decimal_trimmed(v, d);
            if (want == "-0") want = "0";
            EXPECT_EQ(format_number_trimmed(v, d), want) << v << " " << d;
        }
}

TEST(NumFieldWidth, SumOfParts) {
    EXPECT_EQ(num_field_width(10.2f, 14.1f, 60.3f, 16.0f),
              std::ceil(10.2f + 6 + 14.1f + 6 + 60.3f + 30));
    EXPECT_EQ(num_field_width(std::nullopt, std::nullopt, 5.0f, 16.0f), 46.0f);
}
