// The editor's settings pages: their titles follow the UI language at the moment they are read,
// without building the page list again.
#include "corvel_app/editor/chrome/settings_pages.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"

namespace corvel_app::editor::chrome {
namespace {

TEST(SettingsPages, TitlesFollowTheLanguageOfTheMomentTheyAreRead) {
    const std::vector<EditorSettingsPage> pages = editor_settings_pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].key, "Canvas");
    EXPECT_EQ(pages[1].key, "Performance");
    const struct {
        std::uint8_t language;
        const char *canvas, *performance;
    } cases[] = {{0, "Canvas", "Performance"},
                 {1, "Arbeitsfl\u00e4che", "Leistung"},
                 {2, "Canevas", "Performances"},
                 {3, "Lienzo", "Rendimiento"},
                 {4, "V\u00e1szon", "Teljes\u00edtm\u00e9ny"},
                 {5, "Pl\u00e1tno", "V\u00fdkon"},
                 {6, "P\u00e2nz\u0103", "Performan\u021b\u0103"}};
    for (const auto& c : cases) {
        l10n::set_ui_language(c.language);
        EXPECT_EQ(settings_page_title_canvas(), c.canvas);
        EXPECT_EQ(settings_page_title_performance(), c.performance);
        // The list built before the switch reads the same texts.
        EXPECT_EQ(pages[0].title(), c.canvas);
        EXPECT_EQ(pages[1].title(), c.performance);
    }
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace corvel_app::editor::chrome
