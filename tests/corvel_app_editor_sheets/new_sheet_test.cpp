// The new-picture sheet's model, the size presets and the built-in samples.
#include "corvel_app/editor/sheets/new_sheet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app_editor_handlers/canvas_rig.h"
#include "l10n/l10n.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::sheets {
namespace new_sheet_test {
namespace {

TEST(NewSheet, TypedSidesAreRoundedIntoRangeAndNonNumbersKeepTheField) {
    // Values are rounded and held to 1 through 30000. A half goes up, so 1080.5 gives 1081, and
    // 29999.6 reaches the upper limit by rounding alone.
    const std::pair<double, std::uint32_t> cases[] = {
        {0, 1}, {0.4, 1}, {-5, 1}, {40000, 30000}, {29999.6, 30000}, {1080.5, 1081}, {512, 512}};
    for (const auto& [typed, side] : cases) EXPECT_EQ(new_picture_side(typed, 77), side) << typed;
    EXPECT_EQ(new_picture_side(std::nan(""), 77), 77u);
    // Infinity is not treated as a very large number: it keeps the field's 77 instead of being
    // held to 30000.
    EXPECT_EQ(new_picture_side(INFINITY, 77), 77u);
}

TEST(NewSheet, NamesLoseSlashesAndControlCharactersAndBlankIsUntitled) {
    // Characters are removed before the test for a blank name, so "///" ends as "Untitled". A tab
    // inside a name is dropped, not turned into a blank. The bytes C2 85 are one control
    // character, U+0085, and must go together, or the name would hold broken UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"  Holiday  ", "Holiday"}, {"", "Untitled"},
        {" \t\u3000 ", "Untitled"}, {"a/b", "ab"},
        {"tab\there", "tabhere"},   {"bell\x07", "bell"},
        {"///", "Untitled"},        {"Caf\u00e9 \u00e0 Paris", "Caf\u00e9 \u00e0 Paris"},
        {"x\xc2\x85y", "xy"}};
    for (const auto& [typed, name] : cases) EXPECT_EQ(new_picture_name(typed), name) << typed;
}

TEST(NewSheet, PresetsHighlightAndKeepTheirResolutionAfterATypedSide) {
    const auto presets = new_picture_size_presets();
    ASSERT_EQ(presets.size(), 8u);
    // The start screen's New row offers the same sizes in the same order.
    const auto& start = handlers::size_presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].key, start[i].key);
        EXPECT_EQ(presets[i].width, start[i].width);
        EXPECT_EQ(presets[i].height, start[i].height);
        EXPECT_EQ(presets[i].ppi, start[i].ppi);
    }
    int at_300 = 0;
    // The comparison adds 1 for each match. The one preset at 300 ppi is number 6, A4: 210 mm /
    // 25.4 x 300 is about 2480 px, and 297 mm gives about 3508 px.
    for (const auto& p : presets) at_300 += p.ppi == 300;
    EXPECT_EQ(at_300, 1);

    // The host pointer is empty here: choosing presets and typing sides work on the sheet's own
    // fields and need no editor.
    NewSheet sheet{std::weak_ptr<SheetsHost>()};
    EXPECT_EQ(sheet.highlighted_preset(), 4u);  // Full HD screen
    sheet.choose_preset(0);
    EXPECT_EQ(sheet.highlighted_preset(), 0u);
    // The highlight follows the size in the fields. No preset has this width with the height left
    // by preset 0, so none is highlighted.
    sheet.set_width(1081);
    EXPECT_EQ(sheet.highlighted_preset(), std::nullopt);
    sheet.choose_preset(6);
    EXPECT_EQ(sheet.width, 2480u);
    EXPECT_EQ(sheet.height, 3508u);
    sheet.set_width(1000);
    EXPECT_EQ(sheet.ppi, 300.0);
}

TEST(NewSheet, CreateMakesTheTabWithTheChosenBackground) {
    struct Case {
        std::uint8_t background;
        const char* layer;
        std::vector<float> pixel;
    };
    // Choices 0 to 3 are white, black, transparent and the second colour. The transparent one also
    // changes the layer's name, because that picture has no background layer.
    const Case cases[] = {{0, "Background", {1, 1, 1, 1}},
                          {1, "Background", {0, 0, 0, 1}},
                          {2, "Layer 1", {0, 0, 0, 0}},
                          {3, "Background", {0.2f, 0.4f, 0.6f, 1}}};
    for (const Case& c : cases) {
        test::CanvasRig r;
        NewSheet sheet(r.editor->sheets_host().weak_from_this());
        // The preset is chosen for its 300 ppi; both sides are then typed over. The new document
        // must have the typed size together with the preset's resolution.
        sheet.choose_preset(6);
        sheet.set_width(300);
        sheet.set_height(200);
        sheet.set_background(c.background);
        // This first colour must not show up in the picture. Choice 3 takes the second colour when
        // the sheet is confirmed, not when the choice is made.
        CanvasToolsTesting::tool_state(*r.editor).set_second_colour({0.9f, 0.9f, 0.9f});
        CanvasToolsTesting::tool_state(*r.editor).set_second_colour(
            {0.2f, 0.4f, 0.6f});  // changed while the sheet is open
        sheet.name_text = "   ";
        sheet.confirm();
        ASSERT_EQ(r.editor->tabs.size(), 1u);
        const Editor::Tab& tab = r.tab();
        EXPECT_EQ(tab.record.name, "Untitled.psd");
        // The single step is the picture as created. A new picture counts as having no unsaved
        // changes even though it was never written to a file.
        EXPECT_EQ(tab.steps.size(), 1u);
        EXPECT_FALSE(tab.has_unsaved_changes());
        const raster::Document& d = tab.document();
        EXPECT_EQ(d.width, 300u);
        EXPECT_EQ(d.height, 200u);
        EXPECT_EQ(d.resolution, 300.0);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].name, c.layer);
        // (299, 199) is the last pixel of a 300 x 200 picture, so a fill that stops short of the
        // edges would be noticed.
        const auto px = ops_test::pixel(*d.layers[0].content_image(), 299, 199);
        ASSERT_EQ(px.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.pixel[i], 0.003) << c.layer << i;
    }
}

TEST(Samples, SevenWithOnlyThePosterLayered) {
    const auto samples = sample_pictures();
    ASSERT_EQ(samples.size(), 7u);
    for (const SamplePicture& s : samples) {
        // This must be an assertion that ends the test, because the bytes at the start of the file
        // are read next.
        ASSERT_GE(s.file.size(), 4u) << s.key;
        if (s.key == "poster") {
            EXPECT_TRUE(s.layered);
            EXPECT_EQ(s.file_name, "River days poster.psd");
            EXPECT_EQ(std::string(s.file.begin(), s.file.begin() + 4), "8BPS");
            // The file's own layer count and size (ImageMagick reads them independently).
            EXPECT_EQ(s.detail, "PSD with 7 layers, 1080 \u00d7 1350 px");
        } else {
            EXPECT_FALSE(s.layered) << s.key;
            // FF D8 are the first two bytes of a JPEG file, as "8BPS" above is the signature of a
            // PSD.
            EXPECT_EQ(s.file[0], 0xff) << s.key;
            EXPECT_EQ(s.file[1], 0xd8) << s.key;
            EXPECT_TRUE(s.detail.starts_with("Photo, ")) << s.detail;
        }
    }
    EXPECT_EQ(samples[0].detail, "Photo, 640 \u00d7 400 px");
    // Every language keeps the order; only the texts change.
    l10n::set_ui_language(1);
    // The presets are fetched while the other language is set and compared after it is set back,
    // so their labels must keep the text they were made with.
    const auto german = new_picture_size_presets();
    l10n::set_ui_language(0);
    EXPECT_EQ(german[6].key, "a4");
    EXPECT_NE(german[6].label, new_picture_size_presets()[6].label);
}

}  // namespace
}  // namespace new_sheet_test
}  // namespace corvel_app::editor::sheets
