// What "Show me" of each Learn guide does to the editor once its sample shows, and which coach
// mark it points with.
#include "corvel_app/editor/chrome/learn_show_me.h"
#include "corvel_app/editor/editor.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace {

using test_support::NullCanvas;

// Each row names a follow-up, the tool or side panel tab it must set, and the coach mark it must
// return. A row sets a tool, a tab or neither, never both.
TEST(LearnShowMe, EachFollowUpSetsItsToolOrTabAndNamesItsAnchor) {
    // The language is shared by the whole test program. It is remembered here and put back at the
    // end, since the titles below are compared in English first and in German later.
    const std::uint8_t saved = l10n::ui_language();
    l10n::set_ui_language(0);
    NullCanvas canvas;
    EditorServices s;
    // The services hold a plain pointer, so the canvas is declared before the editors and outlives
    // them.
    s.canvas = &canvas;
    struct Case {
        const char* follow_up;
        std::optional<Tool> tool;  // none: the tool stays
        int tab;                   // -1: the side panel stays
        const char* anchor;
        const char* title;
    } cases[] = {
        {"crop", Tool::crop, -1, "tool: crop", "Crop"},
        {"spots", Tool::remove_spots, -1, "tool: heal", "Remove spots"},
        {"repair", Tool::remove_spots, -1, "tool: heal", "Remove spots"},
        {"select", Tool::paint_select, -1, "tool: quick-select", "Select by painting"},
        {"background", Tool::paint_select, -1, "tool: quick-select", "Select by painting"},
        {"text", Tool::text, -1, "tool: text", "Text"},
        {"layers", {}, 1, "inspector", "Layers"},
        {"mask", {}, 1, "inspector", "Paint the mask"},
        {"brighten", {}, 0, "inspector", "Adjust"},
        {"colour", {}, 0, "inspector", "Adjust"},
        {"tools", {}, -1, "rail", "Your tools"},
    };
    for (const Case& c : cases) {
        // A new editor for each row keeps the tool and the tab of one follow-up from hiding a
        // failure in the next.
        auto editor = Editor::create(s);
        // No row picks tab 2, so a tab that was set can be told from one that was left alone. The
        // toggle then hides the panels, so a row with a tab also has to bring them back.
        editor->panels_view_part().show_panels_at(2);
        editor->panels_view_part().toggle_panels_visible();
        const Tool before = editor->tool_state().tool();
        int heard = 0;
        // Subscribed only after the panels are set up, so that the counter hears nothing but the
        // follow-up's own changes.
        const ChangeSignal::Token token =
            editor->changes().subscribe([&](const Change&) { ++heard; });
        const auto mark = apply_show_me_follow_up(
            editor->panels_view_part(), editor->canvas_tools(), editor->changes(), c.follow_up);
        // Stops the test if there is no mark, because the lines below read through it.
        ASSERT_TRUE(mark) << c.follow_up;
        // The tool or the tab came as one change; pointing at the rail changes nothing.
        EXPECT_EQ(heard, c.tool || c.tab >= 0 ? 1 : 0) << c.follow_up;
        EXPECT_EQ(mark->anchor, c.anchor) << c.follow_up;
        EXPECT_EQ(mark->title, c.title) << c.follow_up;
        EXPECT_FALSE(mark->body.empty()) << c.follow_up;
        // A row without a tool expects the one chosen before the call.
        EXPECT_EQ(editor->tool_state().tool(), c.tool.value_or(before)) << c.follow_up;
        if (c.tab >= 0) {
            EXPECT_TRUE(editor->panels_view_part().panels_visible()) << c.follow_up;
            EXPECT_EQ(editor->panels_view_part().side_panel_tab(), c.tab) << c.follow_up;
        } else {
            EXPECT_EQ(editor->panels_view_part().side_panel_tab(), 2) << c.follow_up;
        }
    }
    // The guides without a coach mark change nothing.
    for (const char* none : {"", "open", "save", "zebra"}) {
        // An empty name and an unknown one must behave like the guides that have no mark: no
        // result and the same tool.
        auto editor = Editor::create(s);
        const Tool before = editor->tool_state().tool();
        EXPECT_FALSE(apply_show_me_follow_up(editor->panels_view_part(), editor->canvas_tools(),
                                             editor->changes(), none))
            << none;
        EXPECT_EQ(editor->tool_state().tool(), before) << none;
    }
    // The "background" mark has its own text, the texts follow the language.
    auto editor = Editor::create(s);
    // Both follow-ups share the tool, the anchor and the title, so only the body can tell their
    // marks apart.
    EXPECT_NE(apply_show_me_follow_up(editor->panels_view_part(), editor->canvas_tools(),
                                      editor->changes(), "background")
                  ->body,
              apply_show_me_follow_up(editor->panels_view_part(), editor->canvas_tools(),
                                      editor->changes(), "select")
                  ->body);
    l10n::set_ui_language(1);
    // The same editor answers in German now, so the texts are looked up at each call and not kept
    // from an earlier one.
    EXPECT_EQ(apply_show_me_follow_up(editor->panels_view_part(), editor->canvas_tools(),
                                      editor->changes(), "crop")
                  ->title,
              "Zuschneiden");
    l10n::set_ui_language(saved);
}

}  // namespace
}  // namespace corvel_app::editor
