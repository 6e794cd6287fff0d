// The numeric entry sheet: kept proportions, the ranges every field is held to, and what Apply
// does for the sizes (step jobs, recorded only once applied), the turn, the selection changes,
// the outline (against a brute-force band) and the move and turn (against `transform_layer`).
#include "corvel_app/editor/sheets/num_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/handlers/sheet_steps.h"
#include "corvel_app/ops/layer_tree.h"

#include "corvel_app/editor/sheets/num_command.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "support/canvas_tools_testing.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::sheets {
namespace num_sheet_test {
namespace {

// Reads how far the pixel is selected, from 0 to 1; a selection has a single channel.
float at(const Selection& s, int x, int y) {
    return ops_test::pixel(s, x, y)[0];
}

TEST(NumSheet, KeptProportionsFollowThePictureAtOpening) {
    SheetRig r;
    auto sheet = std::make_shared<NumSheet>(r.editor->sheets_host().weak_from_this(),
                                            NumCommand::image_size, 1920, 1080);
    EXPECT_TRUE(sheet->linked());
    EXPECT_EQ(sheet->size_note(), "Now: 1920 × 1080 px");
    EXPECT_EQ(sheet->keep_tip(), "Proportions kept");
    // 1000 x 1080 / 1920 is 562.5, rounded to 563.
    sheet->set_value(0, 1000);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1000, 563}));
    // 600 x 1920 / 1080 is 1066.7, so 1067. Working from the rounded fields instead (600 x 1000 /
    // 563) would give 1066. The ratio therefore has to come from the size at opening, or rounding
    // errors would add up with each edit.
    sheet->set_value(1, 600);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1067, 600}));
    sheet->set_value(1, std::numeric_limits<double>::quiet_NaN());
    sheet->set_value(7, 5);
    EXPECT_EQ(sheet->values(), (std::vector<double>{1067, 600})) << "not finite, or no field";
    sheet->toggle_linked();
    EXPECT_EQ(sheet->keep_tip(), "Proportions free");
    // With the link off the other side is left alone, even though 500 x 600 no longer has the
    // picture's proportions.
    sheet->set_value(0, 500);
    EXPECT_EQ(sheet->values(), (std::vector<double>{500, 600}));
    auto canvas = std::make_shared<NumSheet>(r.editor->sheets_host().weak_from_this(),
                                             NumCommand::canvas_size, 1920, 1080);
    EXPECT_FALSE(canvas->linked());
    auto move = std::make_shared<NumSheet>(r.editor->sheets_host().weak_from_this(),
                                           NumCommand::numeric_transform, 10, 10);
    // Fields 2 and 3 are the two scales in percent, both 100 at opening. The link carries the 50
    // over to the other scale and leaves the moves and the angle at 0.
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
    // An empty optional stands for a value that was not given. It takes the field's neutral value,
    // 100 % or 0°, not the lower end of the range. The upper limit for a picture side is the
    // largest 32-bit unsigned number, so it can be converted without overflow; whether the size is
    // too large is decided when it is applied.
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
    r.editor->actions_part().start_recording();
    // 40,000 x 25,001 is 1,000,040,000 pixels, one column of 40,000 over a billion. It is refused
    // before any job is queued, so settling afterwards changes nothing.
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{40'000, 25'001}, 0, NumCommand::image_size, 1, 1});
    ASSERT_FALSE(r.toasts.shown.empty());
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.");
    EXPECT_TRUE(r.toasts.shown.back().sticky);
    r.settle();
    // The opening state counts as the first step, so a size of 1 means that the picture has not
    // been changed.
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_TRUE(r.editor->actions_part().recording()->empty()) << "a refused size is not recorded";
    // One billion pixels is allowed: the job is queued (and not run here).
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{40'000, 25'000}, 0, NumCommand::image_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "Applying Picture size…");
    EXPECT_FALSE(r.toasts.shown.back().sticky);
    EXPECT_EQ(r.toasts.shown.back().duration, std::chrono::seconds(8)) << "progress goes by itself";
    // The job waits in the queue until settle() is called. The test ends without that call, so a
    // picture of a billion pixels is never computed.
    EXPECT_EQ(r.editor->sheets_host().sheet_step_jobs()->pending(tab.id), 1u);
    EXPECT_TRUE(r.editor->actions_part().recording()->empty()) << "not before it applied";
}

// A picture of one pixel layer, `w` x `h`, in a new tab.
Editor::Tab& picture_of(SheetRig& r, std::uint32_t w, std::uint32_t h) {
    // The layer covers the whole canvas, and its id is kept in the rig before the document is
    // moved into the tab.
    raster::Document d = ops_test::document(w, h);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, std::int32_t(w), std::int32_t(h)},
                                {0.2f, 0.4f, 0.6f, 1}));
    r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    // The active layer is set by hand here, since commands that work on a layer look it up in the
    // tab.
    r.editor->current_tab()->active_layer = r.layer;
    return *r.editor->current_tab();
}

// With proportions kept, Picture size records the side the user typed last, or the width when
// nothing was typed; with them free, or when the fields no longer hold the picture's proportions
// (typed while free, then kept), it records the size alone.
TEST(NumCommand, PictureSizeRecordsTheSideTypedWithProportionsKept) {
    using actions::KeptSide;
    struct Typed {
        std::size_t field;
        double value;
    };
    // The picture is 30 x 20, so 1200 wide gives 1200 x 20 / 30 = 800 high, 400 high gives 600
    // wide and 90 high gives 135 wide. Pressing the toggle does not rescale the fields: 1200 x 20
    // typed while free stays so after the link is back, and no kept side is recorded.
    struct Case {
        const char* name;
        std::vector<std::variant<Typed, bool>> edits;  // a value typed, or the toggle pressed
        std::uint32_t w, h;
        std::optional<KeptSide> kept;
    } cases[] = {
        {"width typed", {Typed{0, 1200}}, 1200, 800, KeptSide::width},
        {"height typed", {Typed{1, 400}}, 600, 400, KeptSide::height},
        {"width, then height", {Typed{0, 1200}, Typed{1, 90}}, 135, 90, KeptSide::height},
        {"nothing typed", {}, 30, 20, KeptSide::width},
        {"free", {true, Typed{0, 1200}}, 1200, 20, std::nullopt},
        {"typed free, then kept", {true, Typed{0, 1200}, true}, 1200, 20, std::nullopt},
        {"kept, then freed", {Typed{0, 1200}, true}, 1200, 800, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig r;
        Editor::Tab& tab = picture_of(r, 30, 20);
        r.editor->actions_part().start_recording();
        // The sheet is opened through the host, so it takes its starting size from the current
        // tab, here 30 x 20.
        r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::image_size));
        auto* s = r.open_sheet<NumSheet>();
        ASSERT_TRUE(s);
        for (const auto& e : c.edits) {
            if (const auto* t = std::get_if<Typed>(&e))
                s->set_value(t->field, t->value);
            else
                s->toggle_linked();
        }
        // Confirming only queues the resize. settle() must run before the size and the recording
        // are looked at, because both change when the job is applied.
        r.editor->sheets_host().confirm_sheet();
        r.settle();
        EXPECT_EQ(tab.document().width, c.w);
        EXPECT_EQ(tab.document().height, c.h);
        ASSERT_EQ(r.editor->actions_part().recording()->size(), 1u);
        // The resize method is part of the comparison: the sheet's choice is not touched, so its
        // opening choice must be recorded as bicubic. The size assertion before this keeps front()
        // from being called on an empty recording.
        EXPECT_EQ(std::get<actions::step::ImageSize>(r.editor->actions_part().recording()->front()),
                  (actions::step::ImageSize{c.w, c.h, actions::ResizeMethod::bicubic, c.kept}));
    }
}

// Recorded on a 3:2 picture with proportions kept and played on others, a width of 1200 stays
// and each picture keeps its own proportions, rounded as the sheet rounds them.
TEST(NumCommand, AKeptWidthRecordedOnOnePictureFitsEveryOther) {
    SheetRig r;
    picture_of(r, 30, 20);
    r.editor->actions_part().start_recording();
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::image_size));
    auto* s = r.open_sheet<NumSheet>();
    ASSERT_TRUE(s);
    s->set_value(0, 1200);
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    // The steps are copied out of the editor, so the loop plays a fixed list whatever happens to
    // the recording later.
    const std::vector<actions::Step> recorded = *r.editor->actions_part().recording();
    ASSERT_EQ(recorded.size(), 1u);
    // The heights are 1200 x h / w: 40 x 30 gives 900, 20 x 30 gives 1800 and 35 x 25 gives
    // 857.14, rounded to 857. The last case has the size of the picture the step was recorded on.
    struct Case {
        std::uint32_t w, h, replayed_h;
    } cases[] = {{40, 30, 900}, {20, 30, 1800}, {25, 25, 1200}, {35, 25, 857}, {30, 20, 800}};
    for (const Case& c : cases) {
        // What the sheet itself makes of 1200 wide on this picture.
        NumSheet sheet(r.editor->sheets_host().weak_from_this(), NumCommand::image_size, c.w, c.h);
        sheet.set_value(0, 1200);
        ASSERT_EQ(sheet.values()[1], double(c.replayed_h)) << c.w << "x" << c.h;
        raster::Document d = ops_test::document(c.w, c.h);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb,
                                    {0, 0, std::int32_t(c.w), std::int32_t(c.h)}, {1, 0, 0, 1}));
        actions::ImageOperations ops;
        // Playing a step works on a plain document without an editor or a tab, so the result is
        // there at once and nothing has to be settled.
        auto played =
            actions::apply_recorded_step(d, std::nullopt, recorded, {{0, 0, 0}, {1, 1, 1}}, ops);
        ASSERT_TRUE(played.ok()) << c.w << "x" << c.h;
        EXPECT_EQ(d.width, 1200u) << c.w << "x" << c.h;
        EXPECT_EQ(d.height, c.replayed_h) << c.w << "x" << c.h;
    }
}

// "Applying {step}…" says that work is under way: it goes when the work is done, whether it
// changed the picture or found nothing to change; a newer toast is never taken away.
TEST(NumCommand, TheApplyingNoticeEndsWithTheWork) {
    // The outline is the one case here that needs a selection, so the flag is set for it alone.
    struct Case {
        const char* name;
        NumCommandArgs args;
        bool select = false;
    } cases[] = {
        {"picture size", {{16, 4}, 2, NumCommand::image_size, 1, 1}},
        {"canvas size", {{12, 12}, 0, NumCommand::canvas_size, 1, 1}},
        {"turn", {{15}, 1, NumCommand::rotate_arbitrary, 1, 1}},
        {"outline", {{2}, 0, NumCommand::stroke, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig r;
        Editor::Tab& tab = r.picture();
        if (c.select) tab.selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
        sheets::apply_num_command(r.editor->sheets_host(), c.args);
        // rfind with position 0 can only match at the start, so a result of 0 means that the text
        // begins with "Applying ".
        EXPECT_EQ(r.toasts.on_screen().rfind("Applying ", 0), 0u) << r.toasts.on_screen();
        r.settle();
        // Two steps are the opening state and the finished job, so the notice is checked after the
        // work was really done.
        EXPECT_EQ(tab.steps.size(), 2u);
        EXPECT_EQ(r.toasts.on_screen(), "") << "gone once the step is made";
    }
    // A toast shown while the job runs is the newer one and stays.
    SheetRig r;
    Editor::Tab& tab = r.picture();
    sheets::apply_num_command(r.editor->sheets_host(), {{16, 4}, 2, NumCommand::image_size, 1, 1});
    // This toast arrives between queueing and settling. When the job ends it must take away only
    // its own notice, not whatever happens to be on screen.
    r.editor->notice(timed_toast("Exported p.png."));
    r.settle();
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(r.toasts.on_screen(), "Exported p.png.");
}

TEST(NumCommand, PictureSizeAndCanvasSizeChangeThePictureOnce) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    std::vector<std::string> guide;
    r.editor->set_guide_step_report([&](std::string_view s) { guide.emplace_back(s); });
    r.editor->actions_part().start_recording();
    // The values go straight to the command without a sheet, so no link between the sides gets in
    // the way and 16 x 4 is applied as given.
    sheets::apply_num_command(r.editor->sheets_host(), {{16, 4}, 2, NumCommand::image_size, 1, 1});
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Picture size");
    EXPECT_EQ(tab.document().width, 16u);
    EXPECT_EQ(tab.document().height, 4u);
    EXPECT_EQ(r.editor->actions_part().recording()->size(), 1u);
    // Checked before the canvas change, so the one report belongs to the picture size.
    EXPECT_EQ(guide, std::vector<std::string>{"size"});
    // Canvas 16 -> 32 wide, kept at the middle column: the picture lands at x 8.
    CanvasToolsTesting::tool_state(*r.editor).set_second_colour({1, 0, 0});
    sheets::apply_num_command(r.editor->sheets_host(), {{32, 4}, 1, NumCommand::canvas_size, 1, 0});
    r.settle();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Canvas size");
    EXPECT_EQ(tab.document().width, 32u);
    EXPECT_FLOAT_EQ(r.tab_red(8, 0), 0.2f) << "the old picture's left edge";
    // Widening from 16 to 32 adds 16 columns, 8 on each side. Column 7 is thus the last new one on
    // the left, right beside the old edge.
    EXPECT_FLOAT_EQ(r.tab_red(7, 0), 1.0f) << "the new area in the second colour";
    // A red value of 1 would fit white as well. Green at 0 shows that the new area has the second
    // colour, which was set to pure red.
    EXPECT_EQ(ops_test::pixel(std::get<raster::PixelContent>(tab.document().layers[0].kind).image,
                              7, 0)[1],
              0.0f);
    // 300,001 x 4 is only about 1.2 million pixels, so this one is refused for the length of its
    // side. The next has shorter sides but 40 billion pixels, so both limits are needed.
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{300'001, 4}, 0, NumCommand::canvas_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.");
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{200'000, 200'000}, 0, NumCommand::canvas_size, 1, 1});
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.") << "over a billion pixels";
    r.settle();
    EXPECT_EQ(tab.steps.size(), 3u);
}

// Over the memory setting with a scratch folder that takes nothing more, a picture size stops,
// says where there is no room and what to do, and leaves the picture and its history as they
// were; with room again the same size applies.
TEST(NumCommand, PictureSizeWithAFullScratchFolderStopsAndTheNextTryWorks) {
    SheetRig r;
    test_support::TempFolder scratch;
    // The bytes of one tile of 256 x 256 pixels with four 8-bit samples. The pool may hold four of
    // them in memory, which is just what the 512 x 512 layer fills (2 x 2). The result at 768 x
    // 768 needs nine (3 x 3), so tiles have to go to the scratch folder.
    constexpr std::uint64_t tile = 256 * 256 * 4;
    r.editor->tile_pool = raster::TilePool::create(4 * tile, scratch.path);
    // The count is set very high so that writes keep failing for the whole job. Setting it to 0
    // further down stands for room being there again.
    r.editor->tile_pool->faults().write = 1'000'000;
    raster::Document d =
        ops_test::document(512, 512, raster::ColourMode::rgb, raster::SampleDepth::u8);
    // The document must share the editor's small pool, and before the layer is made from it. With
    // a pool of its own the memory limit would not be reached.
    d.pool = r.editor->tile_pool;
    r.layer = ops_test::add_pixel_layer(d, ops_test::noise_image(d.pool, {0, 0, 512, 512}, 9));
    r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    Editor::Tab& tab = *r.editor->current_tab();
    // Read before the attempt and compared exactly afterwards: a resize that stops must leave the
    // pixels untouched, not merely close.
    const float before = r.tab_red(300, 300);

    sheets::apply_num_command(r.editor->sheets_host(),
                              {{768, 768}, 0, NumCommand::image_size, 1, 1});
    r.settle();
    EXPECT_EQ(tab.steps.size(), 1u) << "the resize was taken";
    EXPECT_EQ(tab.document().width, 512u);
    EXPECT_EQ(r.tab_red(300, 300), before);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0], "There is no room left in the scratch folder “" +
                                scratch.path.string() +
                                "”, so the picture was left as it was. Free some space there, or "
                                "raise Memory for pictures in Settings > Performance, then try "
                                "again.");
    EXPECT_EQ(r.toasts.on_screen(), "") << "the notice of work under way goes";

    r.editor->tile_pool->faults().write = 0;
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{768, 768}, 0, NumCommand::image_size, 1, 1});
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.document().width, 768u);
    // Still the one notice from the first attempt: the second one had nothing to complain about.
    EXPECT_EQ(r.notices.size(), 1u);
    // Shows that the second attempt really used the scratch folder. Without this check it could
    // have passed by fitting into memory, and the first failure would prove little.
    EXPECT_GT(r.editor->tile_pool->tiles_written(), 0u);
}

TEST(NumCommand, SelectionChangesWorkOnTheSelectionAndNeedOne) {
    SheetRig r;
    Editor::Tab& tab = r.picture(32);
    // The opener checks for a selection itself: it shows a toast and no sheet, so the user cannot
    // fill in values that have nothing to work on.
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::border_selection));
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    EXPECT_EQ(r.toasts.shown.back().text, "Select an area first.");
    tab.selection = ops_test::selection_with({10, 10, 22, 22}, 1.0f);
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::border_selection));
    auto* s = r.open_sheet<NumSheet>();
    ASSERT_TRUE(s);
    s->set_value(0, 9);
    r.editor->sheets_host().confirm_sheet();
    // There is no settle() before this: selection changes are made as soon as the sheet is
    // confirmed, unlike the sizes, the turn and the outline, which are queued.
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Change selection");
    // Row 16: the old edge at x 10; the band runs from 5 (5 outside) to 13 (4 inside).
    EXPECT_EQ(at(*tab.selection, 4, 16), 0.0f);
    EXPECT_EQ(at(*tab.selection, 5, 16), 1.0f);
    EXPECT_EQ(at(*tab.selection, 13, 16), 1.0f);
    EXPECT_EQ(at(*tab.selection, 14, 16), 0.0f);
    // The command is called without a sheet, so the sheet cannot have corrected the -3. The
    // command holds its values to the ranges itself, and the band stays where it was.
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{-3}, 0, NumCommand::expand_selection, 1, 1});
    EXPECT_EQ(at(*tab.selection, 4, 16), 0.0f) << "grow by a negative amount grows by 0";
    EXPECT_EQ(at(*tab.selection, 5, 16), 1.0f);
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{3}, 0, NumCommand::smooth_selection, 1, 1});
    // Smoothing may move the edge but must not soften it: along this row each pixel is still
    // either fully selected or not at all.
    for (int x = 0; x < 32; ++x) {
        const float v = at(*tab.selection, x, 16);
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << x;
    }
}

TEST(NumCommand, TurnByAnAngleIsAStepJobRecordedOnceApplied) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    r.editor->actions_part().start_recording();
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::rotate_arbitrary));
    auto* s = r.open_sheet<NumSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->values(), std::vector<double>{15});
    // Choice 1 turns the other way. The field keeps the positive 15, and the sign is put on when
    // the step is made, so the recording holds -15.
    s->set_choice(1);
    r.editor->sheets_host().confirm_sheet();
    EXPECT_EQ(r.toasts.shown.back().text, "Applying Turn…");
    EXPECT_TRUE(r.editor->actions_part().recording()->empty());
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Turn");
    // The canvas grows so that the turned corners fit. A square 8 px wide, for example, needs 8 x
    // (cos 15° + sin 15°), about 9.8 px.
    EXPECT_GT(tab.document().width, 8u);
    ASSERT_EQ(r.editor->actions_part().recording()->size(), 1u);
    EXPECT_EQ(
        std::get<actions::step::Rotate>(r.editor->actions_part().recording()->front()).degrees,
        -15);
}

// A disc of radius 6 about (16, 16), hard-edged, in a 32 x 32 selection.
Selection disc_selection() {
    Selection s = raster::TiledImage::new_selection(ops_test::pool());
    raster::FloatBuffer b = raster::FloatBuffer::filled(32, 32, 1, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The half moves from the pixel's corner to its middle, which makes the disc symmetric
            // about (16, 16). In row 16 the pixels 10 to 21 are selected, with middles up to 5.5
            // from the centre.
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            b.data[std::size_t(y) * 32 + std::size_t(x)] = dx * dx + dy * dy <= 36 ? 1.0f : 0.0f;
        }
    s.write_buffer(0, 0, b);
    return s;
}

// How much of the band covers pixel (x, y), found by looking at every pixel of the selection:
// the signed distance of the pixel from the edge, the band running from `lo` to `hi` of it.
// `sel` holds the selection's 32 x 32 values; everything around them is unselected.
float band_coverage(const raster::FloatBuffer& sel, int x, int y, float width, unsigned position) {
    // A pixel counts as selected from one half upwards. Positions outside the 32 x 32 values are
    // answered before the array is read, so the search may step over the border.
    auto selected = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < 32 && py < 32 &&
               sel.data[std::size_t(py) * 32 + std::size_t(px)] >= 0.5f;
    };
    const bool in = selected(x, y);
    float nearest = 1e10f;  // to the nearest pixel on the other side of the edge
    // The search goes one pixel beyond each side. That ring is unselected, so a selected pixel
    // finds an edge even where the selection touches the border.
    for (int py = -1; py <= 32; ++py)
        for (int px = -1; px <= 32; ++px)
            if (selected(px, py) != in)
                nearest = std::min(nearest, std::hypot(float(px - x), float(py - y)));
    // Distances run between pixel middles, and the edge lies halfway between two neighbours.
    // Direct neighbours across it are 1 apart and get -0.5 inside and +0.5 outside.
    const float s = in ? 0.5f - nearest : nearest - 0.5f;
    // A width of 4 runs from -4 to 0 inside, from -2 to 2 centred and from 0 to 4 outside.
    const float lo = position == 0 ? -width : position == 1 ? -width / 2 : 0;
    const float hi = position == 0 ? 0 : position == 1 ? width / 2 : width;
    // Each side of the band fades over one pixel, and the smaller value counts. For a centred
    // width of 1.5 the band ends at 0.75, so a pixel at 0.5 gets 0.75 - 0.5 + 0.5 = 0.75 from the
    // outer side and 1 from the inner one, thus 0.75.
    return std::min(std::clamp(hi - s + 0.5f, 0.0f, 1.0f), std::clamp(s - lo + 0.5f, 0.0f, 1.0f));
}

TEST(NumCommand, TheOutlinePaintsTheBandABruteForceSearchFinds) {
    struct Case {
        double width;
        unsigned position;  // 0 inside, 1 centre, 2 outside
    };
    const Case cases[] = {{4, 1}, {3, 0}, {5, 2}, {1.5, 1}, {0, 1} /* at least 1 px */};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.position);
        SheetRig r;
        Editor::Tab& tab = r.picture(32);
        tab.selection = disc_selection();
        CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1, 0, 0});
        r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::stroke));
        auto* s = r.open_sheet<NumSheet>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->values(), std::vector<double>{4});
        EXPECT_EQ(s->choice(), 1u) << "centred at opening";
        s->set_value(0, c.width);
        s->set_choice(c.position);
        r.editor->sheets_host().confirm_sheet();
        EXPECT_EQ(r.toasts.shown.back().text, "Applying Outline…");
        r.settle();
        ASSERT_EQ(tab.steps.size(), 2u);
        EXPECT_EQ(tab.steps.back().label, "Outline");
        ASSERT_TRUE(tab.selection) << "the selection stays";
        // The same lower limit that the command applies, so the expected band for a typed width of
        // 0 is 1 px wide.
        const float w = float(std::max(c.width, 1.0));
        const raster::Layer* l = raster::find_layer_by_id(tab.document(), r.layer);
        const raster::FloatBuffer image =
            std::get<raster::PixelContent>(l->kind).image.read_rect({0, 0, 32, 32});
        // Read after the job has run, which works because the outline leaves the selection as it
        // was.
        const raster::FloatBuffer sel = tab.selection->read_rect({0, 0, 32, 32});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float o = band_coverage(sel, x, y, w, c.position);
                // The samples of a pixel lie side by side, four to a pixel, so the pixel's index
                // is multiplied by 4.
                const float* px = image.data.data() + (std::size_t(y) * 32 + std::size_t(x)) * 4;
                // The layer's red of 0.2 is mixed with the main colour's 1 by the coverage: 0.2 (1
                // - o) + o. Green goes from 0.4 to 0 in the same way. At a coverage of 0.75 that
                // makes 0.8 and 0.1. Alpha stays 1, as the layer is opaque.
                ASSERT_NEAR(px[0], 0.2f + 0.8f * o, 1e-4f) << x << "," << y;
                ASSERT_NEAR(px[1], 0.4f - 0.4f * o, 1e-4f) << x << "," << y;
                ASSERT_NEAR(px[3], 1.0f, 1e-6f);
            }
        r.editor->undo_redo(true, r.clock.t);
        // (16, 10) is the topmost selected pixel of its column, right at the edge, where an inside
        // or centred outline has painted.
        EXPECT_FLOAT_EQ(r.tab_red(16, 10), 0.2f) << "one undo takes the whole outline away";
    }
}

TEST(NumCommand, TheOutlineNeedsALayerItCanPaintAndASelectionInThePicture) {
    SheetRig r;
    Editor::Tab& tab = r.picture(16);
    const NumCommandArgs outline{{4}, 1, NumCommand::stroke, 1, 1};
    // No selection: the opener and the command both say what is missing.
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::stroke));
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    EXPECT_EQ(r.toasts.shown.back().text, "Select an area first.");
    // A selection wholly outside the picture: nothing to paint, no step.
    tab.selection = ops_test::selection_with({40, 40, 50, 50}, 1.0f);
    sheets::apply_num_command(r.editor->sheets_host(), outline);
    r.settle();
    EXPECT_EQ(tab.steps.size(), 1u);
    // No active layer: nothing happens and nothing is said.
    tab.selection = ops_test::selection_with({4, 4, 12, 12}, 1.0f);
    tab.active_layer.reset();
    // The count is taken before the call, because earlier parts of this test have already shown
    // toasts. An unchanged count then proves that nothing was said.
    const std::size_t toasts = r.toasts.shown.size();
    sheets::apply_num_command(r.editor->sheets_host(), outline);
    r.settle();
    EXPECT_EQ(r.toasts.shown.size(), toasts);
    EXPECT_EQ(tab.steps.size(), 1u);
    // A group has no pixels to paint: its refusal is shown.
    raster::Document d = tab.document().shallow_clone();
    // The id comes from the document's own counter, which is advanced at once, so the group cannot
    // share an id with a layer.
    const std::uint32_t group = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(group, "G", raster::GroupContent{}));
    // The commit makes the group the active layer and hands the selection on. The outline then
    // gets past both earlier checks and is refused for the group alone.
    r.editor->commit_document("group", std::move(d), {group, tab.selection}, std::nullopt);
    sheets::apply_num_command(r.editor->sheets_host(), outline);
    r.settle();
    ASSERT_FALSE(r.notices.empty());
    EXPECT_EQ(r.notices.back(), "A group has no pixels of its own. Choose a layer inside it.");
    // One step for opening the picture and one for adding the group; the refused outline adds
    // none.
    EXPECT_EQ(tab.steps.size(), 2u);
}

// The layer after ops::transform_layer with the map written out by hand.
raster::Document transformed_by_hand(const raster::Document& before, std::uint32_t layer, double cx,
                                     double cy, double dx, double dy, double sx, double sy,
                                     double degrees) {
    // The layer is scaled first, then turned, then moved. The middle (cx, cy) ends at (cx + dx, cy
    // + dy): with a middle of (10, 14) and a move of (2, -1) that is (12, 13). As y points down, a
    // positive angle turns clockwise on screen.
    const double t = degrees * 3.14159265358979323846 / 180, c = std::cos(t), s = std::sin(t);
    // x' = sx c (x - cx) - sy s (y - cy) + cx + dx; y' = sx s (x - cx) + sy c (y - cy) + cy + dy
    const ops::Matrix3 m = {sx * c, -sy * s, -sx * c * cx + sy * s * cy + cx + dx,
                            sx * s, sy * c,  -sx * s * cx - sy * c * cy + cy + dy,
                            0,      0,       1};
    // Works on a clone, so the tab's document is unchanged when the command itself runs on it.
    raster::Document d = before.shallow_clone();
    EXPECT_TRUE(ops::transform_layer(d, layer, m).ok());
    return d;
}

TEST(NumCommand, MoveAndTurnMatchesTransformLayerAboutTheLayersMiddle) {
    struct Case {
        std::vector<double> values;  // as the sheet hands them over, maybe short
        double dx, dy, sx, sy, degrees;
    };
    const Case cases[] = {
        {{0, 0, 50, 50, 0}, 0, 0, 0.5, 0.5, 0},
        {{3, 0, 100, 100, 0}, 3, 0, 1, 1, 0},
        {{2, -1, 150, 80, 30}, 2, -1, 1.5, 0.8, 30},
        {{0, 0, 100, 100, -90}, 0, 0, 1, 1, -90},
        {{4}, 4, 0, 1, 1, 0},  // a missing scale is 100 %, not a collapse to nothing
        {{0, 0, 0, 400, 720}, 0, 0, 0.001, 4, 360},  // 0 % is held to 0.1 %, 720° to 360°
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dx << " " << c.dy << " " << c.sx << " " << c.sy << " " << c.degrees);
        SheetRig r;
        raster::Document d = ops_test::document(32, 32);
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {6, 8, 14, 20}, {1, 0, 0, 1}));
        r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *r.editor->current_tab();
        tab.active_layer = r.layer;
        // The selection lies away from the layer and must have no influence: the expected result
        // moves the whole layer.
        tab.selection = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
        // The layer covers x 6 to 14 and y 8 to 20, so its middle is (10, 14), not the canvas
        // middle (16, 16). The expected document has to be made before the command changes the
        // tab.
        const raster::Document expected =
            transformed_by_hand(tab.document(), r.layer, 10, 14, c.dx, c.dy, c.sx, c.sy, c.degrees);
        sheets::apply_num_command(r.editor->sheets_host(),
                                  {c.values, 0, NumCommand::numeric_transform, 1, 1});
        r.settle();
        ASSERT_EQ(tab.steps.size(), 2u);
        EXPECT_EQ(tab.steps.back().label, "Transform");
        ASSERT_TRUE(tab.selection) << "the selection stays";
        // The area reaches 8 pixels beyond the canvas on each side, so layer pixels that were
        // moved or scaled out of the picture are compared too.
        const auto& got = raster::find_layer_by_id(tab.document(), r.layer)
                              ->content_image()
                              ->read_rect({-8, -8, 40, 40});
        const auto& want = raster::find_layer_by_id(expected, r.layer)
                               ->content_image()
                               ->read_rect({-8, -8, 40, 40});
        ASSERT_EQ(got.data.size(), want.data.size());
        for (std::size_t i = 0; i < got.data.size(); ++i)
            ASSERT_NEAR(got.data[i], want.data[i], 1e-5f) << i;
        r.editor->undo_redo(true, r.clock.t);
        EXPECT_FLOAT_EQ(r.tab_red(6, 8), 1.0f) << "one undo puts the layer back";
    }
}

TEST(NumCommand, MoveAndTurnTurnsALayerWithoutPixelsAboutTheCanvasMiddle) {
    raster::Document d = ops_test::document(40, 30);
    const std::uint32_t empty = ops_test::add_pixel_layer(
        d, raster::TiledImage::new_layer_image(ops_test::pool(), raster::ColourMode::rgb,
                                               raster::SampleDepth::f32));
    const std::uint32_t group = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(group, "G", raster::GroupContent{}));
    using Centre = std::array<double, 2>;
    // An empty pixel layer, a group and an id that does not exist all give no pixels to take a
    // middle from, so half the canvas is used: 40 / 2 = 20 and 30 / 2 = 15.
    EXPECT_EQ(handlers::move_and_turn_centre(d, empty), (Centre{20, 15}));
    EXPECT_EQ(handlers::move_and_turn_centre(d, group), (Centre{20, 15}));
    EXPECT_EQ(handlers::move_and_turn_centre(d, 99), (Centre{20, 15}));
    // Without an active layer the command does nothing.
    SheetRig r;
    Editor::Tab& tab = r.picture();
    tab.active_layer.reset();
    sheets::apply_num_command(r.editor->sheets_host(),
                              {{5, 5, 100, 100, 0}, 0, NumCommand::numeric_transform, 1, 1});
    r.settle();
    EXPECT_EQ(tab.steps.size(), 1u);
    // The command returns silently, as the outline does without an active layer, and does not even
    // show the notice of work under way.
    EXPECT_TRUE(r.toasts.shown.empty());
}

}  // namespace
}  // namespace num_sheet_test
}  // namespace corvel_app::editor::sheets
