/*
 * Pins down what two evaluators of typed number text accept and what they return. Rows of Case go
 * through expect_case, which compares an optional result with the wanted one, so a refusal is
 * checked like any value. eval_number_field also takes the current value and a unit, which
 * percentages and a leading operator draw on; eval_num_field_entry sees the text alone, so the
 * same text can give different results in the two tables. The last test feeds both very deep
 * input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ui/core/number_entry.h"

using ui::eval_num_field_entry;
using ui::eval_number_field;

namespace {

// The text is a std::string because some rows build theirs at run time. The second table fills
// current and unit too, but its loop passes neither on.
struct Case {
    const char* name;
    std::string text;
    double current;
    const char* unit;
    // Empty means the text must be refused.
    std::optional<double> want;
};

// Two pairs around "7" give "((7))". The count must not be negative, since the cast would turn it
// into a huge length.
std::string nested(int pairs, const char* inner) {
    return std::string(std::size_t(pairs), '(') + inner + std::string(std::size_t(pairs), ')');
}

void expect_case(const Case& c, std::optional<double> got) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT leaves this helper only, so the *got below is never read from an empty
    // optional and the caller's loop goes on to the next row.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << "text: " << c.text;
    if (c.want) {
        EXPECT_DOUBLE_EQ(*got, *c.want) << "text: " << c.text;
    }
}

}  // namespace

TEST(SliderNumberEntry, Table) {
    const std::string bytes64 = "1" + std::string(63, '0');
    // One byte more than the longest text the table accepts, with digits alone, so only its length
    // can be the reason for refusal.
    const std::string bytes65 = "1" + std::string(64, '0');
    // A percentage is taken of the current value wherever it stands: "100+10%" at 200 is 100 + 20
    // = 120. Sixteen pairs around a digit make 33 bytes, well under 64, so that row tests the
    // nesting limit and not the length.
    const Case cases[] = {
        {"sum", "12+4", 0, "", 16},
        {"precedence", "2+3*4", 0, "", 14},
        {"parentheses", "(2+3)*4", 0, "", 20},
        {"division", "10/4", 0, "", 2.5},
        {"x multiplies", "3x4", 0, "", 12},
        {"upper X is lower-cased first", "3X4", 0, "", 12},
        {"times sign", "3\u00D74", 0, "", 12},
        {"decimal comma", "1,5", 0, "", 1.5},
        {"decimal commas in a sum", "1,5+1,5", 0, "", 3},
        {"percent of current", "50%", 80, "", 40},
        {"percent inside a sum", "100+10%", 200, "", 120},
        {"percent after parentheses", "(50)%", 80, "", 40},
        {"leading star uses current", "*2", 7.5, "", 15},
        {"leading slash uses current", "/4", 10, "", 2.5},
        {"leading star on a negative current", "*2", -3, "", -6},
        {"minus", "-5", 0, "", -5},
        {"double minus", "--5", 0, "", 5},
        {"plus minus", "+-5", 0, "", -5},
        {"unit with a space", "12 px", 0, "px", 12},
        {"unit in upper case", "12PX", 0, "px", 12},
        {"percent unit stays a percentage", "12%", 50, "%", 6},
        {"white space inside", " 1 2 + 4 ", 0, "", 16},
        {"leading point", ".5", 0, "", 0.5},
        {"trailing point", "5.", 0, "", 5},
        {"64 bytes are evaluated", bytes64, 0, "", 1e63},
        {"15 nested pairs", nested(15, "7"), 0, "", 7},
        {"empty", "", 0, "", std::nullopt},
        {"only spaces", "    ", 0, "", std::nullopt},
        {"65 bytes", bytes65, 0, "", std::nullopt},
        {"16 nested pairs", nested(16, "7"), 0, "", std::nullopt},
        {"division by zero", "10/0", 0, "", std::nullopt},
        {"division by negative zero", "1/-0", 0, "", std::nullopt},
        {"zero divisor inside is refused at once", "1/(1/0)", 0, "", std::nullopt},
        {"exponent", "1e3", 0, "", std::nullopt},
        {"two points", "1.2.3", 0, "", std::nullopt},
        {"lone point", ".", 0, "", std::nullopt},
        {"missing operand", "5+", 0, "", std::nullopt},
        {"missing parenthesis", "(5", 0, "", std::nullopt},
        {"second percent", "50%%", 80, "", std::nullopt},
        {"other unit than the caller's", "12 mm", 0, "px", std::nullopt},
        {"overflow to infinity", "200%", 1e308, "", std::nullopt},
        {"invalid UTF-8", "1\xff", 0, "", std::nullopt},
    };
    for (const auto& c : cases) expect_case(c, eval_number_field(c.text, c.current, c.unit));
}

TEST(SliderNumberEntry, CurrentValueIsWrittenWithoutExponent) {
    // 1e21 would print with an exponent in the shortest general form, which the parser refuses.
    EXPECT_EQ(eval_number_field("*2", 1e21), 2e21);
    // Exact comparison works because halving a double changes only its exponent. It would fail if
    // 0.1 lost digits on its way through the text.
    EXPECT_EQ(eval_number_field("/2", 0.1), 0.05);
}

TEST(FieldNumberEntry, Table) {
    // The number of signs is even, so an accepted text would give 5; the row wants a refusal for
    // depth.
    const std::string minus40 = std::string(40, '-') + "5";
    const std::string minus32 = std::string(32, '-') + "5";
    // Here "50%" is 50 despite the 80 in its row, and an infinity is refused only as the final
    // result: 1/(1/0) ends at 0 and passes, 5/0 does not.
    const Case cases[] = {
        {"unit letters", "12px", 0, "", 12},
        {"unit after a space", "12 px", 0, "", 12},
        {"any unit", "12 mm", 0, "", 12},
        {"degrees", "45\u00B0", 0, "", 45},
        {"percent is a unit", "50%", 80, "", 50},
        {"x multiplies", "2x3", 0, "", 6},
        {"times sign", "2\u00D73", 0, "", 6},
        {"decimal comma", "1,5", 0, "", 1.5},
        {"parentheses", "(2+3)*4", 0, "", 20},
        {"inner infinity gives zero", "1/(1/0)", 0, "", 0},
        {"32 nested pairs", nested(32, "7"), 0, "", 7},
        {"32 signs", minus32, 0, "", 5},
        {"long text has no limit", std::string(100, '0') + "1", 0, "", 1},
        {"upper X is a letter", "2X3", 0, "", std::nullopt},
        {"division by zero", "5/0", 0, "", std::nullopt},
        {"33 nested pairs", nested(33, "7"), 0, "", std::nullopt},
        {"40 minus signs", minus40, 0, "", std::nullopt},
        {"leading star has no operand", "*2", 0, "", std::nullopt},
        {"two points", "1.2.3", 0, "", std::nullopt},
        {"empty", "", 0, "", std::nullopt},
        {"only a unit", "px", 0, "", std::nullopt},
        {"percent inside", "50%+1", 0, "", std::nullopt},
    };
    for (const auto& c : cases) expect_case(c, eval_num_field_entry(c.text));
}

// Deep input must be refused by the nesting limit, not by running out of stack.
TEST(NumberEntry, HugeNestingIsRefusedQuickly) {
    const std::string deep = nested(100000, "1");
    EXPECT_FALSE(eval_num_field_entry(deep));
    // Cut to 64 opening parentheses, the text stays within the accepted length, so length cannot
    // be what refuses it.
    EXPECT_FALSE(eval_number_field(deep.substr(0, 64), 0));
    // Signs nest without any parenthesis, so they need a bound of their own kind of input.
    EXPECT_FALSE(eval_num_field_entry(std::string(100000, '-') + "1"));
}
