#include "corvel_app/panels_view/panels_view.h"

#include <gtest/gtest.h>

namespace corvel_app::panels_view {
namespace {

TEST(PanelsView, ANewEditorShowsTheLayersTabWithThePanelsOut) {
    const corvel_app::panels_view::PanelsView v;
    EXPECT_EQ(v.side_panel_tab, 1);
    EXPECT_TRUE(v.panels_visible);
    EXPECT_EQ(v.layers_view, 0);
    EXPECT_EQ(v.layers_page(), 0);
    EXPECT_FALSE(v.learn_panel_open);
    EXPECT_EQ(v.inspector_tab_count, 3);
    EXPECT_FALSE(v.panel_resize);
}

TEST(PanelsView, APageThePanelLacksShowsTheLayers) {
    const struct {
        std::uint8_t stored, shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {200, 0}, {255, 0}};
    for (const auto& c : cases) {
        corvel_app::panels_view::PanelsView v;
        v.layers_view = c.stored;
        EXPECT_EQ(v.layers_page(), c.shown) << int(c.stored);
    }
}

}  // namespace
}  // namespace corvel_app::panels_view
