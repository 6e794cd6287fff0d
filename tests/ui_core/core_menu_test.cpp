// The menu model's popup rules, the published menus, and the overflow row's hidden set.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/core/menu_model.h"
#include "ui/core/overflow_rules.h"

namespace {

using ui::AppMenuItem;
using Kind = ui::AppMenuItem::Kind;

// Renders a menu as a short string so that whole trees compare at once: labels stand for actions,
// - for a separator, ! for a system entry, and brackets enclose a submenu's items, found by
// recursion. A ! in a result would mean that a system entry had got through.
std::string shape(const std::vector<AppMenuItem>& items) {
    std::string s;
    for (const auto& it : items) {
        switch (it.kind) {
            case Kind::separator:
                s += '-';
                break;
            case Kind::action:
                s += it.label;
                break;
            case Kind::submenu:
                s += "[" + shape(it.items) + "]";
                break;
            case Kind::system:
                s += '!';
                break;
        }
    }
    return s;
}

// Leading separators vanish, runs shrink to one, and the same rules apply inside submenus. System
// entries must not count as something before a separator: system, separator, a gives just a. An
// empty submenu does count, so one separator after it stays.
TEST(PopupEntries, SeparatorsCollapseAndSystemEntriesGo) {
    const auto a = [](const char* l) {
        return AppMenuItem::action(l, shell::keymap::command("x"));
    };
    const auto sep = AppMenuItem::separator();
    struct Case {
        std::vector<AppMenuItem> items;
        std::string want;
    };
    const Case cases[] = {
        {{}, ""},
        {{sep, sep, a("a"), sep, sep, a("b"), sep}, "a-b-"},  // a trailing one may stay
        {{a("a"), AppMenuItem::system_menu(), a("b")}, "ab"},
        {{AppMenuItem::system_menu(), sep, a("a")}, "a"},
        {{a("a"), AppMenuItem::submenu("s", {sep, a("b"), sep, sep, a("c")}), sep, a("d")},
         "a[b-c]-d"},
        {{AppMenuItem::submenu("empty", {}), sep, sep}, "[]-"},
    };
    for (const auto& c : cases) EXPECT_EQ(shape(ui::popup_entries(c.items)), c.want);
}

TEST(PublishedMenus, ObserversHearEveryPublishUntilForgotten) {
    int calls = 0;
    // The published menus and their generation are global to the process, so the test compares
    // with the starting value instead of assuming zero.
    const auto before = ui::app_menus_generation();
    const auto id = ui::observe_app_menus([&] { ++calls; });
    ui::publish_app_menus({ui::AppMenu{"File", {}}});
    ui::publish_app_menus({ui::AppMenu{"File", {}}, ui::AppMenu{"Edit", {}}});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ui::app_menus().size(), 2u);
    EXPECT_EQ(ui::app_menus_generation(), before + 2);
    // The observer refers to the local counter and must be forgotten before it goes out of scope.
    ui::forget_app_menus_observer(id);
    ui::publish_app_menus({});
    EXPECT_EQ(calls, 2);
}

TEST(ViewportLimits, SmallWindowsNeverGiveNegativeSizes) {
    struct Case {
        float viewport, menu_height, title_row, panel;
    };
    const float nan = std::nanf("");
    // The popup's height is the viewport less 56 but at least 96, the title row is the viewport
    // less 144 but at least 0, and the panel is the viewport less 32, kept between 0 and 560. For
    // 300 that gives 244, 156 and 268. A NaN viewport must end on one of these limits and not
    // spread into the layout.
    const Case cases[] = {
        {1000, 944, 856, 560}, {300, 244, 156, 268}, {100, 96, 0, 68},
        {0, 96, 0, 0},         {-50, 96, 0, 0},      {nan, 96, 0, 560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport);
        EXPECT_EQ(ui::popup_menu_max_height(c.viewport), c.menu_height);
        EXPECT_EQ(ui::title_overflow_max_width(c.viewport), c.title_row);
        EXPECT_EQ(ui::overflow_panel_max_width(c.viewport), c.panel);
    }
}

// An item without a measured width counts as 0 but still takes its gap. Hidden flags may be
// shorter than the widths; items past their end count as shown. Once something is hidden, the More
// button adds 28 and a gap of 4, even when no item is left beside it.
TEST(OverflowRules, TotalWidthCountsGapsAndTheMoreButton) {
    const std::vector<std::optional<float>> w = {10, std::nullopt, 30};
    EXPECT_EQ(ui::overflow_total_width(w, {}, 4), 10 + 0 + 30 + 2 * 4);
    EXPECT_EQ(ui::overflow_total_width(w, {true}, 4), 0 + 30 + 4 + 4 + 28);
    EXPECT_EQ(ui::overflow_total_width(w, {true, true, true}, 4), 4 + 28);
    EXPECT_EQ(ui::overflow_total_width({}, {}, 4), 0);
}

// Writes the layout as one character per item, x for hidden and a dot for shown, with a suffix
// when the row is still too wide.
std::string hidden_of(const ui::OverflowLayout& l) {
    std::string s;
    for (bool h : l.hidden) s += h ? 'x' : '.';
    return s + (l.overflows ? " over" : "");
}

TEST(OverflowRules, HiddenSet) {
    struct Case {
        const char* what;
        std::vector<std::optional<float>> widths;
        std::vector<bool> hideable;
        std::optional<float> available;
        bool from_end;
        std::string want;
    };
    const std::vector<std::optional<float>> four = {50, 50, 50, 50};  // 200 + 3 * 4 = 212
    const std::vector<bool> all(4, true);
    // Items are hidden one at a time from the chosen end until the row fits. At 200, hiding one
    // leaves 150 + 2 * 4 + 32 = 190, which fits; at 185 it does not, and hiding a second leaves
    // 100 + 4 + 32 = 136. Items that are not hideable are passed over, so the row may still
    // overflow.
    const Case cases[] = {
        {"not measured yet: all shown", four, all, std::nullopt, false, "...."},
        {"fits", four, all, 212, false, "...."},
        {"half a pixel of slack", four, all, 211.5f, false, "...."},
        {"from the first", four, all, 200, false, "x..."},
        {"from the last", four, all, 200, true, "...x"},
        // Hiding one item frees 54 px but the More button takes 32: two must go.
        {"the More button's room", four, all, 185, false, "xx.."},
        {"an item without a menu entry stays", four, {false, true, true, true}, 200, false, ".x.."},
        {"nothing hideable: shrink", four, {false, false, false, false}, 100, false, ".... over"},
        {"everything hidden and still over", four, all, 10, false, "xxxx over"},
        {"no items", {}, {}, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::OverflowRules r{c.widths, c.hideable, c.available, 4, c.from_end};
        const auto l = ui::overflow_layout(r);
        EXPECT_EQ(hidden_of(l), c.want);
        // The button appears exactly when an item is hidden, so a row that overflows with nothing
        // hideable has none.
        EXPECT_EQ(l.more_button(), c.want.find('x') != std::string::npos);
    }
}

// The result is as long as the list of present children. A child is kept in the panel only if it
// is flagged hidden and really present; children past the end of the flags are left out.
TEST(OverflowPanel, KeepsHiddenPresentChildrenWithinTheFlags) {
    struct Case {
        std::vector<bool> hidden, present, keep;
    };
    const Case cases[] = {
        {{false, false}, {true, true}, {false, false}},                    // nothing hidden
        {{true, true, true}, {true, true, true}, {true, true, true}},      // all hidden
        {{true, false, true}, {true, true, false}, {true, false, false}},  // an empty child
        {{true}, {true, true, true}, {true, false, false}},                // beyond the flags
        {{}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::overflow_panel_keeps(c.hidden, c.present), c.keep);
}

// The wrapper keeps the entry's id and label and replaces its action by the closing step followed
// by the original one. It can be invoked again and runs both steps each time.
TEST(DismissThen, ClosesFirstThenActsOncePerChoice) {
    std::string order;
    ui::MenuEntry e = ui::MenuEntry::item("x", "X", [&] { order += "act;"; });
    const ui::MenuEntry wrapped = ui::dismiss_then(e, [&] { order += "close;"; });
    EXPECT_EQ(wrapped.id, "x");
    EXPECT_EQ(wrapped.label, "X");
    wrapped.action();
    EXPECT_EQ(order, "close;act;");
    wrapped.action();
    EXPECT_EQ(order, "close;act;close;act;");
    // Separators pass through the same wrapper and must stay separators.
    EXPECT_TRUE(ui::dismiss_then(ui::MenuEntry::line(), [] {}).separator);
}

}  // namespace
