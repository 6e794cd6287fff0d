// The Canvas page's switches each store their own field; the recent colours round-trip.
#include "corvel_app/editor/chrome/small_handlers.h"

#include <gtest/gtest.h>

namespace {

using namespace corvel_app::editor::chrome;

TEST(SmallHandlers, EachSwitchStoresItsFieldOnly) {
    struct Case {
        const char* id;
        // A pointer to member lets one loop read and reset whichever field the case names.
        bool shell::Preferences::*field;
    };
    const Case cases[] = {{"brush-outline", &shell::Preferences::brush_outline},
                          {"smooth-zoom", &shell::Preferences::smooth_zoom},
                          {"hints", &shell::Preferences::hints},
                          {"backup", &shell::Preferences::backup_on_save},
                          {"pixel-grid", &shell::Preferences::pixel_grid}};
    for (const auto& c : cases) {
        const shell::Preferences before{};
        // Both values are tried because one of them equals the default, and a switch that stored
        // nothing would pass with that one.
        for (bool on : {false, true}) {
            shell::Preferences p = before;
            ASSERT_TRUE(set_canvas_switch(p, c.id, on)) << c.id;
            EXPECT_EQ(p.*c.field, on) << c.id;
            // With its own field put back, comparing the whole struct shows a write to any other
            // compared field.
            p.*c.field = before.*c.field;
            EXPECT_EQ(p, before) << c.id << " changed another field";
        }
    }
    shell::Preferences p;
    // An unknown id is refused and leaves the preferences at their defaults.
    EXPECT_FALSE(set_canvas_switch(p, "grid", true));
    EXPECT_EQ(p, shell::Preferences{});
}

TEST(SmallHandlers, RecentColours) {
    EXPECT_EQ(load_recent_colors(std::nullopt), shell::RecentColors{});
    shell::Preferences p;
    shell::RecentColors c{};
    // Filling slots 0 and 5 with a gap between them shows that positions survive too.
    c[0] = shell::Rgb{255, 0, 0};
    c[5] = shell::Rgb{1, 2, 3};
    store_recent_colors(p, c);
    EXPECT_EQ(load_recent_colors(p), c);
    EXPECT_EQ(keep_preview_result(42), 42);
}

}  // namespace
