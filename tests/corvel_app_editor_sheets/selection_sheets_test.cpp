// Select by colour (previews under the generation rule, Apply equal to the last preview) and
// Load selection (its sources, the read of a channel, the four ways to meet a selection).
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/editor/sheets/open_sheet.h"

#include <gtest/gtest.h>

#include "corvel_app_editor_handlers/canvas_rig.h"
#include "records/saved_channels.h"
#include "support/canvas_tools_testing.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::sheets {
namespace selection_sheets_test {
namespace {

TEST(RangeSheet, SoftnessFromTheRangeSlider) {
    // Softness is the slider value over 100 with a floor of 0.05: 40 gives 0.4 and 200 gives 2.0,
    // while 1 and 4 would give 0.01 and 0.04 and are both raised to 0.05.
    const std::pair<double, float> cases[] = {{1, 0.05f}, {40, 0.4f}, {200, 2.0f}, {4, 0.05f}};
    for (const auto& [t, k] : cases) EXPECT_FLOAT_EQ(colour_range_softness(t), k) << t;
    EXPECT_EQ(colour_range_label(0), "Main colour");
    EXPECT_EQ(colour_range_label(13), "Skin tones");
}

// A picture of red on the left half and blue on the right.
void red_blue(test::CanvasRig& r) {
    raster::Document d = ops_test::document(600, 300);
    // Red and blue sit on separate layers, and the rig is handed the red one. The tests still
    // expect blue pixels to be found, so a colour range has to look at the whole picture rather
    // than at that layer alone. The halves meet between x = 299 and x = 300.
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 300, 300}, {1, 0, 0, 1}));
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {300, 0, 600, 300}, {0, 0, 1, 1}));
    r.add(std::move(d), r.layer);
}

float at(const Selection& s, std::int32_t x, std::int32_t y) {
    return ops_test::pixel(s, x, y)[0];
}

TEST(RangeSheet, OnlyTheNewestPreviewLandsAndApplyEqualsIt) {
    test::CanvasRig r;
    red_blue(r);
    // With blue as the main colour, the first request selects the right half and the reds select
    // the left, so one pixel on each side tells which answer is showing.
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 0, 1});
    tasks::ManualExecutor ex;
    RangeSheet sheet(r.editor->sheets_host().weak_from_this(), &ex);
    sheet.request_preview();  // main colour: the blue half
    // Choosing a range requests a preview by itself, which is why two jobs are queued after a
    // single explicit request.
    sheet.choose_range(1);    // reds
    ASSERT_EQ(ex.back.size(), 2u);
    ex.run_background(1);  // the newer finishes first
    ex.run_foreground();
    ASSERT_TRUE(sheet.preview());
    EXPECT_GT(at(*sheet.preview(), 10, 10), 0.9f);
    EXPECT_LT(at(*sheet.preview(), 500, 10), 0.1f);
    ex.drain();  // the older answer arrives late: ignored
    EXPECT_GT(at(*sheet.preview(), 10, 10), 0.9f);

    // Two toggles restore the original setting, but the preview has to be computed again for it;
    // draining lets the newest answer land before Apply.
    sheet.toggle_invert();
    sheet.toggle_invert();
    ex.drain();
    // A copy, so the comparison below does not depend on what Apply does with the sheet's own
    // preview.
    const Selection last = *sheet.preview();
    EXPECT_GT(at(last, 10, 10), 0.9f);
    const std::size_t steps = r.tab().steps.size();
    sheet.apply();
    ASSERT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_EQ(r.last_label(), "Select");
    // The points include 299 and 300, the last red and the first blue column, so a shift of one
    // pixel between preview and result would show.
    for (auto [x, y] : {std::pair{10, 10}, {299, 150}, {300, 150}, {590, 290}})
        EXPECT_FLOAT_EQ(r.selected(x, y), at(last, x, y)) << x;
}

// The canvas keeps the outline it drew until the preview selection's serial moves: every newer
// answer must move it, or the outline of the first answer stays on screen.
TEST(RangeSheet, EachNewerPreviewRenewsTheOutlineTheCanvasDraws) {
    test::CanvasRig r;
    red_blue(r);
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 0, 1});
    tasks::ManualExecutor ex;
    // The host shares ownership of a sheet it opens, so this one is made as a shared pointer; the
    // sheets that other tests keep on the stack are never opened in the host.
    auto sheet = std::make_shared<RangeSheet>(r.editor->sheets_host().weak_from_this(), &ex);
    r.editor->sheets_host().open_sheet(sheet);  // its first preview: the blue half
    ex.drain();
    // Held by reference, so the checks after each drain read the current state and not a snapshot.
    const CanvasToolsState& tools = r.editor->canvas_tools_part();
    ASSERT_TRUE(tools.preview_selection);
    EXPECT_GT(at(*tools.preview_selection, 500, 10), 0.9f);
    // Taken by value before the second answer. Only growth is checked later, so the serial may
    // move by more than one.
    const std::uint64_t first = tools.preview_selection_serial;
    sheet->choose_range(1);  // reds
    ex.drain();
    ASSERT_TRUE(tools.preview_selection);
    EXPECT_GT(at(*tools.preview_selection, 10, 10), 0.9f);
    EXPECT_LT(at(*tools.preview_selection, 500, 10), 0.1f);
    EXPECT_GT(tools.preview_selection_serial, first);
    r.editor->sheets_host().close_sheet();
    EXPECT_FALSE(tools.preview_selection);
}

TEST(RangeSheet, ApplyComputesAfreshWhenThePreviewIsStaleAndCancelChangesNothing) {
    test::CanvasRig r;
    red_blue(r);
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1, 0, 0});
    tasks::ManualExecutor ex;
    {
        // The inner block destroys the sheet while its preview jobs are still queued, so the drain
        // after it runs them with no sheet left to receive the answers.
        RangeSheet sheet(r.editor->sheets_host().weak_from_this(), &ex);
        sheet.request_preview();
        sheet.toggle_invert();  // still computing: Apply works it out itself
        // No queued job has run yet, so the result checked next can only come from work done
        // inside this call. Red inverted selects the blue half; using the first request, made
        // before the toggle, would swap the two values.
        sheet.apply();
        EXPECT_LT(r.selected(10, 10), 0.1f);
        EXPECT_GT(r.selected(500, 10), 0.9f);
    }
    ex.drain();  // answers for a closed sheet find nothing
    // Counted after the Apply above, so the later comparison covers only the sheet that is
    // cancelled.
    const std::size_t steps = r.tab().steps.size();
    RangeSheet sheet(r.editor->sheets_host().weak_from_this(), &ex);
    sheet.set_tolerance(120);
    ex.drain();
    sheet.cancel();
    EXPECT_FALSE(sheet.preview());
    EXPECT_EQ(r.tab().steps.size(), steps);

    // No picture: Apply changes nothing.
    test::CanvasRig empty;
    RangeSheet none(empty.editor->sheets_host().weak_from_this(), &ex);
    none.request_preview();
    // The executor is shared with the sheets above and was drained, so an empty queue means that
    // this request started no work at all.
    EXPECT_TRUE(ex.back.empty());
    none.apply();
    EXPECT_TRUE(empty.editor->tabs.empty());
}

// Builds a 4 x 4 document with one opaque layer and a saved selection for each name. The layer's
// colour needs one value per channel plus alpha: 2 for grey, 5 for CMYK, 4 for RGB and Lab. Each
// saved selection holds 16 bytes, one per pixel.
raster::Document with_saved(raster::ColourMode mode, std::vector<std::string> names) {
    raster::Document d = ops_test::document(4, 4, mode);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(mode, {0, 0, 4, 4},
                                std::vector<float>(mode == raster::ColourMode::gray   ? 2
                                                   : mode == raster::ColourMode::cmyk ? 5
                                                                                      : 4,
                                                   1.0f)));
    std::vector<records::SavedChannel> ch;
    for (auto& n : names)
        ch.push_back(records::make_saved_channel(n, 4, 4, std::vector<std::uint8_t>(16, 128)));
    // With no names, nothing is written, so the document carries no saved channel record rather
    // than an empty one.
    if (!ch.empty()) {
        EXPECT_TRUE(records::write_saved_channels(d, ch).ok());
    }
    return d;
}

TEST(LoadSelection, SourcesAreSavedSelectionsThenTheChannels) {
    struct Case {
        raster::ColourMode mode;
        std::vector<std::string> saved;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {raster::ColourMode::rgb, {"A", "B"}, {"A", "B", "Red", "Green", "Blue"}},
        {raster::ColourMode::gray, {}, {"Grey"}},
        {raster::ColourMode::lab, {"S"}, {"S", "Lightness", "a", "b"}},
        {raster::ColourMode::cmyk, {}, {"Cyan", "Magenta", "Yellow", "Black"}},
    };
    for (const Case& c : cases) {
        const auto sources = load_sources(with_saved(c.mode, c.saved));
        std::vector<std::string> labels;
        for (const auto& s : sources) labels.push_back(s.label);
        EXPECT_EQ(labels, c.labels);
        // Kind 1 marks a saved selection and kind 0 a colour channel, and the index counts within
        // its kind. With A and B saved, Red is third in the list but has index 0. Cases without
        // saved selections are skipped because saved[0] would not exist.
        if (!c.saved.empty()) {
            EXPECT_EQ(sources[0], (LoadSource{c.saved[0], 1, 0}));
            EXPECT_EQ(sources[c.saved.size()].kind, 0);
            EXPECT_EQ(sources[c.saved.size()].index, 0u);
        }
    }
}

TEST(LoadSelection, AChannelTimesAlphaAndTheWaysToMeetTheSelection) {
    // Green 0.5 on the left half; the right half see-through.
    test::CanvasRig r;
    raster::Document d = ops_test::document(512, 300);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 256, 300}, {0.2f, 0.5f, 0.9f, 1}));
    r.add(std::move(d), r.layer);
    tasks::ManualExecutor ex;
    // The services are exposed as const, so the cast is what lets the test put in its own
    // executor; the sheet's load then waits for the drain.
    EditorServices* services = const_cast<EditorServices*>(&r.editor->services());
    services->executor = &ex;

    // Kind 0, index 1 is Green, read directly and without the executor.
    const auto green = read_load_source(r.tab().document(), 0, 1);
    ASSERT_TRUE(green);
    // Half is not exact in 8 bits: 128 / 255 is about 0.502, which the tolerance allows.
    EXPECT_NEAR(at(*green, 10, 10), 0.5f, 3e-3);  // 8-bit mask
    EXPECT_NEAR(at(*green, 300, 10), 0.0f, 1e-6);

    struct Case {
        const char* name;
        bool selected;
        std::uint8_t how;
        float expect;  // at a pixel where the current value and the loaded one are both 0.5
    };
    // With current value a and loaded value b, the expected numbers fit b for replace, a + b - ab
    // for add, a(1 - b) for take away and ab for overlap. At 0.5 each, add gives 0.75, where a
    // plain sum would give 1 and a maximum 0.5. Without a selection a counts as 0, so add leaves
    // b.
    const Case cases[] = {{"replace", true, 0, 0.5f},
                          {"add", true, 1, 0.75f},
                          {"take away", true, 2, 0.25f},
                          {"overlap", true, 3, 0.25f},
                          {"add without a selection", false, 1, 0.5f}};
    for (const Case& c : cases) {
        // Each load leaves its result in the tab, so the starting selection has to be set anew
        // before the sheet is made.
        r.tab().selection.reset();
        if (c.selected) r.tab().selection = ops_test::selection_with({0, 0, 512, 300}, 0.5f);
        auto sheet = LoadSelectionSheet::make(r.editor->sheets_host());
        ASSERT_TRUE(sheet);
        // This is a position in the full list of sources. It means Green only because the document
        // has no saved selections, which would come first and push the channels down.
        sheet->choose_source(1);  // Green
        sheet->choose_how(c.how);
        sheet->load();
        ex.drain();
        EXPECT_NEAR(r.selected(10, 10), c.expect, 6e-3) << c.name;
        EXPECT_EQ(r.last_label(), "Load selection") << c.name;
    }
}

TEST(LoadSelection, AnUnreadableSavedSelectionSaysSo) {
    test::CanvasRig r;
    raster::Document d = with_saved(raster::ColourMode::rgb, {});
    // A 4 x 4 channel needs 16 bytes and this one has 3. Writing it succeeds and it is listed by
    // name; the failure appears only when it is loaded.
    records::SavedChannel broken{"X", 4, 4, {1, 2, 3}};
    ASSERT_TRUE(records::write_saved_channels(d, {broken}).ok());
    r.add(std::move(d), std::nullopt);
    tasks::ManualExecutor ex;
    const_cast<EditorServices*>(&r.editor->services())->executor = &ex;
    auto sheet = LoadSelectionSheet::make(r.editor->sheets_host());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sources[0].label, "X");
    const std::size_t steps = r.tab().steps.size();
    // No source is chosen first, so the sheet loads its first entry, the broken one.
    sheet->load();
    ex.drain();
    EXPECT_EQ(r.toasts.last(), "That saved selection could not be read.");
    EXPECT_EQ(r.tab().steps.size(), steps);
    EXPECT_FALSE(read_load_source(r.tab().document(), 1, 5));  // past the list

    test::CanvasRig empty;
    // Without a picture there is nothing to load from, so make returns null and callers have to
    // check for it.
    EXPECT_FALSE(LoadSelectionSheet::make(empty.editor->sheets_host()));
}

}  // namespace
}  // namespace selection_sheets_test
}  // namespace corvel_app::editor::sheets
