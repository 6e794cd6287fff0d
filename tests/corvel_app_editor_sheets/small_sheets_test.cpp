// The colour and fill sheets: no preview, a choice taking effect at once (colour) or on Apply
// (fill).
#include <gtest/gtest.h>

#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/fill_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "support/canvas_tools_testing.h"
#include "ui/core/recent_colors.h"

namespace corvel_app::editor::sheets {
namespace small_sheets_test {
namespace {

// Recent colours kept in memory for one test.
struct RecentColours {
    // Shared with both callbacks, which each hold a copy of the pointer, so the slots last as long
    // as the installed store does.
    std::shared_ptr<ui::RecentColorSlots> slots = std::make_shared<ui::RecentColorSlots>();
    RecentColours() {
        ui::install_recent_colors(ui::RecentColorsStore{
            [s = slots] { return *s; }, [s = slots](const ui::RecentColorSlots& v) { *s = v; }});
    }
    // The store is installed for the whole program; taking it out keeps one test's colours from
    // showing up in the next.
    ~RecentColours() { ui::install_recent_colors(std::nullopt); }
};

TEST(ColorSheet, EditsTheChipItOpenedFromAndMarksOnlyTheEqualSwatch) {
    // Declared before the rig so that it goes after it: the store is still installed while the
    // editor and its sheet are destroyed.
    RecentColours recent;
    SheetRig r;
    // The green of 0.5 is chosen to fall on a half: 0.5 x 255 = 127.5, which is read below as 128,
    // or 80 in hex.
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1.0f, 0.5f, 0.0f});
    CanvasToolsTesting::tool_state(*r.editor).set_second_colour({1, 1, 1});
    // False opens the sheet on the second colour, true on the main one.
    r.editor->sheets_host().open_color_sheet(false);
    auto* s = r.open_sheet<ColorSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "Second colour");
    EXPECT_EQ(s->confirm_text(), "") << "closed by its own Done";
    EXPECT_EQ(s->selected_swatch(), std::optional<std::size_t>(1)) << "white";
    // The swatch's bytes become fractions of 255, so 0xF2 is stored as 242 / 255. The choice
    // reaches the chip being edited and the front of the recent colours at once, with no
    // confirming.
    s->choose_swatch(4);  // #F2711C
    EXPECT_EQ(r.editor->tool_state().second_colour(),
              (RgbColour{242 / 255.0f, 113 / 255.0f, 28 / 255.0f}));
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1.0f, 0.5f, 0.0f}));
    ASSERT_FALSE(ui::recent_colors().empty());
    EXPECT_EQ(ui::recent_colors().front(), (ui::Rgb{0xF2, 0x71, 0x1C}));
    EXPECT_EQ(s->selected_swatch(), std::optional<std::size_t>(4));
    s->set_edits_main(true);
    s->set_edits_main(false);
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1.0f, 0.5f, 0.0f}))
        << "switching sets nothing";
    s->set_edits_main(true);
    EXPECT_EQ(s->title(), "Main colour");
    EXPECT_EQ(s->hex_text(), "#FF8000");
    EXPECT_EQ(s->rgb_text(), "R 255  G 128  B 0");
    EXPECT_EQ(s->selected_swatch(), std::nullopt) << "no swatch is #FF8000";
    // An index past the end of the list is ignored.
    s->choose_swatch(99);
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1.0f, 0.5f, 0.0f}));
}

TEST(ColorSheet, RecentColoursFollowTheFixedOnesWithoutRepeats) {
    RecentColours recent;
    SheetRig r;
    r.editor->sheets_host().open_color_sheet(true);
    auto* s = r.open_sheet<ColorSheet>();
    // Black is already among the fixed swatches, so this push adds nothing to the list. The six
    // greys that follow do, which makes 16 + 6 = 22, with the first recent one at index 16.
    ui::push_recent_color({0, 0, 0});  // one of the sixteen
    for (std::uint8_t i = 1; i <= 6; ++i) ui::push_recent_color({i, i, i});
    const auto list = s->swatches();
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[16], (ui::Rgb{6, 6, 6})) << "newest first";
    // This grey is a fixed colour too. It takes a recent place that another colour had but adds no
    // swatch of its own, so the count falls from 22 to 21.
    ui::push_recent_color({0x80, 0x80, 0x80});
    EXPECT_EQ(s->swatches().size(), 21u) << "a recent fixed colour is not listed twice";
}

TEST(ColourByte, RoundsHalvesUpAndHoldsTheEnds) {
    // Converting a NaN to a whole number is undefined in C++, so it has to be turned into 0 before
    // the conversion. Values outside 0 to 1 are held to the nearer end.
    const std::pair<float, int> cases[] = {
        {0.5f, 128}, {0, 0},   {1, 255},
        {-1, 0},     {2, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [c, b] : cases) EXPECT_EQ(colour_byte(c), b) << c;
}

TEST(FillSheet, AppliesTheContentAtItsOpacityAsOneStep) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    // Covers columns 0 to 3 of the 8 x 8 picture. Set straight on the tab, it adds no step, so the
    // fill is the second step after the picture's opening one.
    tab.selection = ops_test::selection_with({0, 0, 4, 8}, 1.0f);
    r.editor->sheets_host().open_fill_sheet();
    auto* s = r.open_sheet<FillSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->content(), 0u);
    EXPECT_EQ(s->opacity(), 100);
    EXPECT_EQ(s->hint(), "Fills the selection, or the whole layer when nothing is selected.");
    s->set_content(5);
    EXPECT_EQ(s->hint(),
              "Fills the selection to match what is around it, to make things disappear. Also "
              "called: content-aware fill.");
    s->set_content(4);  // grey
    s->set_opacity(50);
    // A NaN is dropped and the 50 set before it stands, as the blended result below shows.
    s->set_opacity(std::numeric_limits<double>::quiet_NaN());
    // Past the last choice, so the content stays at 4.
    s->set_content(6);
    EXPECT_EQ(s->content(), 4u);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Fill");
    // Half of the old red and half of the grey: 0.2 x 0.5 + 0.5 x 0.5 = 0.35.
    EXPECT_NEAR(r.tab_red(1, 1), 0.2f * 0.5f + 0.5f * 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(r.tab_red(6, 1), 0.2f) << "outside the selection";
}

TEST(FillSheet, FromAroundItIgnoresTheOpacityAndCancelChangesNothing) {
    std::vector<float> results;
    // Each opacity gets a fresh editor with the same picture, so the two results differ only if
    // the opacity matters.
    for (double opacity : {30.0, 100.0}) {
        SheetRig r;
        Editor::Tab& tab = r.picture();
        // The change is made on a clone and then committed as a step of its own, so the tab has
        // two steps before any fill.
        raster::Document d = tab.document().shallow_clone();
        auto img =
            ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0.2f, 0.4f, 0.6f, 1});
        // The speck covers pixels 3 and 4 both ways. The selection set below runs from 2 to 5, so
        // it holds the speck and a ring one pixel wide of the old colour.
        img.write_buffer(3, 3, raster::FloatBuffer::filled(2, 2, 4, 1.0f));  // a white speck
        d.layers[0].kind = raster::PixelContent{std::move(img)};
        r.editor->commit_document("Paint", std::move(d), {r.layer, std::nullopt}, std::nullopt);
        tab.selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
        r.editor->sheets_host().open_fill_sheet();
        auto* s = r.open_sheet<FillSheet>();
        s->set_content(1);
        s->set_opacity(10);
        // A content and an opacity have been set by now, and cancelling still has to leave the
        // step count at 2.
        r.editor->sheets_host().cancel_sheet();
        EXPECT_EQ(tab.steps.size(), 2u);
        r.editor->sheets_host().open_fill_sheet();
        // Fetched again because the first sheet was cancelled; the old pointer must not be used.
        s = r.open_sheet<FillSheet>();
        s->set_content(5);
        s->set_opacity(opacity);
        r.editor->sheets_host().confirm_sheet();
        ASSERT_EQ(tab.steps.size(), 3u);
        EXPECT_EQ(tab.steps.back().label, "Fill from surroundings");
        results.push_back(r.tab_red(3, 3));
    }
    EXPECT_LT(results[0], 1.0f) << "the speck is gone";
    // Equality is what shows that the opacity plays no part. Blended at 30%, a fill of 0.2 over
    // white would give 0.3 x 0.2 + 0.7 x 1 = 0.76 and differ from the result at 100%.
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace small_sheets_test
}  // namespace corvel_app::editor::sheets
