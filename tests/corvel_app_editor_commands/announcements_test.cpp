// What the commands and the canvas's input announce: each says once what it changed (the view
// moved, the colours, a switch drawn over the picture, the panels, a channel shown, a selection
// taken, a pan held or let go, a tool's corners), never a change of everything.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/commands/canvas_input.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"
#include "tools/tool_table.h"

namespace corvel_app::editor::commands {
namespace announcements_test {
namespace {

struct Rig : test_support::EditorRig {
    canvas::view::TileCanvas canvas;
    shell::Preferences preferences;
    Rig() {
        *canvas.bounds = canvas::view::CanvasBounds{0, 0, 400, 300};
        canvas.view.view_width = 400;
        canvas.view.view_height = 300;
        editor->canvas_refresh().attach_canvas(canvas);
        editor->set_preferences_change(
            [this](const std::function<void(shell::Preferences&)>& change) {
                change(preferences);
            });
        raster::Document d = ops_test::document(16, 16);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 16}, {1, 0.5f, 0.2f, 1}));
        open_top(std::move(d));
    }
};

TEST(CommandAnnouncements, EachCommandSaysOnceWhatItChanged) {
    using K = ChangeKind;
    struct Case {
        const char* what;
        std::function<void(Rig&)> before;
        std::function<void(Rig&)> change;
        ChangeKinds heard;  // the one change announced
    };
    const auto run = [](std::string_view name, std::optional<std::uint64_t> data = {}) {
        return [name, data](Rig& r) { r.run(name, data); };
    };
    const auto select_some = [](Rig& r) {
        r.editor->current_tab()->selection = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
    };
    const Case cases[] = {
        {"zoomed in", {}, run(names::ZoomIn), K::view},
        {"turned", {}, run(names::RotateViewRight), K::view},
        {"the actual size", {}, run(names::ActualSize), K::view},
        {"the colours swapped",
         {},
         [](Rig& r) { r.editor->canvas_tools().swap_colours(); },
         K::colours},
        {"the default colours",
         {},
         [](Rig& r) { r.editor->canvas_tools().default_colours(); },
         K::colours},
        {"the grid switched on", {}, run(names::ToggleGrid), K::overlay},
        {"the panels hidden", {}, run(names::TogglePanels), K::panels},
        {"a channel shown alone", {}, run(names::ViewChannel, 1), K::picture | K::layers},
        {"deselected", select_some, run(names::Deselect),
         K::picture | K::selection | step_change_kinds},
        {"all selected", {}, run(names::SelectAll), K::picture | K::selection | step_change_kinds},
        {"the quick mask shown", [](Rig& r) { r.editor->canvas_tools().select_tool(Tool::brush); },
         run(names::ToggleQuickMask), K::picture | K::status},
        {"the wheel panned",
         {},
         [](Rig& r) {
             WheelEvent wheel;
             wheel.dy = 30;
             canvas_wheel(r.editor->canvas_view(), wheel);
         },
         K::view},
        {"pinched",
         {},
         [](Rig& r) { canvas_pinch(r.editor->canvas_view(), 10, 10, 0.5); },
         K::view},
        {"the middle button pressed",
         {},
         [](Rig& r) { canvas_middle_press(r.editor->canvas_tools(), 5, 5); },
         K::overlay},
        {"the space bar held",
         {},
         [](Rig& r) { canvas_key_down(*r.editor, "space", {}); },
         K::overlay},
        {"the brush made larger", [](Rig& r) { r.editor->canvas_tools().select_tool(Tool::brush); },
         [](Rig& r) { canvas_key_down(*r.editor, "]", {}); }, K::tool},
        {"the space bar let go", [](Rig& r) { r.editor->canvas_tools().set_space_held(true); },
         [](Rig& r) { canvas_key_up(r.editor->canvas_tools(), "space"); }, K::overlay},
        {"the corners dropped",
         [](Rig& r) {
             CanvasToolsTesting::held(r.editor->canvas_tools()).polygon_points = {{1, 1}, {5, 1}};
         },
         [](Rig& r) { cancel_tool(*r.editor); }, K::overlay},
    };
    for (const Case& c : cases) {
        Rig r;
        if (c.before) c.before(r);
        const std::vector<Change> heard = r.heard_during([&] { c.change(r); });
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kinds, c.heard)
            << c.what << ": heard " << heard[0].kinds.bits() << ", not " << c.heard.bits();
    }
}

// A selection taken from a command and one taken from a layer's plane go the same road: a new
// step drops the sheet's preview and says once that the picture, the outline and the window
// changed, also when the history is full and its oldest step goes. Only the plane's road speaks
// when nothing changed: the layer row that asked shows again, while a command that changed
// nothing stays silent.
TEST(CommandAnnouncements, ASelectionStepIsHeardOnceAndAnUnchangedOneOnlyFromAPlane) {
    using K = ChangeKind;
    const ChangeKinds step = K::picture | K::selection | step_change_kinds;
    enum class Before { none, selected, selected_history_full };
    struct Case {
        const char* what;
        Before before;
        std::function<void(Rig&)> change;
        bool stepped;
        std::optional<ChangeKinds> heard;  // none: nothing announced
    };
    const auto some = [] { return ops_test::selection_with({0, 0, 4, 4}, 1.0f); };
    const auto nothing = [](Rig& r) { return Selection::new_mask_filled(r.editor->tile_pool, 0); };
    const auto command = [](std::optional<Selection> s) {
        return [s](Rig& r) { r.editor->selection_paths().commit_selection("Selection", s); };
    };
    const Case cases[] = {
        {"a command selects", Before::none, command(some()), true, step},
        {"a command deselects", Before::selected, command(std::nullopt), true, step},
        {"a command deselects with the history full", Before::selected_history_full,
         command(std::nullopt), true, step},
        {"a command deselects nothing", Before::none, command(std::nullopt), false, std::nullopt},
        {"a plane selects", Before::none,
         [&](Rig& r) { r.editor->layer_queue().select_plane("Select", some()); }, true, step},
        {"an empty plane over nothing selected", Before::none,
         [&](Rig& r) { r.editor->layer_queue().select_plane("Select", nothing(r)); }, false, step},
    };
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = *r.editor->current_tab();
        if (c.before == Before::selected_history_full) {
            // Each step costs at least 1 KiB: two fill this history.
            tab.history_budget = 1500;
            r.editor->selection_paths().commit_selection("Selection", some());
            ASSERT_EQ(tab.steps.size(), 2u);
        } else if (c.before == Before::selected) {
            tab.selection = some();
        }
        r.editor->preview_part().show(tab.document().shallow_clone());
        const std::uint64_t changes = tab.change_count;
        const std::vector<Change> heard = r.heard_during([&] { c.change(r); });
        EXPECT_EQ(tab.change_count != changes, c.stepped) << c.what;
        if (!c.heard) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kinds, *c.heard) << c.what;
        if (c.stepped) {
            EXPECT_FALSE(r.editor->preview_part().document()) << c.what;
        }
    }
}

// The status bar's report lasts its time on the editor's clock and says so once, as a change of
// the window; its end is read, not announced.
TEST(StatusReport, ShowsForItsTimeAndAnnouncesTheWindowOnce) {
    struct Clock : ClockPort {
        Instant at{std::chrono::seconds(100)};
        Instant now() const override { return at; }
        std::int64_t wall_seconds() const override { return 0; }
    } clock;
    ChangeSignal changes;
    std::vector<Change> heard;
    auto token = changes.subscribe([&](const Change& c) { heard.push_back(c); });
    StatusPart status(changes, clock);
    EXPECT_FALSE(status.current_status_message());
    EXPECT_FALSE(status.status_message_until());
    status.show_status_message("Copied");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].kinds.within(ChangeKind::status));
    EXPECT_EQ(status.current_status_message(), "Copied");
    EXPECT_EQ(status.status_message_until(), clock.at + status_message_for);
    clock.at += status_message_for - std::chrono::milliseconds(1);
    EXPECT_EQ(status.current_status_message(), "Copied") << "still within its time";
    clock.at += std::chrono::milliseconds(1);
    EXPECT_FALSE(status.current_status_message()) << "gone when its time is up";
    status.show_status_message("Pasted", std::chrono::milliseconds(150));
    EXPECT_EQ(status.status_message_until(), clock.at + std::chrono::milliseconds(150));
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace announcements_test
}  // namespace corvel_app::editor::commands
