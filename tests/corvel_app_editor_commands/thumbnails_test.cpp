// Layer thumbnails: sizes, nearest samples over a light checker, no picture for groups,
// adjustments and fills, one job per change of the picture, and results for closed tabs dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/thumbnails.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/fill.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::tasks {
namespace thumbnails_test {
namespace {

TEST(Thumbnails, SizesKeepTheAspectWithinOneTo56) {
    using S = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(thumbnail_size(1000, 10), (S{56, 1}));
    EXPECT_EQ(thumbnail_size(1, 1), (S{56, 56}));
    EXPECT_EQ(thumbnail_size(10, 100000), (S{1, 56}));
    EXPECT_EQ(thumbnail_size(0, 0), (S{56, 56}));
    EXPECT_EQ(thumbnail_size(400, 300), (S{56, 42}));
}

std::array<std::uint8_t, 4> px(const LayerThumbnail& t, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = t.bgra.data() + (std::size_t(y) * t.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(Thumbnails, PixelsOverTheCheckerGroupsAndAdjustmentsNone) {
    raster::Document d = ops_test::document(112, 112);
    // Red in the left half, the rest transparent.
    const std::uint32_t red = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 56, 112}, {1, 0, 0, 1}));
    const std::uint32_t empty = ops_test::add_pixel_layer(
        d, raster::TiledImage::new_layer_image(ops_test::pool(), raster::ColourMode::rgb,
                                               raster::SampleDepth::f32));
    const std::uint32_t adjustment = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(10), "I"));
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "G", raster::GroupContent{}));
    const std::uint32_t group = d.layers.back().id;
    // A fill layer shows its kind's icon, not a picture.
    d.layers.push_back(raster::Layer::make(
        d.next_layer_id++, "F",
        raster::FillContent{std::make_shared<const raster::Fill>(raster::SolidFill{{1, 0, 0}})}));
    const std::uint32_t fill = d.layers.back().id;

    const ThumbnailMap map = render_layer_thumbnails(d);
    EXPECT_FALSE(map.contains(adjustment));
    EXPECT_FALSE(map.contains(group));
    EXPECT_FALSE(map.contains(fill));
    ASSERT_TRUE(map.contains(red) && map.contains(empty));
    const LayerThumbnail& r = *map.at(red);
    EXPECT_EQ(r.width, 56u);
    EXPECT_EQ(px(r, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << "blue, green, red";
    EXPECT_EQ(px(r, 27, 9), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // Transparent: white where the 4 px cells' parities agree, 0.86 grey where they differ.
    const LayerThumbnail& e = *map.at(empty);
    const std::uint8_t grey = 219;  // 0.86 x 255 = 219.3
    EXPECT_EQ(px(e, 0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(px(e, 4, 0), (std::array<std::uint8_t, 4>{grey, grey, grey, 255}));
    EXPECT_EQ(px(e, 4, 4), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(px(r, 40, 5)[0], grey) << "the transparent right half of the red layer";
}

// An editor showing one 8 x 8 tab whose one layer is green all over.
std::shared_ptr<Editor> green_tab() {
    auto editor = Editor::create({});
    raster::Document d = ops_test::document(8, 8);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0, 1, 0, 1}));
    editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    return editor;
}

// A step whose one layer is `rgb` all over.
void paint_step(Editor::Tab& tab, std::array<float, 3> rgb) {
    raster::Document d = tab.document().shallow_clone();
    std::get<raster::PixelContent>(d.layers.front().kind).image =
        ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {rgb[0], rgb[1], rgb[2], 1});
    tab.push_step("Paint", std::move(d), {}, {});
    tab.note_change(std::nullopt, Instant{});
}

TEST(Thumbnails, OneJobPerPictureChangeAndClosedTabsDropTheResult) {
    ManualExecutor executor;
    auto editor = green_tab();
    Editor::Tab* tab = editor->current_tab();
    EXPECT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
    EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor))
        << "one job at a time";
    EXPECT_EQ(executor.posted_low, std::vector<bool>{true}) << "yields to the window's work";
    executor.drain();
    const LayerRowPictures& panels = editor->layer_thumbnails().row_pictures().of(tab->id);
    EXPECT_EQ(panels.layer_thumbnails.size(), 1u);
    EXPECT_EQ(panels.layer_thumbnails_edit_count, tab->edit_count);
    EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor)) << "nothing changed";

    tab->replace_selection("Select", ops_test::selection_with({0, 0, 4, 4}, 1), Instant{});
    EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor))
        << "a selection is no picture change";

    paint_step(*tab, {1, 0, 0});
    EXPECT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
    const std::uint32_t id = tab->id;
    editor->remove_document_tab(0);
    executor.drain();  // the result finds no tab and is dropped
    EXPECT_EQ(editor->tab_by_id(id), nullptr);
}

// The job holds the row pictures' part weakly: one landing after the editor went keeps nothing
// and reaches nothing of it (the sanitizer would name a freed read).
TEST(Thumbnails, AJobLandingAfterTheEditorWentKeepsNothing) {
    ManualExecutor executor;
    auto editor = green_tab();
    ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
    const std::weak_ptr<Editor> gone = editor;
    editor.reset();
    ASSERT_TRUE(gone.expired());
    executor.drain();
}

// The green tab with its row pictures drawn.
std::shared_ptr<Editor> drawn_green_tab(ManualExecutor& executor) {
    auto editor = green_tab();
    EXPECT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
    executor.drain();
    return editor;
}

// The red byte of the shown tab's one row picture; -1 with none.
int shown_red(Editor& editor) {
    const LayerRowPictures& panels =
        editor.layer_thumbnails().row_pictures().of(editor.current_tab()->id);
    if (panels.layer_thumbnails.size() != 1) return -1;
    return px(*panels.layer_thumbnails.begin()->second, 0, 0)[2];
}

// The pictures of the step an undo or a redo comes back to show at once, also while a job for
// the step it left is still drawing; that job's late result does not cover them; and only the
// last few steps are kept, so one further back is drawn again.
TEST(Thumbnails, UndoAndRedoShowTheirStepsPicturesAtOnce) {
    struct Case {
        const char* name;
        bool drawn_before_undo;  // the painted step's job ran before the undo
        int undos;
        int redos;
        bool job;  // a job is needed after them
        int red;   // the red byte shown then
    };
    const int steps = int(kept_thumbnail_steps) + 1;
    const Case cases[] = {
        {"undo after the job", true, 1, 0, false, 0},
        {"undo while the job runs", false, 1, 0, false, 0},
        {"undo then redo", true, 1, 1, false, 255},
        {"back past the kept steps", true, steps, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor executor;
        auto editor = drawn_green_tab(executor);
        Editor::Tab* tab = editor->current_tab();
        // Black steps, each drawn, the last one red.
        for (int i = 0; i + 1 < steps; ++i) {
            paint_step(*tab, {0, 0, 0});
            ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
            executor.drain();
        }
        paint_step(*tab, {1, 0, 0});
        ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
        if (c.drawn_before_undo) {
            executor.drain();
            ASSERT_EQ(shown_red(*editor), 255);
        }
        for (int i = 0; i < c.undos; ++i) editor->undo_redo(true, Instant{});
        for (int i = 0; i < c.redos; ++i) editor->undo_redo(false, Instant{});
        EXPECT_EQ(start_layer_thumbnails(editor->layer_thumbnails(), executor), c.job);
        executor.drain();
        EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
        EXPECT_EQ(shown_red(*editor), c.red);
        EXPECT_EQ(editor->layer_thumbnails().row_pictures().of(tab->id).layer_thumbnails_edit_count,
                  tab->edit_count);
    }
}

// A stroke and its undo, again and again, more often than steps are kept: the step each undo
// comes back to stays kept, so its pictures show at once every time, without a job.
TEST(Thumbnails, AStepComeBackToOftenStaysKept) {
    ManualExecutor executor;
    auto editor = drawn_green_tab(executor);
    Editor::Tab* tab = editor->current_tab();
    for (std::size_t round = 0; round <= kept_thumbnail_steps; ++round) {
        SCOPED_TRACE(round);
        paint_step(*tab, {1, 0, 0});
        ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
        executor.drain();
        ASSERT_EQ(shown_red(*editor), 255);
        editor->undo_redo(true, Instant{});
        EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor)) << "kept";
        EXPECT_EQ(shown_red(*editor), 0);
    }
}

// A job still drawing a step when the tab moves on: after an undo back to a step never drawn (a
// stroke undone at once after another that was not drawn either), its picture of the step the
// undo left does not show, and that step's own job follows; after a further step, its picture
// shows until the newer one's comes, newer than what stood there.
TEST(Thumbnails, AJobOfAStepAnUndoLeftDoesNotShowItsPicture) {
    struct Case {
        const char* name;
        bool undo;  // else one more step, blue
        int red;    // the red byte shown when the job ends (the green before: 0)
        int then;   // and once the step shown now is drawn
    };
    const Case cases[] = {
        {"undo to a step never drawn", true, 0, 0},
        {"a further step", false, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor executor;
        auto editor = drawn_green_tab(executor);
        Editor::Tab* tab = editor->current_tab();
        paint_step(*tab, {0, 0, 0});  // never drawn
        paint_step(*tab, {1, 0, 0});
        ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
        if (c.undo)
            editor->undo_redo(true, Instant{});
        else
            paint_step(*tab, {0, 0, 1});
        EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor))
            << "the red step's job still runs";
        executor.drain();
        EXPECT_EQ(shown_red(*editor), c.red);
        EXPECT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor))
            << "the step shown now is drawn";
        executor.drain();
        EXPECT_EQ(shown_red(*editor), c.then);
        EXPECT_EQ(editor->layer_thumbnails().row_pictures().of(tab->id).layer_thumbnails_edit_count,
                  tab->edit_count);
    }
}

// A step that leaves every layer's pixels as they stand (opacity, blend, visibility, a mask, a
// name) takes the shown pictures without a job, also when it comes while the job of the step
// before is still drawing; a step that changes pixels, adds a layer or recolours the document
// is drawn.
TEST(Thumbnails, StepsThatKeepThePixelsStartNoJob) {
    using Change = std::function<void(raster::Document&)>;
    struct Case {
        const char* name;
        Change change;
        bool job;
        int red;  // the red byte shown at the end (green and blue: 0; -1: two layers)
    };
    const auto front = [](raster::Document& d) -> raster::Layer& { return d.layers[0]; };
    const Case cases[] = {
        {"opacity", [&](raster::Document& d) { front(d).opacity = 0.25f; }, false, 0},
        {"blend", [&](raster::Document& d) { front(d).blend = raster::BlendMode::multiply; }, false,
         0},
        {"visibility", [&](raster::Document& d) { front(d).visible = false; }, false, 0},
        {"name", [&](raster::Document& d) { front(d).name = "n"; }, false, 0},
        {"pixels",
         [](raster::Document& d) {
             std::get<raster::PixelContent>(d.layers[0].kind).image =
                 ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1});
         },
         true, 255},
        {"a layer added",
         [](raster::Document& d) {
             ops_test::add_pixel_layer(
                 d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0, 1, 0, 1}));
         },
         true, -1},
        {"the canvas size", [](raster::Document& d) { d.width = 16; }, true, 0},
    };
    for (const bool while_drawing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (while_drawing ? ", while drawing" : ""));
            ManualExecutor executor;
            auto editor = drawn_green_tab(executor);
            Editor::Tab* tab = editor->current_tab();
            if (while_drawing) {
                paint_step(*tab, {0, 0, 1});
                ASSERT_TRUE(start_layer_thumbnails(editor->layer_thumbnails(), executor));
            }
            raster::Document d = tab->document().shallow_clone();
            c.change(d);
            tab->push_step("Change", std::move(d), {}, {});
            tab->note_change(std::nullopt, Instant{});
            if (while_drawing) {
                EXPECT_FALSE(start_layer_thumbnails(editor->layer_thumbnails(), executor))
                    << "the job still runs";
                executor.drain();
            }
            EXPECT_EQ(start_layer_thumbnails(editor->layer_thumbnails(), executor), c.job);
            executor.drain();
            const LayerRowPictures& panels = editor->layer_thumbnails().row_pictures().of(tab->id);
            EXPECT_EQ(panels.layer_thumbnails_edit_count, tab->edit_count);
            EXPECT_EQ(shown_red(*editor), c.red);
        }
    }
}

}  // namespace
}  // namespace thumbnails_test
}  // namespace corvel_app::editor::tasks
