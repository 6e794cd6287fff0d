// The mask, selection, channel, centring, transform and liquify commands on small pictures:
// what each leaves in the layer, the selection, the history and the toasts, and that Undo gives
// the picture back byte for byte.
#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/composite.h"
#include "records/saved_channels.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor::commands {
namespace mask_select_commands_test {
namespace {

using raster::ColourMode;
using raster::Document;
using raster::Layer;

using test_support::CountingCanvas;
using Toasts = test_support::FakeToasts;

// Runs editor commands against a rig of fakes and checks the state each one leaves behind. A test
// opens a tab on a small picture, runs commands by name or calls an editor function directly, then
// reads the tab, the canvas parts and the recorded toasts. Table rows each get a rig of their own,
// so no row sees the history or toasts of another. Opening a tab leaves one step, so step counts
// start from 1 or are compared with a count taken just before the command. Flattening a document
// to plain floats lets the pictures before a command and after its undo be compared exactly.
std::vector<float> composite(const Document& d) {
    return raster::composite_all(d)
        .read_rect({0, 0, std::int32_t(d.width), std::int32_t(d.height)})
        .data;
}

// Holds the editor and its fakes for one test or table row. The canvas counts its refreshes, and
// the toasts pile up in toasts.shown until a test clears them.
struct Rig : test_support::EditorRigOf<CountingCanvas> {
    Rig() : EditorRigOf(true) {}
    // An 8 x 8 picture whose one layer is opaque over `rect`; that layer is active.
    Editor::Tab& open(IntRect rect = {0, 0, 4, 4}) {
        // With the default rectangle everything from column 4 or row 4 on stays empty. Tests rely
        // on that: (6, 1) probes a mask beyond the layer's pixels, and (6, 6) shows the quick mask
        // veil with nothing under it.
        Document d = ops_test::document(8, 8);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(ColourMode::rgb, rect, {0.8f, 0.4f, 0.2f, 1}));
        return open_top(std::move(d));
    }
    const Layer& layer() {
        // Looked up by id on each call, so a call after a command or an undo sees the document
        // that is current by then. An active layer must be set and be in that document, since both
        // the optional and the pointer are dereferenced unchecked.
        return *raster::find_layer_by_id(editor->current_tab()->document(),
                                         *editor->current_tab()->active_layer);
    }
    std::vector<std::string> toast_texts() const {
        std::vector<std::string> out;
        for (const auto& t : toasts.shown) out.push_back(t.text);
        return out;
    }
};

float mask_at(const Layer& l, std::int32_t x, std::int32_t y) {
    // The layer must have a mask. Its value is in channel 0, where 1 shows the layer and 0 hides
    // it.
    return ops_test::pixel(l.mask->image, x, y)[0];
}

TEST(MaskCommands, AddApplyAndDelete) {
    struct Row {
        const char* what;
        // Run in order. In a row with a label every command must commit one step of its own,
        // because both the step count and the number of undos come from the script's length.
        std::vector<std::string_view> script;
        bool with_selection;  // the left half selected at the start
        bool locked;
        std::string label;  // of the last step; "" when nothing was committed
        // After the script: the mask (none: -1) at (1, 1) and (6, 1), the alpha at (1, 1)
        // and (3, 1), whether a selection is left.
        float mask_left, mask_right, alpha_left, alpha_right;
        bool selection_after;
        std::string refusal;
    };
    const Row rows[] = {
        {"reveal all", {names::AddMask}, true, false, "Mask", 1, 1, 1, 1, true, ""},
        {"hide all", {names::AddMaskHidden}, false, false, "Mask", 0, 0, 1, 1, false, ""},
        {"from the selection, which goes",
         {names::AddMaskFromSelection},
         true,
         false,
         "Mask",
         1,
         0,
         1,
         1,
         false,
         ""},
        {"from no selection reveals all",
         {names::AddMaskFromSelection},
         false,
         false,
         "Mask",
         1,
         1,
         1,
         1,
         false,
         ""},
        {"a new mask replaces the old one",
         {names::AddMaskHidden, names::AddMask},
         false,
         false,
         "Mask",
         1,
         1,
         1,
         1,
         false,
         ""},
        {"a locked layer takes no mask",
         {names::AddMaskHidden},
         false,
         true,
         "",
         -1,
         -1,
         1,
         1,
         false,
         "The layer is locked. Unlock it in the Layers tab first."},
        {"apply burns the mask into the alpha",
         {names::AddMaskFromSelection, names::ApplyMask},
         true,
         false,
         "Apply mask",
         -1,
         -1,
         1,
         0,
         false,
         ""},
        {"apply without a mask",
         {names::ApplyMask},
         false,
         false,
         "",
         -1,
         -1,
         1,
         1,
         false,
         "There is nothing to change here."},
        {"delete keeps the pixels",
         {names::AddMaskHidden, names::DeleteMask},
         false,
         false,
         "Delete mask",
         -1,
         -1,
         1,
         1,
         false,
         ""},
        {"delete without a mask",
         {names::DeleteMask},
         false,
         false,
         "",
         -1,
         -1,
         1,
         1,
         false,
         "There is nothing to change here."},
    };
    for (const Row& row : rows) {
        Rig r;
        Editor::Tab& tab = r.open();
        // Locking is itself a commit. It comes before the step count and the reference picture are
        // taken, so neither the count nor the undos below include it.
        if (row.locked) {
            Document d = tab.document().shallow_clone();
            d.layers.back().locks.all = true;
            d.layers.back().locks.pixels = true;
            r.editor->commit_document("lock", std::move(d), {tab.active_layer, std::nullopt},
                                      std::nullopt);
        }
        // Only columns 0 and 1 selected: the layer's columns 2 and 3 fall outside.
        if (row.with_selection) tab.selection = ops_test::selection_with({0, 0, 2, 8}, 1.0f);
        const std::size_t steps = tab.steps.size();
        const std::vector<float> before = composite(tab.document());
        for (std::string_view c : row.script) r.run(c);
        const Layer& l = r.layer();
        // A negative expectation stands for no mask at all, which is different from a mask of 0
        // that hides everything.
        if (row.mask_left < 0) {
            EXPECT_FALSE(l.mask) << row.what;
        } else {
            ASSERT_TRUE(l.mask) << row.what;
            // With columns 0 and 1 selected, a mask made from the selection is 1 at (1, 1) and 0
            // at (6, 1).
            EXPECT_EQ(mask_at(l, 1, 1), row.mask_left) << row.what;
            EXPECT_EQ(mask_at(l, 6, 1), row.mask_right) << row.what;
        }
        // Read from the layer's own pixels and not from the composite: a mask that hides all
        // leaves this alpha at 1. Only applying the mask changes it, and then (3, 1), outside the
        // selected columns, drops to 0 while (1, 1) stays 1.
        EXPECT_EQ(ops_test::pixel(*l.content_image(), 1, 1)[3], row.alpha_left) << row.what;
        EXPECT_EQ(ops_test::pixel(*l.content_image(), 3, 1)[3], row.alpha_right) << row.what;
        EXPECT_EQ(bool(tab.selection), row.selection_after) << row.what;
        if (row.label.empty()) {
            EXPECT_EQ(tab.steps.size(), steps) << row.what;
        } else {
            EXPECT_EQ(tab.steps.size(), steps + row.script.size()) << row.what;
            EXPECT_EQ(tab.steps.back().label, row.label) << row.what;
        }
        if (row.refusal.empty()) {
            EXPECT_TRUE(r.toasts.shown.empty()) << row.what;
        } else {
            // A refusal shows exactly one toast, and it is sticky; a command that worked shows
            // none.
            ASSERT_EQ(r.toasts.shown.size(), 1u) << row.what;
            EXPECT_EQ(r.toasts.shown[0].text, row.refusal) << row.what;
            EXPECT_TRUE(r.toasts.shown[0].sticky) << row.what;
        }
        // One undo for each command of the script. A refused row committed nothing, so it is
        // skipped; an undo there would reach steps from before the script, such as the lock.
        for (std::size_t i = 0; i < row.script.size() && !row.label.empty(); ++i)
            r.editor->undo_redo(true, Instant{});
        EXPECT_EQ(composite(tab.document()), before) << row.what;
        // Undo of a mask made from the selection brings the selection back.
        if (row.with_selection) {
            EXPECT_TRUE(tab.selection) << row.what;
        }
    }
}

TEST(MaskCommands, LinkFlipsAndNeedsAMask) {
    Rig r;
    Editor::Tab& tab = r.open();
    // Without a mask there is nothing to flip, so only the notice appears.
    toggle_mask_link(*r.editor);
    EXPECT_EQ(r.toast_texts(), std::vector<std::string>{"There is nothing to change here."});
    r.run(names::AddMask);
    // A new mask starts out linked, so the first flip has to unlink it and the undo has to link it
    // again.
    ASSERT_TRUE(r.layer().mask->linked);
    toggle_mask_link(*r.editor);
    EXPECT_FALSE(r.layer().mask->linked);
    EXPECT_EQ(tab.steps.back().label, "Link mask");
    r.editor->undo_redo(true, Instant{});
    EXPECT_TRUE(r.layer().mask->linked);
}

TEST(SelectCommands, SelectionFromTheLayerIsItsAlpha) {
    Rig r;
    Editor::Tab& tab = r.open({2, 1, 5, 3});
    r.run(names::SelectionFromLayer);
    ASSERT_TRUE(tab.selection);
    // The bounds are left, top, right, bottom with the last two exclusive: columns 2 to 4 and rows
    // 1 to 2, just the pixels the layer fills.
    EXPECT_EQ(tab.selection->content_bounds(), (IntRect{2, 1, 5, 3}));
    EXPECT_EQ(tab.steps.back().label, "Select");
    // A group has no pixels of its own: nothing happens.
    Document d = tab.document().shallow_clone();
    Layer group = Layer::make(d.next_layer_id++, "G", raster::LayerKind(raster::GroupContent{}));
    // Read before the move below, after which group's contents can no longer be relied on.
    const std::uint32_t gid = group.id;
    d.layers.push_back(std::move(group));
    r.editor->commit_document("group", std::move(d), {gid, std::nullopt}, std::nullopt);
    const std::size_t steps = tab.steps.size();
    r.run(names::SelectionFromLayer);
    // Unlike the run on the pixel layer, this one adds no step, and no selection may be left at
    // the end, not even the one taken above.
    EXPECT_EQ(tab.steps.size(), steps);
    EXPECT_FALSE(tab.selection);
}

// A brute-force reference: the pixels within `radius` (Euclidean) of a set pixel.
std::vector<int> grown(const std::vector<int>& set, int w, int h, double radius) {
    // Starts at all zeros, so an empty set stays empty whatever the radius. A radius of 0 gives
    // the set back unchanged.
    std::vector<int> out(set.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = 0; v < h && !out[y * w + x]; ++v)
                for (int u = 0; u < w; ++u)
                    if (set[v * w + u] && std::hypot(u - x, v - y) <= radius) {
                        // One near pixel is enough. The break ends the scan along u, and the test
                        // of out in the loop over v ends the rest.
                        out[y * w + x] = 1;
                        break;
                    }
    return out;
}

TEST(SelectCommands, ChangesByNumberMatchDistances) {
    constexpr int w = 16, h = 16;
    // A 6 x 6 square at (5, 5); a one-pixel speck at (1, 1) rides along.
    std::vector<int> square(w * h), inverse(w * h);
    for (int y = 5; y < 11; ++y)
        for (int x = 5; x < 11; ++x) square[y * w + x] = 1;
    for (int i = 0; i < w * h; ++i) inverse[i] = 1 - square[i];
    // Where the edge falls within half a pixel past the distance, either answer is fair: each
    // reference is a pair (surely selected, perhaps selected).
    using Band = std::pair<std::vector<int>, std::vector<int>>;
    const double r = 2;
    // With radius 2, (3, 5) lies exactly 2 from the square and must be selected. (3, 4) lies about
    // 2.24 from the corner (5, 5), so either answer passes, and (2, 5) at distance 3 must stay
    // out.
    const Band grow{grown(square, w, h, r), grown(square, w, h, r + 0.5)};
    Band shrink{std::vector<int>(w * h), std::vector<int>(w * h)};
    // Shrinking is growing the outside. The larger radius eats more of the square, so near_out
    // gives the sure pixels and far_out the possible ones. On row 8, column 6 is 2 from the
    // outside and goes, while column 7 is 3 away and stays; a 2 x 2 core at (7, 7) is left.
    const std::vector<int> near_out = grown(inverse, w, h, r + 0.5),
                           far_out = grown(inverse, w, h, r);
    for (int i = 0; i < w * h; ++i) {
        shrink.first[i] = square[i] && !near_out[i];
        shrink.second[i] = square[i] && !far_out[i];
    }
    Band border{std::vector<int>(w * h), std::vector<int>(w * h)};  // 2 out and 2 in
    for (int i = 0; i < w * h; ++i) {
        // The pairs cross over: a pixel is surely in the border when it is surely grown and not
        // even perhaps in the shrunk core. On row 8 that gives columns 3 to 6 and 9 to 12. The
        // command takes the full width, so its row passes 2 * r.
        border.first[i] = grow.first[i] && !shrink.second[i];
        border.second[i] = grow.second[i] && !shrink.first[i];
    }
    // Smoothing keeps the square but rounds its four corner pixels off.
    Band smooth{square, square};
    // Cleared only in the sure half, so each corner may be on or off. The speck is in neither half
    // and therefore has to vanish.
    for (int i : {5 * w + 5, 5 * w + 10, 10 * w + 5, 10 * w + 10}) smooth.first[i] = 0;

    struct Row {
        const char* what;
        SelectionChangeKind kind;
        double amount;
        const Band* expected;
        const char* label;
    };
    const Row rows[] = {
        {"grow", SelectionChangeKind::grow, r, &grow, "Grow"},
        {"shrink", SelectionChangeKind::shrink, r, &shrink, "Shrink"},
        {"border", SelectionChangeKind::border, 2 * r, &border, "Border"},
        {"smooth drops the speck", SelectionChangeKind::smooth, r, &smooth, "Smooth"},
    };
    for (const Row& row : rows) {
        // Hides the radius r from here on. The rows have already copied their amounts from it.
        Rig r;
        Editor::Tab& tab = r.open();
        // The rig opens an 8 x 8 picture, too small for a square that reaches column 10 and grows
        // by 2, so the canvas is enlarged first.
        Document d = tab.document().shallow_clone();
        d.width = w;
        d.height = h;
        r.editor->commit_document("size", std::move(d), {tab.active_layer, std::nullopt},
                                  std::nullopt);
        Selection s = ops_test::selection_with({5, 5, 11, 11}, 1.0f);
        // The speck at (1, 1), far enough from the square that growing by 2 cannot join the two.
        s.write_buffer(1, 1, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
        tab.selection = s;
        change_selection(r.editor->selection_paths(), row.kind, row.amount);
        ASSERT_TRUE(tab.selection) << row.what;
        EXPECT_EQ(tab.steps.back().label, row.label) << row.what;
        const raster::FloatBuffer got = tab.selection->read_rect({0, 0, w, h});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The speck grows too; only smoothing must take it away.
                if (row.kind != SelectionChangeKind::smooth && x < 5 && y < 5) continue;
                const int i = y * w + x;
                // A selection holds coverage from 0 to 1, and a pixel counts as selected from one
                // half up.
                const bool on = got.data[std::size_t(i)] >= 0.5f;
                // Two implications written as ors: a surely selected pixel must be on, and a pixel
                // that is on must be at least perhaps selected.
                EXPECT_TRUE(on || !row.expected->first[i]) << row.what << " at " << x << ", " << y;
                EXPECT_TRUE(!on || row.expected->second[i]) << row.what << " at " << x << ", " << y;
            }
    }
}

TEST(SelectCommands, SoftEdgeSoftensAndBadAmountsDoNothing) {
    Rig r;
    Editor::Tab& tab = r.open();
    tab.selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
    const std::size_t steps = tab.steps.size();
    // A plain test for amount <= 0 would not stop the last two: every ordered comparison with NaN
    // is false, and infinity is greater than 0.
    for (double bad : {0.0, -3.0, std::nan(""), double(INFINITY)})
        change_selection(r.editor->selection_paths(), SelectionChangeKind::soft_edge, bad);
    EXPECT_EQ(tab.steps.size(), steps);
    change_selection(r.editor->selection_paths(), SelectionChangeKind::soft_edge, 2);
    EXPECT_EQ(tab.steps.back().label, "Soft edge");
    // Column 2 is the first one inside the old edge. The wide limits ask only for a partial value
    // there and do not tie the test to one exact falloff.
    const float edge = ops_test::pixel(*tab.selection, 2, 4)[0];
    EXPECT_GT(edge, 0.05f);
    EXPECT_LT(edge, 0.95f);
    EXPECT_GT(ops_test::pixel(*tab.selection, 1, 4)[0], 0.0f);  // spills outside the old edge
}

TEST(SelectCommands, QuickMaskKeepsPaintingToolsAndTellsHowToFinish) {
    for (const auto& [start, after] :
         {std::pair{Tool::move, Tool::brush}, std::pair{Tool::eraser, Tool::eraser},
          std::pair{Tool::box_select, Tool::brush}}) {
        Rig r;
        Editor::Tab& tab = r.open();
        // The move and box select tools cannot paint, so turning the quick mask on must switch
        // them to the brush; the eraser already paints and stays.
        CanvasToolsTesting::tool_state(*r.editor).set_tool(start);
        r.run(names::ToggleQuickMask);
        EXPECT_TRUE(r.editor->canvas_view().tab_views().of(tab.id).quick_mask);
        EXPECT_EQ(r.editor->tool_state().tool(), after);
        // Nothing selected: the red veil lies over the whole picture.
        const Document* shown = r.editor->canvas_refresh().shown_document();
        // The tab's document has one layer. The second exists only in the document shown on the
        // canvas, where the veil lies on top.
        ASSERT_EQ(shown->layers.size(), 2u);
        // The layer covers only columns and rows 0 to 3, so the colour at (6, 6) is the veil's
        // alone: strong in red, weak in green.
        const std::vector<float> veiled = ops_test::pixel(raster::composite_all(*shown), 6, 6);
        EXPECT_GT(veiled[0], 0.4f);
        EXPECT_LT(veiled[1], 0.2f);
        // Chosen while the quick mask is on and different from both start and after, so finishing
        // is seen neither to bring back the old tool nor to force the brush.
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::pencil);
        r.run(names::ToggleQuickMask);
        EXPECT_FALSE(r.editor->canvas_view().tab_views().of(tab.id).quick_mask);
        EXPECT_EQ(r.editor->tool_state().tool(), Tool::pencil);  // finishing keeps the tool
        EXPECT_EQ(tab.steps.size(), 1u);                         // no history step either way
        ASSERT_EQ(r.toasts.shown.size(), 2u);
        EXPECT_EQ(r.toasts.shown[0].text,
                  "Quick mask: paint with white to select, with black to take away. Press Q to "
                  "finish.");
        EXPECT_EQ(r.toasts.shown[1].text,
                  "Quick mask finished. The painted area is now the selection.");
        EXPECT_FALSE(r.toasts.shown[0].sticky);
    }
}

TEST(SelectCommands, SaveSelectionNumbersAndStoresTheSelection) {
    Rig r;
    Editor::Tab& tab = r.open();
    r.run(names::SaveSelection);
    EXPECT_EQ(r.toast_texts(),
              std::vector<std::string>{"There is no selection to save. Select something first."});
    // Cleared so that the count of 2 further down covers just the two successful saves.
    r.toasts.shown.clear();
    Selection s = ops_test::selection_with({1, 2, 5, 7}, 1.0f);
    // One half-selected pixel shows that partial coverage is stored and not cut to on or off.
    s.write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 1, 0.5f));
    tab.selection = s;
    for (int i = 0; i < 2; ++i) {
        r.run(names::SaveSelection);
        // Drained inside the loop, so work queued by the first save is finished before the second
        // one picks its number.
        r.executor.drain();
    }
    EXPECT_EQ(tab.steps.back().label, "Save selection");
    const auto channels = records::read_saved_channels(tab.document().kept_resources);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].name, "Saved selection 1");
    EXPECT_EQ(channels[1].name, "Saved selection 2");
    auto bytes = records::load_saved_channel(channels[1], 8, 8);
    ASSERT_TRUE(bytes);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // 0.5 * 255 is 127.5, which is stored as 128. Columns 1 to 4 of rows 2 to 6 are fully
            // selected and give 255, the rest 0.
            const int want = x == 0 && y == 0 ? 128 : (x >= 1 && x < 5 && y >= 2 && y < 7) * 255;
            EXPECT_EQ(int(bytes.value()[std::size_t(y * 8 + x)]), want) << x << ", " << y;
        }
    ASSERT_EQ(r.toasts.shown.size(), 2u);
    EXPECT_EQ(r.toasts.shown[1].text,
              "Selection saved as Saved selection 2. Find it under Layers, Channels.");
    EXPECT_TRUE(tab.selection);  // saving keeps the selection
    // Each save is a step of its own, so one undo takes back the second channel and leaves the
    // first.
    r.editor->undo_redo(true, Instant{});
    EXPECT_EQ(records::read_saved_channels(tab.document().kept_resources).size(), 1u);
}

TEST(ViewCommands, ViewChannelShowsOneOrAll) {
    Rig r;
    Editor::Tab& tab = r.open();
    TabRecordsTesting::choices(r.editor->selection_paths()).of(tab.id).selected_saved_channel =
        0;  // a saved selection's row was chosen in the list
    r.run(names::ViewChannel, 1);
    EXPECT_EQ(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel, 1u);
    EXPECT_FALSE(
        r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_saved_channel)
        << "a shown channel takes the list's choice";
    // Taken after the channel is already on view, so any redraw caused by the repeated command
    // would raise the count.
    const int refreshes = r.canvas.refreshes;
    r.run(names::ViewChannel, 1);  // already shown: nothing to redraw
    EXPECT_EQ(r.canvas.refreshes, refreshes);
    // Channels count from 0, so 3 is out of range for RGB. The view then falls back to all
    // channels and does not stay on channel 1.
    r.run(names::ViewChannel, 3);  // RGB has no fourth colour channel
    EXPECT_FALSE(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel);
    // Puts one channel back on view first; otherwise the command without a number would have
    // nothing to clear.
    r.run(names::ViewChannel, 2);
    r.run(names::ViewChannel, std::nullopt);
    EXPECT_FALSE(r.editor->canvas_view().tab_views().of(tab.id).viewed_channel);
    // Choosing a channel to look at changes the view only, so the history still holds just the
    // opening step.
    EXPECT_EQ(tab.steps.size(), 1u);
}

TEST(LayerCommands, CentreMovesTheContentToTheMiddle) {
    struct Row {
        IntRect content;
        bool across;
        // Content 101 wide in a picture of 200 leaves 99, half of which is 49.5; the half pixel is
        // dropped and the left edge lands on 49. Only the chosen axis moves. For the last row (200
        // - 40) / 2 = 80.
        IntRect after;
    };
    // The picture is 200 x 100.
    const Row rows[] = {
        {{0, 0, 101, 10}, true, {49, 0, 150, 10}},
        {{10, 0, 20, 10}, false, {10, 45, 20, 55}},
        {{95, 45, 105, 55}, true, {95, 45, 105, 55}},  // already centred: still a step
        {{-40, 0, 0, 4}, true, {80, 0, 120, 4}},       // wholly outside the picture
    };
    for (const Row& row : rows) {
        Rig r;
        Document d = ops_test::document(200, 100);
        ops_test::add_pixel_layer(d,
                                  ops_test::image_with(ColourMode::rgb, row.content, {1, 1, 1, 1}));
        r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *r.editor->current_tab();
        // The tab is opened by hand here because the rig's own helper always makes an 8 x 8
        // picture, so the active layer has to be set as well.
        tab.active_layer = tab.document().layers.back().id;
        r.run(row.across ? names::CenterLayerH : names::CenterLayerV);
        EXPECT_EQ(tab.steps.back().label, "Centre");
        EXPECT_EQ(r.layer().content_image()->content_bounds(), row.after);
        r.editor->undo_redo(true, Instant{});
        // For the row that starts at -40 this also shows that pixels beyond the canvas edge
        // survive the move and its undo.
        EXPECT_EQ(r.layer().content_image()->content_bounds(), row.content);
    }
}

TEST(EditCommands, FreeTransformFramesTheLayerOrTheCanvas) {
    Rig r;
    Editor::Tab& tab = r.open({-2, 3, 5, 6});
    r.run(names::FreeTransform);
    ASSERT_TRUE(r.editor->canvas_tools_part().transform);
    // The frame follows the layer's own bounds, {-2, 3, 5, 6}, without clipping them to the
    // canvas.
    EXPECT_EQ(r.editor->canvas_tools_part().transform->source_min.x,
              -2);  // the pixels outside the canvas count
    EXPECT_EQ(r.editor->canvas_tools_part().transform->source_max.y, 6);
    // An empty layer: the whole canvas.
    Document d = tab.document().shallow_clone();
    const std::uint32_t id = ops_test::add_pixel_layer(
        d, raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth), "Empty");
    r.editor->commit_document("add", std::move(d), {id, std::nullopt}, std::nullopt);
    // Runs while the first transform has been neither applied nor cancelled, so the checks on
    // layer_id and the frame show that a new one has taken its place.
    r.run(names::FreeTransform);
    ASSERT_TRUE(r.editor->canvas_tools_part().transform);
    EXPECT_EQ(r.editor->canvas_tools_part().transform->layer_id, id);
    EXPECT_EQ(r.editor->canvas_tools_part().transform->source_min.x, 0);
    EXPECT_EQ(r.editor->canvas_tools_part().transform->source_max.x, 8);
    // The corner at index 2 is on the bottom edge, so on an empty layer it sits at the canvas
    // height of 8.
    EXPECT_EQ(r.editor->canvas_tools_part().transform->quad[2].y, 8);
    // The two are the opening step and "add".
    EXPECT_EQ(tab.steps.size(), 2u);  // starting a transform is no step
}

TEST(FilterCommands, LiquifyStartsOnPicturesAndTurnsTextIntoPixelsFirst) {
    Rig r;
    Editor::Tab& tab = r.open();
    // A group refuses.
    Document d = tab.document().shallow_clone();
    Layer group = Layer::make(d.next_layer_id++, "G", raster::LayerKind(raster::GroupContent{}));
    const std::uint32_t gid = group.id;
    d.layers.push_back(std::move(group));
    Layer text = Layer::make(
        d.next_layer_id++, "T",
        raster::TextContent{
            ops_test::image_with(ColourMode::rgb, {0, 0, 2, 2}, {0, 0, 0, 1}), "Hi", {}});
    const std::uint32_t tid = text.id;
    d.layers.push_back(std::move(text));
    // The group is made active although the text layer lies above it, so the first run meets a
    // layer without pixels of its own.
    r.editor->commit_document("add", std::move(d), {gid, std::nullopt}, std::nullopt);
    r.run(names::Liquify);
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_EQ(r.toasts.shown[0].text,
              "Liquify works on picture layers only. Turn this layer into pixels first (Layer, "
              "Rasterize).");
    EXPECT_TRUE(r.toasts.shown[0].sticky);
    r.toasts.shown.clear();
    tab.active_layer = tid;
    // Taken after the refusal and before the run on text, so the difference of 1 below is the
    // conversion alone; starting Liquify adds no step.
    const std::size_t steps = tab.steps.size();
    r.run(names::Liquify);
    ASSERT_TRUE(r.editor->canvas_tools_part().liquify);
    // The session points at the id the text layer had, so the conversion has to keep that id while
    // the kind changes to pixels.
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->layer_id, tid);
    EXPECT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.steps.back().label, "Turn into pixels");
    EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(r.layer().kind));
    ASSERT_EQ(r.toasts.shown.size(), 2u);
    // The hint is the second toast of this run; another one comes before it.
    EXPECT_EQ(r.toasts.shown[1].text,
              "Liquify: drag over the picture. Enter applies, Esc cancels.");
    EXPECT_FALSE(r.toasts.shown[1].sticky);
}

TEST(LayerCommands, NewFillLayersGoAboveTheActiveLayer) {
    const std::pair<std::string_view, const char*> rows[] = {{names::NewFillSolid, "Solid colour"},
                                                             {names::NewFillGradient, "Gradient"},
                                                             {names::NewFillPattern, "Pattern"}};
    // The name serves twice, as the label of the step and as the name of the new layer.
    for (const auto& [command, name] : rows) {
        Rig r;
        Editor::Tab& tab = r.open();
        const std::vector<float> before = composite(tab.document());
        r.run(command);
        ASSERT_EQ(tab.document().layers.size(), 2u) << name;
        EXPECT_EQ(tab.steps.back().label, name);
        EXPECT_EQ(r.layer().name, name);
        EXPECT_TRUE(std::holds_alternative<raster::FillContent>(r.layer().kind)) << name;
        // The picture had one layer, so above it means last in the list. The new layer also
        // becomes the active one, which is why r.layer() finds it.
        EXPECT_EQ(tab.document().layers.back().id, *tab.active_layer) << name;
        r.editor->undo_redo(true, Instant{});
        EXPECT_EQ(composite(tab.document()), before) << name;
    }
}

TEST(EditCommands, DeleteWithThePathToolsWorksOnThePath) {
    Rig r;
    Editor::Tab& tab = r.open();
    using K = raster::PathElement::Kind;
    // Move and line elements carry a single point. The close element that ends the path below
    // carries none, so the outline has four anchors.
    auto at = [](K k, double x, double y) { return raster::PathElement{k, {{{x, y}}}}; };
    ASSERT_TRUE(r.editor->selection_paths().commit_path_edit(
        "path", {at(K::move, 1, 1), at(K::line, 6, 1), at(K::line, 6, 6), at(K::line, 1, 6),
                 raster::PathElement{K::close, {}}}));
    // Selects the whole picture on purpose: if Delete went to the pixels while the path tool is
    // on, the composite would change.
    tab.selection = ops_test::selection_with({0, 0, 8, 8}, 1.0f);
    const std::vector<float> pixels = composite(tab.document());
    // Chosen points go, the pixels under the selection stay.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::delete_path_point);
    // The pair is subpath 0, anchor 1, which is the corner at (6, 1).
    r.editor->canvas_tools().choose_anchors({{0, 1}});
    r.run(names::Delete);
    EXPECT_EQ(tab.steps.back().label, "Delete point");
    // The choice has to go together with the point, since the same index would now name a
    // different anchor.
    EXPECT_TRUE(r.editor->canvas_tools_part().selected_anchors.empty());
    EXPECT_EQ(composite(tab.document()), pixels);
    const auto subs = r.editor->selection_paths().current_subpaths();
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].anchors.size(), 3u);
    // With another tool the same key clears the selected pixels.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    r.run(names::Delete);
    EXPECT_EQ(tab.steps.back().label, "Delete");
    EXPECT_NE(composite(tab.document()), pixels);
}

}  // namespace
}  // namespace mask_select_commands_test
}  // namespace corvel_app::editor::commands
