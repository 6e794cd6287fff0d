// Saving the selection and showing one channel are reachable from a menu command and from the
// Channels list; whichever road the user takes, the picture, its history, its saved selections,
// the channel on show and what the user is told come out the same. Each case runs on a fresh
// editor per road, and each outcome is also held against what the case expects, so two roads
// that went wrong the same way still fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/channel_handlers.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app_ops/fixtures.h"
#include "records/saved_channels.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor {
namespace channel_roads_test {
namespace {

using test_support::CountingCanvas;
using test_support::FakeToasts;

// Performs one action either through the registered menu command or through the call behind the
// Channels list, as Road says, and reduces what happened to an outcome that can be compared.
// save_by and view_by each build a fresh Rig, prepare a picture, act and collect; the table tests
// call them once per road. Background work sits in the manual executor until it is drained, so
// outcomes are read after that. Two further tests look at the time in between: what is said while
// a save is waiting, and what becomes of a load whose editor has gone.
enum class Road { menu, channels_list };

struct Rig {
    CountingCanvas canvas;
    FakeToasts toasts;
    tasks::ManualExecutor executor;
    // Last member, so it goes first on destruction, while the canvas, toasts and executor it was
    // given by address still exist.
    std::shared_ptr<Editor> editor;
    explicit Rig(bool background) {
        EditorServices s;
        s.canvas = &canvas;
        s.toasts = &toasts;
        if (background) s.executor = &executor;
        editor = Editor::create(s);
        // A background job's refusal comes as a file notice; the user reads it where the toasts
        // are, so it is kept in their order.
        editor->files_part().change_file_services([&](FileServices& s) {
            // Captures this, so a Rig has to stay where it was built. The sticky flag is carried
            // over as well, because last_sticky is part of the outcome being compared.
            s.notice = [this](FileNotice n) {
                toasts.show(ToastRequest{std::move(n.text), n.sticky, {}, {}});
            };
        });
    }
    // Finds the handler by name in the command table and runs the first match. FAIL() returns from
    // the function, which therefore has to return void, and it keeps a missing command from
    // passing as one that did nothing.
    void run(std::string_view name, std::optional<std::uint64_t> data) {
        for (const auto& [n, h] : commands::command_handlers())
            if (n == name) return h(*editor, commands::Command{std::string(name), data});
        FAIL() << "no handler for " << name;
    }
    Editor::Tab& picture(raster::ColourMode mode, std::size_t saved_before) {
        raster::Document d = ops_test::document(8, 8, mode);
        // The colour channels of the mode plus one for alpha, all at one half, so any mode can be
        // filled without a table.
        std::vector<float> px(raster::colour_channels(mode) + 1, 0.5f);
        ops_test::add_pixel_layer(d, ops_test::image_with(mode, {0, 0, 8, 8}, px));
        std::vector<records::SavedChannel> saved;
        // Numbers 1, 3, 4, … taken: the first free one is 2.
        for (std::size_t i = 0; i < saved_before; ++i)
            saved.push_back(
                records::make_saved_channel("Saved selection " + std::to_string(i == 0 ? 1 : i + 2),
                                            8, 8, std::vector<std::uint8_t>(64, 255)));
        if (!saved.empty()) {
            EXPECT_TRUE(records::write_saved_channels(d, saved).ok());
        }
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
};

// The defaulted comparison takes in every field, so a field added here is compared between the
// roads at once.
struct SaveOutcome {
    std::vector<std::string> steps, saved, told;  // told: every toast but the progress notice
    bool last_sticky = false, preview_kept = false;
    bool operator==(const SaveOutcome&) const = default;
};

// Lets a failed EXPECT_EQ print both outcomes in words. Fields are listed by hand, so a new one
// has to be added here too.
std::ostream& operator<<(std::ostream& os, const SaveOutcome& o) {
    os << "steps:";
    for (const auto& s : o.steps) os << " [" << s << "]";
    os << " saved:";
    for (const auto& s : o.saved) os << " [" << s << "]";
    os << " told:";
    for (const auto& s : o.told) os << " [" << s << "]";
    return os << " sticky " << o.last_sticky << " preview " << o.preview_kept;
}

// Matches at position 0 only, so a message with the word further in is kept. The progress notice
// is left out because just one of the roads shows it, which would make equal outcomes differ.
bool is_progress(const std::string& text) {
    return text.rfind("Applying ", 0) == 0;
}

struct SaveCase {
    const char* name;
    // Selection and preview take effect only with a tab, since save_by sets them up inside that
    // branch.
    bool background, tab, selection, preview;
    std::size_t saved_before;
    // What the user must see: the new saved selection (empty: none made) and the last toast.
    std::string made, last_toast;
};

// Prepares, acts by the given road, drains, and then collects. Nothing is checked here, so both
// outcomes reach the caller whole.
SaveOutcome save_by(Road road, const SaveCase& c) {
    Rig r(c.background);
    if (c.tab) {
        r.picture(raster::ColourMode::rgb, c.saved_before);
        if (c.selection)
            r.editor->selection_paths().apply_selection_change(
                "Select", ops_test::selection_with({0, 0, 4, 8}, 1));
        // Put up after the selection is made, so it is still on show when the save starts and the
        // save is what has to remove it.
        if (c.preview) r.editor->preview_part().show(ops_test::document(8, 8));
    }
    if (road == Road::menu)
        r.run(commands::names::SaveSelection, std::nullopt);
    else
        handlers::save_selection(r.editor->selection_paths());
    // Harmless in the cases without background, where the editor was never given this executor and
    // nothing is queued in it.
    r.executor.drain();
    SaveOutcome o;
    // With no picture open, steps and saved stay empty and only what was told can be compared.
    if (const Editor::Tab* tab = r.editor->current_tab()) {
        for (const auto& step : tab->steps) o.steps.push_back(step.label);
        for (const auto& s : records::read_saved_channels(tab->document().kept_resources))
            o.saved.push_back(s.name);
    }
    for (const auto& t : r.toasts.shown)
        if (!is_progress(t.text)) o.told.push_back(t.text);
    // Looks at the very last toast, progress notices included; after the drain that is expected to
    // be the result of the save.
    o.last_sticky = !r.toasts.shown.empty() && r.toasts.shown.back().sticky;
    o.preview_kept = r.editor->preview_part().document().has_value();
    return o;
}

TEST(ChannelRoads, SavingTheSelectionComesOutTheSameFromTheMenuAndTheChannelsList) {
    const std::string none = "There is no selection to save. Select something first.";
    const auto saved_as = [](const std::string& n) {
        return "Selection saved as " + n + ". Find it under Layers, Channels.";
    };
    // With two saved before, numbers 1 and 3 are taken and 2 is made. With 56, number 2 is still
    // free, so it is the length of the list that refuses. No picture and no selection get the same
    // words.
    const SaveCase cases[] = {
        {"no picture", true, false, false, false, 0, "", none},
        {"no selection", true, true, false, false, 0, "", none},
        {"no selection, no background", false, true, false, false, 0, "", none},
        {"first save", true, true, true, false, 0, "Saved selection 1",
         saved_as("Saved selection 1")},
        {"first save, no background", false, true, true, false, 0, "Saved selection 1",
         saved_as("Saved selection 1")},
        {"a gap in the numbers", true, true, true, false, 2, "Saved selection 2",
         saved_as("Saved selection 2")},
        {"a preview on show", true, true, true, true, 0, "Saved selection 1",
         saved_as("Saved selection 1")},
        {"the list is full", true, true, true, false, 56, "", "That is too large."},
        {"the list is full, no background", false, true, true, false, 56, "", "That is too large."},
    };
    for (const SaveCase& c : cases) {
        const SaveOutcome menu = save_by(Road::menu, c), list = save_by(Road::channels_list, c);
        // Once the two are equal, the checks below need to read only the menu's outcome to hold
        // for both.
        EXPECT_EQ(menu, list) << c.name;
        // Has to stop the test, because the next line takes the last element.
        ASSERT_FALSE(menu.told.empty()) << c.name;
        EXPECT_EQ(menu.told.back(), c.last_toast) << c.name;
        EXPECT_FALSE(menu.preview_kept && c.selection) << c.name << ": the preview goes first";
        const bool made = !c.made.empty();
        EXPECT_EQ(menu.saved.size(), c.saved_before + (made ? 1 : 0)) << c.name;
        if (made) {
            EXPECT_EQ(menu.saved.back(), c.made) << c.name;
            EXPECT_EQ(menu.steps.back(), "Save selection") << c.name;
            EXPECT_FALSE(menu.last_sticky) << c.name;
        } else if (c.tab) {
            // Reached only with a picture open. Without one the list of steps is empty and has no
            // last element to read.
            EXPECT_NE(menu.steps.back(), "Save selection") << c.name << ": no step";
        }
    }
}

// Looks at the toasts twice: before the drain, when the save is still waiting, and after it, when
// both roads must end with the same message.
TEST(ChannelRoads, OnlyTheChannelsListSaysABackgroundSaveIsUnderWay) {
    // The list's button gives no other sign of work; the menu's command is its own.
    for (const Road road : {Road::menu, Road::channels_list}) {
        Rig r(true);
        r.picture(raster::ColourMode::rgb, 0);
        r.editor->selection_paths().apply_selection_change(
            "Select", ops_test::selection_with({0, 0, 4, 8}, 1));
        if (road == Road::menu)
            r.run(commands::names::SaveSelection, std::nullopt);
        else
            handlers::save_selection(r.editor->selection_paths());
        // The check for an empty list comes first because the menu road may have shown nothing
        // yet.
        const bool said = !r.toasts.shown.empty() && r.toasts.last() == "Applying Save selection…";
        EXPECT_EQ(said, road == Road::channels_list);
        r.executor.drain();
        EXPECT_EQ(r.toasts.last(),
                  "Selection saved as Saved selection 1. Find it under Layers, Channels.");
    }
}

TEST(ChannelRoads, ASavedSelectionReadAfterTheEditorHasGoneLandsNowhere) {
    // The read holds the selection part weakly: it goes with the editor, and the landing that
    // follows finds nothing to change.
    Rig r(true);
    r.picture(raster::ColourMode::rgb, 1);
    handlers::load_saved_selection(r.editor->selection_paths(), true, 0, 0);
    // Taken before the reset, as a weak handle, so the test itself does not keep the part alive.
    // If it has not expired after the reset, something else, such as the queued read, still owns
    // it.
    const std::weak_ptr<SelectionPathsPart> part = r.editor->selection_paths_handle();
    r.editor.reset();
    EXPECT_TRUE(part.expired());
    // Runs the read with its editor already gone. The executor and toasts belong to the Rig and
    // are still there to use and inspect.
    r.executor.drain();
    EXPECT_TRUE(r.toasts.shown.empty());
}

// Records whether a saved selection is still chosen, not which one; view_by always starts from
// index 0.
struct ViewOutcome {
    std::optional<unsigned> shown;
    bool saved_choice_kept = false;
    bool operator==(const ViewOutcome&) const = default;
};

ViewOutcome view_by(Road road, raster::ColourMode mode, std::optional<unsigned> before,
                    std::optional<unsigned> asked) {
    Rig r(false);
    Editor::Tab& tab = r.picture(mode, 1);
    // Written straight into the records, so the starting state does not depend on the calls being
    // tested. The picture has one saved selection, which makes the chosen index 0 a valid one.
    TabRecordsTesting::views(r.editor->canvas_view()).of(tab.id).viewed_channel = before;
    TabRecordsTesting::choices(r.editor->selection_paths()).of(tab.id).selected_saved_channel = 0;
    // The menu command carries the channel as 64-bit data, and no data means all channels. The
    // list road passes the optional on as it is.
    if (road == Road::menu)
        r.run(commands::names::ViewChannel,
              asked ? std::optional<std::uint64_t>(*asked) : std::nullopt);
    else
        r.editor->selection_paths().view_channel(asked);
    // The single step is the one the picture opened with.
    EXPECT_EQ(tab.steps.size(), 1u) << "showing a channel is no step";
    return {r.editor->canvas_view().tab_views().of(tab.id).viewed_channel,
            r.editor->selection_paths()
                .channels_paths_choices()
                .of(tab.id)
                .selected_saved_channel.has_value()};
}

TEST(ChannelRoads, ShowingAChannelComesOutTheSameFromTheMenuAndTheChannelsList) {
    using M = raster::ColourMode;
    const std::optional<unsigned> all;
    // RGB and Lab show 0 to 2, CMYK 0 to 3, and gray none. 4000000000 fits a 32-bit unsigned but
    // not a signed int, so a narrowing on either road could turn it negative; it must end as all
    // channels.
    const struct {
        M mode;
        std::optional<unsigned> before, asked, shown;
    } cases[] = {
        {M::rgb, all, 0, 0},           {M::rgb, all, 2, 2},      {M::rgb, all, 3, all},
        {M::rgb, 1, all, all},         {M::rgb, 1, 1, 1},        {M::cmyk, all, 3, 3},
        {M::cmyk, all, 4, all},        {M::lab, all, 2, 2},      {M::lab, all, 3, all},
        {M::gray, all, 0, all},        {M::gray, all, 1, all},   {M::rgb, all, 4000000000u, all},
        {M::rgb, 2, 4000000000u, all}, {M::gray, all, all, all},
    };
    for (const auto& c : cases) {
        const ViewOutcome menu = view_by(Road::menu, c.mode, c.before, c.asked);
        const ViewOutcome list = view_by(Road::channels_list, c.mode, c.before, c.asked);
        const std::string name =
            std::to_string(int(c.mode)) + " asked " + (c.asked ? std::to_string(*c.asked) : "all");
        EXPECT_EQ(menu, list) << name;
        EXPECT_EQ(menu.shown, c.shown) << name;
        // A change takes the list's saved-selection choice; no change keeps it.
        EXPECT_EQ(menu.saved_choice_kept, c.shown == c.before) << name;
    }
}

}  // namespace
}  // namespace channel_roads_test
}  // namespace corvel_app::editor
