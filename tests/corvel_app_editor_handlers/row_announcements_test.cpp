// What a click on a row of the History, Channels and Paths lists announces: each says once what
// it changed, the step it commits and the choice it clears heard together.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvel_app/editor/handlers/channel_handlers.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app_ops/fixtures.h"
#include "records/saved_channels.h"
#include "support/editor_rig.h"

namespace corvel_app::editor::handlers {
namespace {

// An editor with one open tab whose document has a pixel layer and two saved selections, A and B,
// so there are rows to click and one is left after a deletion.
struct Rig : test_support::EditorRig {
    Rig() {
        raster::Document d = ops_test::document(8, 8);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0.5f, 0, 1}));
        const auto square = [](std::string name) {
            // The mask has one byte per pixel, so its length must match the size: 8 x 8 = 64
            // bytes, all at 255.
            return records::make_saved_channel(std::move(name), 8, 8,
                                               std::vector<std::uint8_t>(64, 255));
        };
        // The channels go into the document before it becomes a tab, so they are part of its
        // opened state and not a step. EXPECT is used because googletest's fatal assertions cannot
        // be used in a constructor.
        EXPECT_TRUE(records::write_saved_channels(d, {square("A"), square("B")}).ok());
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    }
    // Looks up the current tab's choices at each call, so a listener that calls it sees the state
    // at that moment. A tab must be open.
    const ChannelsPathsChoice& panels() {
        return editor->selection_paths().channels_paths_choices().of(editor->current_tab()->id);
    }
};

TEST(RowAnnouncements, EachRowClickIsHeardOnce) {
    using K = ChangeKind;
    struct Case {
        const char* what;
        // Optional preparation, left empty where the click needs none; the loop tests it because
        // calling an empty std::function throws.
        std::function<void(Rig&)> before;
        std::function<void(Rig&)> click;
        ChangeKinds heard;
    };
    const Case cases[] = {
        {"a saved selection chosen",
         {},
         [](Rig& r) { choose_channel_row(r.editor->selection_paths(), "a1"); },
         K::layers},
        {"the chosen saved selection deleted",
         [](Rig& r) { choose_channel_row(r.editor->selection_paths(), "a1"); },
         [](Rig& r) { delete_saved_selection(r.editor->selection_paths()); },
         K::picture | step_change_kinds},
        {"the work path chosen",
         {},
         [](Rig& r) { select_path_row(r.editor->selection_paths(), "w"); },
         K::overlay | K::layers},
        {"the history brush's source",
         {},
         [](Rig& r) { set_history_brush_source(r.editor->history_tab_roads(), &r.toasts); },
         K::history},
        {"a recording started",
         {},
         [](Rig& r) { r.editor->actions_part().start_recording(); },
         K::history},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps one row's choice or a started recording from affecting the
        // next.
        Rig r;
        if (c.before) c.before(r);
        // The preparation has already run outside the listening, so its own announcement is not
        // counted; only the click is heard.
        const std::vector<Change> heard = r.heard_during([&] { c.click(r); });
        // Two announcements that together carry the right kinds would still fail here. Deleting
        // the chosen row, for example, must report the picture and the step in a single change.
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kinds, c.heard)
            << c.what << ": heard " << heard[0].kinds.bits() << ", not " << c.heard.bits();
    }
}

TEST(RowAnnouncements, DeletingTheChosenSavedSelectionClearsTheChoiceWithTheStep) {
    Rig r;
    choose_channel_row(r.editor->selection_paths(), "a0");
    std::vector<std::optional<std::size_t>> chosen_when_heard;
    // Subscribed after the row is chosen, so the list records only what the deletion announces.
    // Each entry is the choice as a panel would read it while handling that change.
    const ChangeSignal::Token token = r.editor->changes().subscribe(
        [&](const Change&) { chosen_when_heard.push_back(r.panels().selected_saved_channel); });
    delete_saved_selection(r.editor->selection_paths());
    ASSERT_FALSE(chosen_when_heard.empty());
    // The first announcement is the one that matters: if the choice were cleared only afterwards,
    // a panel would redraw with a chosen row that no longer exists.
    EXPECT_FALSE(chosen_when_heard.front().has_value()) << "the list shows no row chosen";
    EXPECT_EQ(
        records::read_saved_channels(r.editor->current_tab()->document().kept_resources).size(),
        1u);
}

}  // namespace
}  // namespace corvel_app::editor::handlers
