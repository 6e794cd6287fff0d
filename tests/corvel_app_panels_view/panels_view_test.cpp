// The side panels' view part on a bare change signal and a fake preferences road: the start, the
// tabs, the Layers page, the Learn panel, the edge drag and the text box, each user's change
// announced once as the panels' own kind, and the views' own reports announced by nobody.
#include "corvel_app/editor/panels_view_part.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace {

using panels_view::TextBoxFocus;

struct Rig {
    ChangeSignal changes;
    test_support::FakePreferencesEditing prefs;
    PanelsViewPart part{changes, prefs};
    std::vector<Change> heard;
    ChangeSignal::Token token = changes.subscribe([this](const Change& c) { heard.push_back(c); });
};

TEST(PanelsViewPart, ANewEditorShowsTheLayersTabWithThePanelsOut) {
    Rig r;
    EXPECT_EQ(r.part.side_panel_tab(), 1);
    EXPECT_TRUE(r.part.panels_visible());
    EXPECT_EQ(r.part.layers_view(), 0);
    EXPECT_EQ(r.part.layers_page(), 0);
    EXPECT_FALSE(r.part.learn_panel_open());
    EXPECT_EQ(r.part.inspector_tab_count(), 3);
    EXPECT_FALSE(r.part.panel_resize());
    EXPECT_FALSE(r.part.text_input());
    EXPECT_EQ(r.part.focus_text_box(), TextBoxFocus::none);
    EXPECT_FALSE(r.part.navigator_picture_size());
}

TEST(PanelsViewPart, APageThePanelLacksShowsTheLayers) {
    const struct {
        std::uint8_t stored, shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {200, 0}, {255, 0}};
    Rig r;
    for (const auto& c : cases) {
        r.part.show_layers_view(c.stored);
        EXPECT_EQ(r.part.layers_view(), c.stored);
        EXPECT_EQ(r.part.layers_page(), c.shown) << int(c.stored);
    }
    EXPECT_EQ(r.heard.size(), std::size(cases));
}

TEST(PanelsViewPart, EachChangeOfTheUserIsAnnouncedOnceAsThePanelsOwn) {
    Rig r;
    const struct {
        unsigned index;
        std::uint8_t shown;
    } tabs[] = {{0, 0}, {2, 2}, {3, 2}, {1000, 2}, {1, 1}};
    for (const auto& t : tabs) {
        r.part.select_inspector_tab(t.index);
        EXPECT_EQ(r.part.side_panel_tab(), t.shown) << t.index;
    }
    // A view that added a fourth tab makes it choosable.
    r.part.set_inspector_tab_count(4);
    r.part.select_inspector_tab(3);
    EXPECT_EQ(r.part.side_panel_tab(), 3);
    r.part.toggle_learn_panel();
    EXPECT_TRUE(r.part.learn_panel_open());
    r.part.toggle_learn_panel();
    EXPECT_FALSE(r.part.learn_panel_open());
    r.part.toggle_panels_visible();
    EXPECT_FALSE(r.part.panels_visible());
    r.part.show_panels_at(0);
    EXPECT_TRUE(r.part.panels_visible());
    EXPECT_EQ(r.part.side_panel_tab(), 0);
    ASSERT_EQ(r.heard.size(), std::size(tabs) + 5);
    for (const Change& c : r.heard) EXPECT_EQ(c, (Change{ChangeKind::panels, std::nullopt}));
}

TEST(PanelsViewPart, TheEdgeDragStoresEachWidthAndAnnouncesOnlyTheWidth) {
    Rig r;
    r.part.panel_resize_move(700);  // no drag under way
    r.part.panel_resize_end();
    EXPECT_EQ(r.prefs.writes, 0);
    EXPECT_TRUE(r.heard.empty());
    r.prefs.stored.panel_width = 900;
    r.part.panel_resize_start(1000);
    ASSERT_TRUE(r.part.panel_resize());
    EXPECT_EQ(r.part.panel_resize()->start_width, panels_view::panel_width_max);
    EXPECT_EQ(r.prefs.writes, 0);
    r.part.panel_resize_move(1100);
    EXPECT_EQ(r.prefs.stored.panel_width, panels_view::dragged_panel_width(1000, 560, 1100));
    EXPECT_LT(r.prefs.stored.panel_width, 560) << "moving right narrows the panel";
    r.part.panel_resize_move(900);
    EXPECT_EQ(r.prefs.stored.panel_width, 560) << "within the limits";
    EXPECT_EQ(r.prefs.writes, 2);
    r.part.panel_resize_end();
    EXPECT_FALSE(r.part.panel_resize());
    // The press, two moves and the release; nothing but the width and its edge changed.
    EXPECT_EQ(r.heard, (std::vector<Change>(4, Change{ChangeKind::panel_width, std::nullopt})));
    EXPECT_FALSE(canvas_change_kinds.any_of(ChangeKind::panels | ChangeKind::panel_width));
}

// The window's road hands the stored width to the preferences' observers, which announce it too:
// one move is still heard once.
struct AnnouncingPreferences : test_support::FakePreferencesEditing {
    ChangeSignal* changes = nullptr;
    void change_preferences(const std::function<void(shell::Preferences&)>& change) override {
        FakePreferencesEditing::change_preferences(change);
        changes->announce(ChangeKind::panel_width);
    }
};

TEST(PanelsViewPart, AMoveIsHeardOnceWhenThePreferencesRoadAnnouncesToo) {
    ChangeSignal changes;
    AnnouncingPreferences prefs;
    prefs.changes = &changes;
    PanelsViewPart part(changes, prefs);
    int heard = 0;
    const ChangeSignal::Token token = changes.subscribe([&](const Change&) { ++heard; });
    part.panel_resize_start(400);
    heard = 0;
    for (const float x : {390.f, 380.f, 370.f}) part.panel_resize_move(x);
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(prefs.stored.panel_width, panels_view::dragged_panel_width(400, 304, 370));
}

TEST(PanelsViewPart, TheTextBoxOpensOnTheLayersTabAndItsFocusIsTakenOnce) {
    Rig r;
    r.part.select_inspector_tab(2);
    r.part.start_text_input({7, "old"});
    r.heard.clear();
    r.part.open_text_box(TextBoxFocus::select_all);
    EXPECT_EQ(r.part.side_panel_tab(), 1);
    EXPECT_FALSE(r.part.text_input()) << "made afresh from the layer";
    EXPECT_EQ(r.heard, (std::vector<Change>{Change{ChangeKind::panels, std::nullopt}}));
    // What the text panel does with it at its render, announced by nobody.
    r.heard.clear();
    EXPECT_EQ(r.part.take_text_box_focus(), TextBoxFocus::select_all);
    EXPECT_EQ(r.part.take_text_box_focus(), TextBoxFocus::none);
    r.part.start_text_input({7, "Your text"});
    r.part.type_into_text_input(7, "typed");
    EXPECT_EQ(r.part.text_input()->text, "typed");
    r.part.type_into_text_input(8, "another layer's");
    EXPECT_EQ(r.part.text_input()->text, "typed");
    r.part.drop_text_input();
    EXPECT_FALSE(r.part.text_input());
    r.part.set_navigator_picture_size(std::pair<double, double>(180, 135));
    EXPECT_EQ(r.part.navigator_picture_size(), (std::pair<double, double>(180, 135)));
    EXPECT_TRUE(r.heard.empty());
}

}  // namespace
}  // namespace corvel_app::editor
