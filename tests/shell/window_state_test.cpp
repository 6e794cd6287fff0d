/*
 * Checks which saved window states are accepted and that a written state survives the trip back.
 * The reader returns an empty optional for text it refuses, so one bad field discards the whole
 * state.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

namespace {

// Width passes at 600 and 20000 but not at 599; height passes at 440 and 20000 but not at 439.9 or
// 20001. Unknown keys are tolerated, while missing or doubled keys, wrong types and trailing text
// are not. The x of 1e39 is beyond what a float can hold.
TEST(WindowState, RangesAndRequiredKeys) {
    struct Case {
        const char* text;
        bool used;
    } cases[] = {
        {R"({"x": -1200, "y": 80, "width": 1440, "height": 900, "maximized": false})", true},
        {R"({"x": 0.5, "y": 0, "width": 600, "height": 440, "maximized": true, "extra": [1]})",
         true},
        {R"({"x": 0, "y": 0, "width": 20000, "height": 20000, "maximized": true})", true},
        {R"({"x": 0, "y": 0, "width": 599, "height": 900, "maximized": false})", false},
        {R"({"x": 0, "y": 0, "width": 800, "height": 20001, "maximized": false})", false},
        {R"({"x": 0, "y": 0, "width": 800, "height": 439.9, "maximized": false})", false},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600})", false},
        {R"({"x": 0, "y": 0, "width": 1e30, "height": 600, "maximized": false})", false},
        {R"({"x": 1e39, "y": 0, "width": 800, "height": 600, "maximized": false})", false},
        {R"({"x": "0", "y": 0, "width": 800, "height": 600, "maximized": false})", false},
        {R"({"x": 0, "x": 0, "y": 0, "width": 800, "height": 600, "maximized": false})", false},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600, "maximized": 0})", false},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600, "maximized": false} 1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::read_window_state(c.text).has_value(), c.used) << c.text;
}

TEST(WindowState, WrittenStateReadsBack) {
    // -12.5 and 900.25 are exact in binary, so plain equality is a fair test here.
    shell::WindowState s{-12.5f, 80, 1440, 900.25f, true};
    auto back = shell::read_window_state(shell::write_window_state_json(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
}

}  // namespace
