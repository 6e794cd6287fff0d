// The number field's commit rule against the typed-text table the sheets rely on: units and
// spaces after the number are ignored, a decimal comma is a point, small sums are worked out,
// bad text reports nothing, and the same value twice reports once.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "corvel_app/editor/widgets/num_field.h"

namespace corvel_app::editor::widgets {
namespace {

std::optional<double> entered(const char* text) {
    NumState s;
    std::optional<double> got;
    s.set_on_change([&](double v) { got = v; });
    s.commit(text, NumState::Trigger::enter);
    return got;
}

TEST(NumFieldText, TypedTextsAndWhatTheyReport) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12 px", 12},        {"12px", 12},          {"12%", 12},        {"12\u00b0", 12},
        {" 12 ", 12},         {"1,5", 1.5},          {"2 x 3", 6},       {"2\u00d73", 6},
        {"10/4", 2.5},        {"abc", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"1/0", std::nullopt}};
    for (const auto& [text, value] : cases) {
        const auto got = entered(text);
        ASSERT_EQ(got.has_value(), value.has_value()) << "'" << text << "'";
        if (value) {
            EXPECT_DOUBLE_EQ(*got, *value) << text;
        }
    }
}

TEST(NumFieldText, TheSameValueTwiceReportsOnceAndAgainAfterABadEntry) {
    NumState s;
    std::vector<double> reported;
    s.set_on_change([&](double v) { reported.push_back(v); });
    s.commit("12", NumState::Trigger::enter);
    s.commit("12", NumState::Trigger::enter);
    EXPECT_EQ(reported, std::vector<double>{12});
    s.commit("abc", NumState::Trigger::enter);
    EXPECT_FALSE(s.shown());  // the field shows the owner's value again
    s.commit("12", NumState::Trigger::enter);
    EXPECT_EQ(reported, (std::vector<double>{12, 12}));
}

}  // namespace
}  // namespace corvel_app::editor::widgets
