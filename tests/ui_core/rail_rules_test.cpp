// The tool rail's rules: which member a group shows, where the keys go, and the tooltip's wording.
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "ui/core/rail_rules.h"
#include "ui/core/tip.h"

using namespace ui;

namespace {

// Four groups as the advanced rail has them at its top: a single tool, then groups with
// alternates.
std::vector<RailGroupIds> groups() {
    return {{"move", {}},
            {"rect-select", {"ellipse-select"}},
            {"lasso", {"poly-lasso"}},
            {"quick-select", {"wand"}}};
}

}  // namespace

TEST(RailRules, ShownMemberAndActiveGroup) {
    struct Row {
        const char* active;
        std::size_t group;
        RailShown want;
    } rows[] = {
        {"rect-select", 1, {0, true}},
        {"ellipse-select", 1, {1, true}},  // the alternate stands in the primary's place
        {"ellipse-select", 2, {0, false}},
        {"lasso", 1, {0, false}},  // once another group is active, the primary shows again
        {"", 1, {0, false}},
        {"no-such-tool", 0, {0, false}},
        {"ellipse", 1, {0, false}},  // ids compare as whole texts
    };
    const auto g = groups();
    for (const auto& r : rows)
        EXPECT_EQ(rail_shown(g[r.group], r.active), r.want) << r.active << " in " << r.group;
}

TEST(RailRules, KeyTargets) {
    struct Row {
        const char* active;
        const char* key;
        std::optional<std::string> want;
    } rows[] = {
        {"move", "down", "rect-select"},
        {"move", "right", "rect-select"},
        {"lasso", "up", "rect-select"},
        {"lasso", "left", "rect-select"},
        {"lasso", "home", "move"},
        {"lasso", "end", "quick-select"},
        {"move", "up", std::nullopt},            // the first group goes nowhere
        {"move", "home", std::nullopt},          // nor does Home on it
        {"quick-select", "down", std::nullopt},  // nor the last one
        {"quick-select", "end", std::nullopt},
        {"poly-lasso", "down", std::nullopt},  // an active alternate: keys do nothing
        {"eraser", "down", std::nullopt},      // no tool of the rail
        {"lasso", "tab", std::nullopt},
        {"lasso", "enter", std::nullopt},
    };
    const auto g = groups();
    for (const auto& r : rows)
        EXPECT_EQ(rail_key_target(g, r.active, r.key), r.want) << r.active << " " << r.key;
    EXPECT_EQ(rail_key_target({}, "move", "down"), std::nullopt);
}

TEST(RailRules, AliasIsWordedOnce) {
    struct Row {
        const char* alias;
        std::optional<std::string> want;
    } rows[] = {
        {"Also called: Rectangular Marquee", "Rectangular Marquee"},
        {"Aussi appelé : Rectangle de sélection", "Rectangle de sélection"},
        {"Direct Selection", "Direct Selection"},
        {"Also called:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(rail_alias_name(r.alias), r.want) << r.alias;

    // The line the tooltip draws says "Also called" exactly once for both forms.
    for (const char* alias : {"Also called: Lasso", "Lasso"}) {
        const Tip tip = rail_tip({"Lasso", "Draw freely.", 'L', std::string(alias), false});
        const auto line = tip_also_called_line(tip);
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "Also called: Lasso");
    }
}

TEST(RailRules, TipTellsOfTheMenuOnlyForGroups) {
    const Tip single = rail_tip({"Move", "Moves layers.", 'V', std::nullopt, false});
    EXPECT_EQ(single.title, "Move");
    EXPECT_EQ(single.description, "Moves layers.");
    EXPECT_EQ(single.shortcut, "v");
    EXPECT_FALSE(single.also_called);
    const Tip group = rail_tip({"Select", "Box.", 'M', std::nullopt, true});
    EXPECT_EQ(group.description, "Box. Right-click for more tools like this");

    l10n::set_ui_language(1);
    const Tip german = rail_tip({"Auswahl", "Rechteck.", 'M', std::nullopt, true});
    l10n::set_ui_language(0);
    ASSERT_TRUE(german.description);
    EXPECT_EQ(german.description->find("Right-click"), std::string::npos);
}
