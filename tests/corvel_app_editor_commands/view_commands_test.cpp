// The View commands' switches and guides, and the repeat of the last filter.
#include <gtest/gtest.h>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app_ops/fixtures.h"
#include "records/doc_extra.h"
#include "support/editor_rig.h"

namespace corvel_app::editor::commands {
namespace view_commands_test {
namespace {

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;
// The preference change is routed into this rig's own record, so a test can read the effect of a
// command directly. The callback captures this, which ties it to the rig's address, so a rig must
// not be copied or moved while its editor is in use.
struct Rig : test_support::EditorRig {
    shell::Preferences preferences;
    Rig() : test_support::EditorRig(true) {
        editor->set_preferences_change(
            [this](const std::function<void(shell::Preferences&)>& change) {
                change(preferences);
            });
    }
    // The opaque layer covers x from 0 to 7 of a picture 16 wide, which leaves a hard edge at x =
    // 8 for the blur test. This open hides the base rig's, hence the qualified call.
    Editor::Tab& open() {
        raster::Document d = ops_test::document(16, 16);
        const std::uint32_t id = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 16}, {1, 1, 1, 1}));
        return test_support::EditorRig::open(std::move(d), id);
    }
};

// The flags are pointers to members, so one loop can read a different field for each command.
// Values are compared with a copy taken before the first run, which keeps the test independent of
// each flag's default.
TEST(ViewCommands, SwitchesFlipTheirPreferenceAndBackAgain) {
    struct Case {
        std::string_view command;
        bool shell::Preferences::*flag;
    };
    const Case cases[] = {{names::ToggleGrid, &shell::Preferences::grid},
                          {names::ToggleRulers, &shell::Preferences::rulers},
                          {names::ToggleSnap, &shell::Preferences::snap},
                          {names::LockGuides, &shell::Preferences::lock_guides},
                          {names::ToggleGuides, &shell::Preferences::guides},
                          {names::TogglePixelGrid, &shell::Preferences::pixel_grid},
                          {names::ToggleNavigator, &shell::Preferences::navigator}};
    for (const Case& c : cases) {
        Rig r;
        const shell::Preferences before = r.preferences;
        r.run(c.command);
        EXPECT_NE(r.preferences.*c.flag, before.*c.flag) << c.command;
        r.run(c.command);
        EXPECT_EQ(r.preferences.*c.flag, before.*c.flag) << c.command;
    }
    Rig r;
    // Panel visibility is read from the panels view part and not from a preference, so this switch
    // stays out of the table.
    r.run(names::TogglePanels);
    EXPECT_FALSE(r.editor->panels_view_part().panels_visible());
}

TEST(ViewCommands, ClearGuidesIsAStepOrARefusal) {
    Rig r;
    Editor::Tab& tab = r.open();
    // With no guides set, the command leaves the opened step alone in the list and answers with a
    // toast.
    r.run(names::ClearGuides);
    EXPECT_EQ(tab.steps.size(), 1u);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_EQ(r.toasts.shown[0].text, "There is nothing to change here.");
    raster::Document d = tab.document().shallow_clone();
    records::DocExtra extra;
    extra.guides = {{true, 3}};
    // The work path shares a record with the guides. It is set here to show that clearing the
    // guides rewrites only their part of that record.
    extra.work_path = "M1,1 L2,2";
    records::store_doc_extra(d, extra);
    r.editor->commit_document("g", std::move(d), {tab.active_layer, tab.selection}, std::nullopt);
    r.run(names::ClearGuides);
    EXPECT_EQ(tab.steps.back().label, "Guide");
    EXPECT_TRUE(records::doc_extra(tab.document()).guides.empty());
    EXPECT_EQ(records::doc_extra(tab.document()).work_path, extra.work_path);
}

TEST(ViewCommands, RepeatFilterRunsTheLastFilterAsAStep) {
    Rig r;
    Editor::Tab& tab = r.open();
    r.run(names::RepeatFilter);  // no filter applied yet
    // Draining before the count shows that no filter job was queued either, not just that none had
    // finished yet.
    r.executor.drain();
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_TRUE(r.toasts.shown.empty());

    r.editor->commands_keeping().set_last_filter(actions::AnyFilter{0, {10}});  // Blur, radius 10
    r.editor->actions_part().start_recording();
    r.toasts.shown.clear();  // "Recording started"
    r.run(names::RepeatFilter);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    // The toast appears as soon as the command runs, while the step arrives only once the executor
    // is drained.
    EXPECT_EQ(r.toasts.shown[0].text, "Applying Blur…");
    r.executor.drain();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Blur");
    // Only the repeated filter is counted, since it was set as the last filter before the
    // recording started.
    EXPECT_EQ(r.editor->actions_part().recording()->size(), 1u);
    // The sharp edge at x = 8 is soft now.
    const auto edge = ops_test::pixel(*tab.document().layers[0].content_image(), 8, 8);
    // Index 3 is the alpha. At x = 8 it was 0 before the blur, just outside the layer, and next to
    // full alpha at x = 7, so a value strictly between the two limits means that the blur mixed
    // both sides.
    EXPECT_GT(edge[3], 0.05f);
    EXPECT_LT(edge[3], 0.95f);
}

}  // namespace
}  // namespace view_commands_test
}  // namespace corvel_app::editor::commands
