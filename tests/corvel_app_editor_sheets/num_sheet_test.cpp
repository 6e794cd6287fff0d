// The numeric entry sheet: kept proportions, the ranges every field is held to, and what Apply
// does for the sizes (step jobs, recorded only once applied), the turn and the selection
// changes.
#include "corvel_app/editor/sheets/num_sheet.h"

#include <gtest/gtest.h>

#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace {

float at(const Selection& s, int x, int y) {
    return ops_test::pixel(s, x, y)[0];
}

TEST(NumSheet, KeptProportionsFollowThePictureAtOpening) {
    SheetRig r;
    auto sheet = std::make_shared<NumSheet>(r.editor, NumCommand::image_size, 1920, 1080);
    EXPECT_TRUE(sheet->linked());
    EXPECT_EQ(sheet->size_note(), "Now: 1920 × 1080 px");
    EXPECT_EQ(sheet->keep_tip(), "Proportions kept");
    sheet->set_value(0, 1000);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1000, 563}));
    sheet->set_value(1, 600);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1067, 600}));
    sheet->set_value(1, std::numeric_limits<double>::quiet_NaN());
    sheet->set_value(7, 5);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1067, 600})) << "not finite, or no field";
    sheet->toggle_linked();
    EXPECT_EQ(sheet->keep_tip(), "Proportions free");
    sheet->set_value(0, 500);
    EXPECT_EQ(sheet->values(), (std::vector<double>{500, 600}));
    auto canvas = std::make_shared<NumSheet>(r.editor, NumCommand::canvas_size, 1920, 1080);
    EXPECT_FALSE(canvas->linked());
    auto move = std::make_shared<NumSheet>(r.editor, NumCommand::numeric_transform, 10, 10);
    move->set_value(2, 50);
    EXPECT_EQ(move->values(), (std::vector<double>{0, 0, 50, 50, 0}));
}

TEST(NumSheet, EveryFieldIsHeldToItsRange) {
    struct Case {
        NumCommand command;
        std::size_t index;
        std::optional<double> typed;
        double kept;
    };
    const Case cases[] = {
        {NumCommand::feather_selection, 0, 1e9, 1000},
        {NumCommand::expand_selection, 0, -5, 0},
        {NumCommand::stroke, 0, 0, 1},
        {NumCommand::stroke, 0, 5000, 1000},
        {NumCommand::rotate_arbitrary, 0, 720, 360},
        {NumCommand::rotate_arbitrary, 0, -400, -360},
        {NumCommand::numeric_transform, 0, 1e12, 300'000},
        {NumCommand::numeric_transform, 1, -1e12, -300'000},
        {NumCommand::numeric_transform, 2, 0, 0.1},
        {NumCommand::numeric_transform, 3, 1e7, 10'000},
        {NumCommand::numeric_transform, 2, std::nullopt, 100},
        {NumCommand::numeric_transform, 4, std::nullopt, 0},
        {NumCommand::image_size, 0, 1e20, 4'294'967'295.0},
        {NumCommand::canvas_size, 1, -3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_num_value(c.command, c.index, c.typed), c.kept)
            << int(c.command) << " " << c.index;
}

TEST(NumCommand, PictureSizeRunsAsAStepJobAndIsRecordedOnlyOnceApplied) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    r.editor->recording.emplace();
    r.editor->apply_num_command({{40'000, 25'001}, 0, NumCommand::image_size, 1, 1});
    ASSERT_FALSE(r.toasts.shown.empty());
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.");
    EXPECT_TRUE(r.toasts.shown.back().sticky);
    r.settle();
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_TRUE(r.editor->recording->empty()) << "a refused size is not recorded";
    // One billion pixels is allowed: the job is queued (and not run here).
    r.editor->apply_num_command({{40'000, 25'000}, 0, NumCommand::image_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "Applying Picture size…");
    EXPECT_FALSE(r.toasts.shown.back().sticky);
    EXPECT_EQ(r.toasts.shown.back().duration, std::chrono::seconds(8)) << "progress goes by itself";
    EXPECT_EQ(sheet_step_jobs(*r.editor)->pending(tab.id), 1u);
    EXPECT_TRUE(r.editor->recording->empty()) << "not before it applied";
}

TEST(NumCommand, PictureSizeAndCanvasSizeChangeThePictureOnce) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    std::vector<std::string> guide;
    r.editor->guide_step_done = [&](std::string_view s) { guide.emplace_back(s); };
    r.editor->recording.emplace();
    r.editor->apply_num_command({{16, 4}, 2, NumCommand::image_size, 1, 1});
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Picture size");
    EXPECT_EQ(tab.document().width, 16u);
    EXPECT_EQ(tab.document().height, 4u);
    EXPECT_EQ(r.editor->recording->size(), 1u);
    EXPECT_EQ(guide, std::vector<std::string>{"size"});
    // Canvas 16 -> 32 wide, kept at the middle column: the picture lands at x 8.
    r.editor->second_colour = {1, 0, 0};
    r.editor->apply_num_command({{32, 4}, 1, NumCommand::canvas_size, 1, 0});
    r.settle();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Canvas size");
    EXPECT_EQ(tab.document().width, 32u);
    EXPECT_FLOAT_EQ(r.tab_red(8, 0), 0.2f) << "the old picture's left edge";
    EXPECT_FLOAT_EQ(r.tab_red(7, 0), 1.0f) << "the new area in the second colour";
    EXPECT_EQ(ops_test::pixel(std::get<raster::PixelContent>(tab.document().layers[0].kind).image,
                              7, 0)[1],
              0.0f);
    r.editor->apply_num_command({{300'001, 4}, 0, NumCommand::canvas_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.");
    r.editor->apply_num_command({{200'000, 200'000}, 0, NumCommand::canvas_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.") << "over a billion pixels";
    r.settle();
    EXPECT_EQ(tab.steps.size(), 3u);
}

TEST(NumCommand, SelectionChangesWorkOnTheSelectionAndNeedOne) {
    SheetRig r;
    Editor::Tab& tab = r.picture(32);
    r.editor->open_num_sheet(std::uint8_t(NumCommand::border_selection));
    EXPECT_FALSE(r.editor->sheet);
    EXPECT_EQ(r.toasts.shown.back().text, "Select an area first.");
    tab.selection = ops_test::selection_with({10, 10, 22, 22}, 1.0f);
    r.editor->open_num_sheet(std::uint8_t(NumCommand::border_selection));
    auto* s = r.open_sheet<NumSheet>();
    ASSERT_TRUE(s);
    s->set_value(0, 9);
    r.editor->confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Change selection");
    // Row 16: the old edge at x 10; the band runs from 5 (5 outside) to 13 (4 inside).
    EXPECT_EQ(at(*tab.selection, 4, 16), 0.0f);
    EXPECT_EQ(at(*tab.selection, 5, 16), 1.0f);
    EXPECT_EQ(at(*tab.selection, 13, 16), 1.0f);
    EXPECT_EQ(at(*tab.selection, 14, 16), 0.0f);
    r.editor->apply_num_command({{-3}, 0, NumCommand::expand_selection, 1, 1});
    EXPECT_EQ(at(*tab.selection, 4, 16), 0.0f) << "grow by a negative amount grows by 0";
    EXPECT_EQ(at(*tab.selection, 5, 16), 1.0f);
    r.editor->apply_num_command({{3}, 0, NumCommand::smooth_selection, 1, 1});
    for (int x = 0; x < 32; ++x) {
        const float v = at(*tab.selection, x, 16);
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << x;
    }
}

TEST(NumCommand, TurnByAnAngleIsAStepJobRecordedOnceApplied) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    r.editor->recording.emplace();
    r.editor->open_num_sheet(std::uint8_t(NumCommand::rotate_arbitrary));
    auto* s = r.open_sheet<NumSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->values(), std::vector<double>{15});
    s->set_choice(1);
    r.editor->confirm_sheet();
    EXPECT_EQ(r.toasts.shown.back().text, "Applying Turn…");
    EXPECT_TRUE(r.editor->recording->empty());
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Turn");
    EXPECT_GT(tab.document().width, 8u);
    ASSERT_EQ(r.editor->recording->size(), 1u);
    EXPECT_EQ(std::get<actions::step::Rotate>(r.editor->recording->front()).degrees, -15);
}

}  // namespace
}  // namespace corvel_app::editor::sheets
