// The Channels list's handlers: which channel shows alone, the saved-selection choice kept per
// tab, saving with the first free number, loading combined or dropped after a tab switch, a
// damaged saved selection said as such, stale indexes refused, and the tool rail's keys.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/channel_handlers.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app_ops/fixtures.h"
#include "records/saved_channels.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor {
namespace channel_handlers_test {
namespace {

using test_support::FakeToasts;

// Drives the Channels list handlers against a real editor with fake toasts, and reads back the
// picture, its history, the per-tab records and the toasts shown. Tests start from a Rig and open
// an 8 by 8 picture, which becomes the current tab; handlers then act on whichever tab is current.
// With a background executor, work waits until drain() runs, and the tests use that gap to switch
// tabs between asking and landing. Without one, results are read straight after the call. The
// saved selections are read from the document's kept resources, while the chosen row and the
// viewed channel live in records looked up by tab id.
struct Rig {
    FakeToasts toasts;
    tasks::ManualExecutor executor;
    // Declared after the toasts and the executor so that it is destroyed before them: the services
    // hold plain pointers to both.
    std::shared_ptr<Editor> editor;
    explicit Rig(bool background = false) {
        EditorServices s;
        s.toasts = &toasts;
        // Left unset by default, so a test that forgets to pass true has nothing to drain and sees
        // its results at once.
        if (background) s.executor = &executor;
        editor = Editor::create(s);
    }
    // Opens a picture and makes it current. Tests that open a second one keep the first tab's id
    // and look it up again rather than lean on the current tab.
    Editor::Tab& picture(raster::ColourMode mode = raster::ColourMode::rgb,
                         std::vector<records::SavedChannel> saved = {}) {
        raster::Document d = ops_test::document(8, 8, mode);
        // One value per colour channel plus alpha last: four for RGB, five for CMYK, two for the
        // rest. Red is 1 in the RGB fill, which the test that loads a colour channel as a
        // selection depends on.
        const std::vector<float> px =
            mode == raster::ColourMode::rgb    ? std::vector<float>{1, 0.5f, 0, 1}
            : mode == raster::ColourMode::cmyk ? std::vector<float>{0, 0, 0, 0, 1}
                                               : std::vector<float>{0.5f, 1};
        ops_test::add_pixel_layer(d, ops_test::image_with(mode, {0, 0, 8, 8}, px));
        // Written before the tab exists, so the saved selections belong to the picture as opened
        // and add no history step of their own.
        if (!saved.empty()) {
            EXPECT_TRUE(records::write_saved_channels(d, saved).ok());
        }
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
    // Reads the current tab, so after a switch it answers for the other picture.
    std::vector<records::SavedChannel> saved() {
        return records::read_saved_channels(editor->current_tab()->document().kept_resources);
    }
};

// One byte per pixel, 8 × 8 = 64. 255 means fully selected and 0 not selected.
records::SavedChannel square(std::string name, std::uint8_t value = 255) {
    return records::make_saved_channel(std::move(name), 8, 8, std::vector<std::uint8_t>(64, value));
}

// Channels count from 0, so RGB has 0 to 2 and asking for 3 falls back to all channels, while CMYK
// does have a 3. Gray shows none alone, not even its channel 0. An empty value stands for all
// channels.
TEST(ViewChannel, OnlyChannelsTheModeHasShowAlone) {
    const struct {
        raster::ColourMode mode;
        std::optional<unsigned> asked, shown;
    } cases[] = {
        {raster::ColourMode::rgb, 2, 2},
        {raster::ColourMode::rgb, 3, std::nullopt},
        {raster::ColourMode::cmyk, 3, 3},
        {raster::ColourMode::gray, 0, std::nullopt},
        {raster::ColourMode::rgb, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture(c.mode);
        r.editor->selection_paths().view_channel(c.asked);
        EXPECT_EQ(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel, c.shown);
    }
}

// A row id is "c" and a channel index, "a" and a saved selection index, or "all". Choosing a saved
// selection leaves the view alone, but a real change of view clears that choice.
TEST(ViewChannel, RowIdsChooseAChannelASavedSelectionOrAll) {
    Rig r;
    Editor::Tab& tab = r.picture();
    handlers::choose_channel_row(r.editor->selection_paths(), "c2");
    EXPECT_EQ(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel, 2u);
    handlers::choose_channel_row(r.editor->selection_paths(), "a0");
    EXPECT_EQ(
        r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_saved_channel, 0u);
    EXPECT_EQ(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel,
              2u);  // the viewed channel stays
    handlers::choose_channel_row(r.editor->selection_paths(),
                                 "c2");  // the same view again: the choice stays
    EXPECT_EQ(
        r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_saved_channel, 0u);
    // Unlike the repeated "c2", this moves the view from channel 2 to all, and so the saved
    // selection choice goes too.
    handlers::choose_channel_row(r.editor->selection_paths(), "all");
    EXPECT_FALSE(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel.has_value());
    EXPECT_FALSE(r.editor->selection_paths()
                     .channels_paths_choices()
                     .of(tab.id)
                     .selected_saved_channel.has_value());
    // No digits, a negative number, trailing text and a number too big for 64 bits. Each pass
    // first shows channel 1, so an empty result proves that the bad id itself brought back all
    // channels.
    for (const char* id : {"c", "c-1", "c1x", "c99999999999999999999"}) {
        handlers::choose_channel_row(r.editor->selection_paths(), "c1");
        handlers::choose_channel_row(r.editor->selection_paths(), id);
        EXPECT_FALSE(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel.has_value())
            << id;
    }
    // A leading plus sign is accepted and reads as 1. The loop above ended with all channels on
    // show, so the 1 can come from nowhere else.
    handlers::choose_channel_row(r.editor->selection_paths(), "c+1");
    EXPECT_EQ(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel, 1u);
}

TEST(ViewChannel, TheSavedSelectionChoiceBelongsToItsTab) {
    Rig r;
    r.picture(raster::ColourMode::rgb, {square("A"), square("B")});
    // Picks "B", index 1, in the first picture. The second picture has a single saved selection,
    // so a choice carried over would point past its end.
    handlers::choose_channel_row(r.editor->selection_paths(), "a1");
    r.picture(raster::ColourMode::rgb, {square("Only")});
    Editor::Tab& second = *r.editor->current_tab();
    EXPECT_FALSE(r.editor->selection_paths()
                     .channels_paths_choices()
                     .of(second.id)
                     .selected_saved_channel.has_value());
    // Delete on this tab with its own (empty) choice deletes nothing of either picture.
    handlers::delete_saved_selection(r.editor->selection_paths());
    // Counts the second picture's list, since that tab is current here.
    EXPECT_EQ(r.saved().size(), 1u);
    // Going back to the first tab finds its choice of 1 as it was left, untouched by the delete
    // made on the other tab.
    r.editor->activate_document_tab(0);
    EXPECT_EQ(r.editor->selection_paths()
                  .channels_paths_choices()
                  .of(r.editor->current_tab()->id)
                  .selected_saved_channel,
              1u);
}

// Numbers 1 and 3 are taken, so the new one is called 2, yet it goes to the end of the list at
// index 2 rather than between them.
TEST(SavedSelections, SavingTakesTheFirstFreeNumber) {
    Rig r;
    r.picture(raster::ColourMode::rgb, {square("Saved selection 1"), square("Saved selection 3")});
    handlers::save_selection(r.editor->selection_paths());
    EXPECT_EQ(r.toasts.last(), "There is no selection to save. Select something first.");
    EXPECT_EQ(r.saved().size(), 2u);
    // Covers columns 0 to 3 over the full height. In the saved bytes, index 0 is the pixel at
    // column 0 of the first row, inside, and index 7 is column 7 of the same row, outside.
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 4, 8}, 1));
    handlers::save_selection(r.editor->selection_paths());
    const auto saved = r.saved();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].name, "Saved selection 2");
    EXPECT_EQ(r.toasts.last(),
              "Selection saved as Saved selection 2. Find it under Layers, Channels.");
    EXPECT_EQ(r.editor->current_tab()->current_history_step().label, "Save selection");
    const auto bytes = records::load_saved_channel(saved[2], 8, 8);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value()[0], 255);
    EXPECT_EQ(bytes.value()[7], 0);
}

// The list holds at most 56. The names S0 to S55 take no "Saved selection" number, so it is the
// count alone that stands in the way.
TEST(SavedSelections, TheFiftySeventhIsRefused) {
    Rig r(true);
    std::vector<records::SavedChannel> many;
    for (int i = 0; i < 56; ++i) many.push_back(square("S" + std::to_string(i)));
    Editor::Tab& tab = r.picture(raster::ColourMode::rgb, many);
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 4, 8}, 1));
    // Counted after the selection change, so that a difference later could come from the save
    // alone.
    const std::size_t steps = tab.steps.size();
    handlers::save_selection(r.editor->selection_paths());
    r.executor.drain();
    EXPECT_EQ(tab.steps.size(), steps);
    EXPECT_EQ(r.saved().size(), 56u);
}

// The name must come from the list of the tab where the save was asked for. That tab holds 1 and
// 2, giving 3, whereas the picture on show at landing has none and would give a different number.
TEST(SavedSelections, TheToastNamesTheSelectionOfTheTabItWasSavedIn) {
    Rig r(true);
    const std::uint32_t first = r.picture(raster::ColourMode::rgb, {square("Saved selection 1"),
                                                                    square("Saved selection 2")})
                                    .id;
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 4, 8}, 1));
    handlers::save_selection(r.editor->selection_paths());
    // Another picture, with no saved selection, is shown by the time the save commits.
    r.picture(raster::ColourMode::rgb);
    // Gives the second picture a selection of its own, so a save that wrongly read the current tab
    // would have something to store there and would be caught.
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 2, 2}, 1));
    r.executor.drain();
    const auto kept =
        records::read_saved_channels(r.editor->tab_by_id(first)->document().kept_resources);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].name, "Saved selection 3");
    EXPECT_EQ(r.toasts.last(),
              "Selection saved as Saved selection 3. Find it under Layers, Channels.");
    // News of success goes away by itself. The refused delete further down shows a sticky toast
    // instead.
    EXPECT_FALSE(r.toasts.shown.back().sticky);
    EXPECT_TRUE(r.saved().empty());
}

TEST(SavedSelections, LoadingCombinesAndADamagedOneIsSaidAsSuch) {
    Rig r;
    records::SavedChannel damaged = square("Broken");
    // Half the bytes are cut off after the entry is built. It can still be written into the
    // picture, and the fault shows when it is loaded.
    damaged.data.resize(damaged.data.size() / 2);
    Editor::Tab& tab = r.picture(raster::ColourMode::rgb, {square("Left", 255), damaged});
    // Subtract with nothing selected: the loaded one becomes the selection.
    handlers::load_saved_selection(r.editor->selection_paths(), true, 0, 2);
    ASSERT_TRUE(tab.selection.has_value());
    EXPECT_EQ(ops_test::pixel(*tab.selection, 3, 3)[0], 1.0f);
    handlers::load_saved_selection(r.editor->selection_paths(), true, 0,
                                   2);  // now it takes everything away
    // Taking everything away may leave no selection at all or one with zero coverage; both count
    // as empty here.
    EXPECT_TRUE(!tab.selection || ops_test::pixel(*tab.selection, 3, 3)[0] == 0.0f);
    const std::size_t steps = tab.steps.size();
    handlers::load_saved_selection(r.editor->selection_paths(), true, 1, 0);
    EXPECT_EQ(r.toasts.last(), "That saved selection could not be read.");
    // Index 7 lies beyond the two entries and gets the same message as damaged data. Neither
    // refusal adds a history step.
    handlers::load_saved_selection(r.editor->selection_paths(), true, 7, 0);
    EXPECT_EQ(r.toasts.last(), "That saved selection could not be read.");
    EXPECT_EQ(tab.steps.size(), steps);
}

// The load is queued, another picture is opened, and then the queue runs. The result must land on
// neither tab, and the user is told nothing.
TEST(SavedSelections, ALoadIsDroppedAfterATabSwitch) {
    Rig r(true);
    Editor::Tab& first = r.picture(raster::ColourMode::rgb, {square("A")});
    const std::uint32_t first_id = first.id;
    handlers::load_saved_selection(r.editor->selection_paths(), true, 0, 0);
    r.picture();
    r.executor.drain();
    EXPECT_FALSE(r.editor->current_tab()->selection.has_value());
    EXPECT_FALSE(r.editor->tab_by_id(first_id)->selection.has_value());
    EXPECT_TRUE(r.toasts.shown.empty());
    // Back on the first tab with no switch in between, a load does land. Passing false makes index
    // 0 mean a colour channel instead of a saved selection.
    r.editor->activate_document_tab(0);
    handlers::load_saved_selection(r.editor->selection_paths(), false, 0,
                                   0);  // a colour channel: red is full here
    r.executor.drain();
    ASSERT_TRUE(r.editor->current_tab()->selection.has_value());
    EXPECT_NEAR(ops_test::pixel(*r.editor->current_tab()->selection, 1, 1)[0], 1.0f, 1e-6);
}

TEST(SavedSelections, StaleIndexesChangeNothingAndRenameCuts) {
    Rig r;
    Editor::Tab& tab = r.picture(raster::ColourMode::rgb, {square("A"), square("B")});
    const std::size_t steps = tab.steps.size();
    // A live reference into the tab's own record, so setting it plants a stale index and reading
    // it later shows what the handlers did to it.
    std::optional<std::size_t>& chosen =
        TabRecordsTesting::choices(r.editor->selection_paths()).of(tab.id).selected_saved_channel;
    handlers::delete_saved_selection(r.editor->selection_paths());  // nothing chosen
    EXPECT_TRUE(r.toasts.shown.empty());
    chosen = 5;
    handlers::delete_saved_selection(r.editor->selection_paths());
    EXPECT_EQ(r.toasts.last(), "There is nothing to change here.");
    EXPECT_TRUE(r.toasts.shown.back().sticky);
    EXPECT_EQ(chosen, 5u) << "a refused delete keeps the choice";
    // Renaming past the end is refused with the same words as the delete, and the step count below
    // covers both refusals.
    handlers::rename_saved_selection(*r.editor, "a9", "X");
    EXPECT_EQ(r.toasts.last(), "There is nothing to change here.");
    EXPECT_EQ(tab.steps.size(), steps);
    // Names are cut to 200 rather than refused: 250 letters go in and 200 are kept.
    handlers::rename_saved_selection(*r.editor, "a1", std::string(250, 'n'));
    EXPECT_EQ(r.saved()[1].name, std::string(200, 'n'));
    // Deleting index 0 moves the long-named one from index 1 to 0. The choice is cleared with it,
    // or it would now point at a selection the user never picked.
    handlers::choose_channel_row(r.editor->selection_paths(), "a0");
    handlers::delete_saved_selection(r.editor->selection_paths());
    ASSERT_EQ(r.saved().size(), 1u);
    EXPECT_EQ(r.saved()[0].name, std::string(200, 'n')) << "the second one stays";
    EXPECT_FALSE(r.editor->selection_paths()
                     .channels_paths_choices()
                     .of(tab.id)
                     .selected_saved_channel.has_value());
    EXPECT_EQ(tab.current_history_step().label, "Delete saved selection");
    // Passing true goes backwards: the deletion is one history step, and undoing it brings the
    // list back to two.
    r.editor->undo_redo(true, r.editor->now());
    EXPECT_EQ(r.saved().size(), 2u);
}

// The rail's keys are not the enum's names: "history-brush" gives paint_back and "poly-lasso"
// gives point_select. An unknown key leaves the current tool, which is why the "Brush" check
// expects the tool chosen just before.
TEST(ToolKeys, RailKeysSelectTheirToolExactly) {
    Rig r;
    handlers::select_tool_by_key(r.editor->command_roads(), "history-brush");
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::paint_back);
    handlers::select_tool_by_key(r.editor->command_roads(), "Brush");  // case differs: nothing
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::paint_back);
    handlers::select_tool_by_key(r.editor->command_roads(), "zoom");
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::zoom);
    handlers::select_tool_by_key(r.editor->command_roads(), "poly-lasso");
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::point_select);
}

}  // namespace
}  // namespace channel_handlers_test
}  // namespace corvel_app::editor
