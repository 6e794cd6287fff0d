// The adjustment sheet and the framework under it: only the latest request reaches the canvas,
// every close takes the preview away, and Apply commits the shown result once or runs the
// adjustment again when the preview is not ready or no longer matches the tab.
#include "corvel_app/editor/sheets/adjust_sheet.h"

#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "raster/composite.h"
#include "raster/stroke_view_copies.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::sheets {
namespace adjust_sheet_test {
namespace {

using namespace std::chrono_literals;
constexpr std::uint8_t levels = 1, curves = 2, hue_saturation = 5, colour_balance = 6, invert = 10,
                       remove_colour = 17;

// The red the Levels sheet gives (0.2 red) with "Darkest input" at `darkest`.
float levels_red(float darkest) {
    SheetRig r;
    r.picture();
    records::Adjustment a = adjustment_default_for_kind(levels);
    auto any = panels::set_adjustment_setting(panels::AnyAdjustment{a}, 0, darkest);
    auto op = handlers::adjustment_step_operation(any, false);
    tasks::TabSnapshot s = tasks::snapshot_tab(*r.editor->current_tab());
    auto out = tasks::run_step_operation(*op, std::move(s.document), {s.active_layer, s.selection});
    return SheetRig::red(*out.document, r.layer);
}

AdjustSheet& open_pixels_sheet(SheetRig& r, std::uint8_t choice = levels) {
    r.editor->sheets_host().open_adjustment_sheet(choice);
    auto* s = r.open_sheet<AdjustSheet>();
    EXPECT_TRUE(s);
    s->toggle_as_layer();  // straight onto the pixels: the background preview
    return *s;
}

TEST(AdjustSheet, OnlyTheLatestOfThreeQuickChangesReachesTheCanvas) {
    SheetRig r;
    r.picture();
    AdjustSheet& s = open_pixels_sheet(r);
    // Each request is handed to the background before the next one comes; the first one ends
    // last of all.
    for (float v : {10.0f, 20.0f, 30.0f}) {
        s.set_row(0, v);
        r.exec.advance(60ms);
    }
    EXPECT_TRUE(s.working());
    ASSERT_EQ(r.exec.back.size(), 3u);
    for (std::size_t i = r.exec.back.size(); i-- > 0;) {
        r.exec.run_background(i);
        r.exec.run_foreground();
    }
    EXPECT_FALSE(s.working());
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_FLOAT_EQ(r.shown_red(), levels_red(30));
    EXPECT_NE(levels_red(30), levels_red(10));
    EXPECT_FLOAT_EQ(r.tab_red(), 0.2f) << "a preview is not an edit";
}

TEST(AdjustSheet, EveryCloseTakesThePreviewAwayAndALateResultFindsNoSheet) {
    // Cancel, the toolkit's own dismissal (Escape) and opening another sheet over it.
    const std::function<void(Editor&)> closes[] = {
        [](Editor& e) { e.sheets_host().cancel_sheet(); },
        [](Editor& e) { e.sheets_host().close_sheet(); },
        [](Editor& e) { e.sheets_host().open_adjustment_sheet(invert); },
    };
    for (const auto& close : closes) {
        SheetRig r;
        Editor::Tab& tab = r.picture();
        AdjustSheet& s = open_pixels_sheet(r);
        r.settle();
        ASSERT_TRUE(r.editor->preview_part().document());
        s.set_row(0, 40);
        r.exec.advance(60ms);  // this one is computing as the sheet closes
        CanvasToolsTesting::held(r.editor->canvas_tools()).preview_selection =
            r.editor->current_tab()->selection;
        close(*r.editor);
        r.settle();
        const bool other_sheet = r.editor->sheets_host().shown_sheet() != nullptr;
        if (!other_sheet) {
            EXPECT_FALSE(r.editor->preview_part().document());
            EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection);
        }
        EXPECT_FLOAT_EQ(r.shown_red(), 0.2f);
        EXPECT_EQ(tab.steps.size(), 1u);
        EXPECT_EQ(r.tab_red(), 0.2f);
    }
}

TEST(AdjustSheet, ApplyCommitsTheShownPreviewWithoutComputingItAgain) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    AdjustSheet& s = open_pixels_sheet(r);
    s.set_row(0, 30);
    r.settle();
    r.editor->sheets_host().confirm_sheet();
    EXPECT_TRUE(r.exec.back.empty() && r.exec.timers.empty()) << "no second computation";
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Levels");
    EXPECT_FLOAT_EQ(r.tab_red(), levels_red(30));
    EXPECT_FALSE(r.editor->preview_part().document());
}

// A photo-like 8-bit picture of 1024 x 768 shown at a quarter on a canvas that renders on a
// pool: the sheet's first looks are worked at the second level.
struct ShownReduced {
    SheetRig r;
    canvas::view::TileCanvas canvas;
    std::vector<std::function<void()>> posted;
    ShownReduced() {
        raster::Document d =
            ops_test::document(1024, 768, raster::ColourMode::rgb, raster::SampleDepth::u8);
        raster::FloatBuffer b = raster::FloatBuffer::filled(1024, 768, 4, 1.0f);
        std::uint32_t v = 1;
        for (std::size_t i = 0; i < b.data.size(); ++i)
            if (i % 4 != 3) {
                v = v * 1664525u + 1013904223u;
                b.data[i] = float((i / 4) % 1024) / 1400.0f + float(v >> 27) / 255.0f;
            }
        raster::TiledImage img =
            raster::TiledImage::new_layer_image(d.pool, d.mode, raster::SampleDepth::u8);
        img.write_buffer(0, 0, b);
        r.layer = ops_test::add_pixel_layer(d, std::move(img));
        r.editor->add_document_tab(std::move(d), std::string("big"), std::nullopt);
        r.editor->current_tab()->active_layer = r.layer;
        canvas.use_pool([this](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
        canvas.view.view_width = 400;
        canvas.view.view_height = 300;
        canvas.view.transform = {0, 0, 0.25, 0};
        r.editor->canvas_refresh().attach_canvas(canvas);
    }
    ~ShownReduced() { r.editor->canvas_refresh().detach_canvas(canvas); }
    bool looking() const { return canvas.source && canvas.source->provisional(); }
};

// A step of the sheet on a picture shown reduced is on the canvas at once, worked on the
// picture at the level shown, without waiting for the pause; the full preview replaces it (a
// sheet closed before it comes never shows it), and
// Apply commits the very pixels the sheet's full-resolution road gives. Escape while only the
// first look shows brings the tab's own picture back.
TEST(AdjustSheet, OnAPictureShownReducedAFirstLookComesAtOnceAndApplyCommitsTheFullResult) {
    for (const bool apply : {true, false}) {
        ShownReduced v;
        SheetRig& r = v.r;
        ASSERT_EQ(r.editor->canvas_refresh().first_look_level(), 2u);
        AdjustSheet& s = open_pixels_sheet(r);
        r.settle();
        s.set_row(0, 30);
        ASSERT_EQ(r.exec.back.size(), 1u) << "the first look alone, before the pause";
        r.exec.run_background(0);
        // The full run follows the look in its task; the look reaches the UI thread first.
        ASSERT_EQ(r.exec.front.size(), 2u);
        auto first = std::move(r.exec.front.front());
        r.exec.front.pop_front();
        first();
        EXPECT_TRUE(v.looking()) << apply;
        EXPECT_TRUE(r.editor->canvas_show().sheet_look);
        EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u);
        if (!apply) {
            r.editor->sheets_host().close_sheet();
            r.settle();
            EXPECT_FALSE(v.looking());
            EXPECT_FALSE(r.editor->canvas_show().sheet_look);
            EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u);
            continue;
        }
        r.settle();
        EXPECT_FALSE(v.looking()) << "the full preview took its place";
        ASSERT_TRUE(r.editor->preview_part().document());
        tasks::TabSnapshot snap = tasks::snapshot_tab(*r.editor->current_tab());
        records::Adjustment a = adjustment_default_for_kind(levels);
        auto op = handlers::adjustment_step_operation(
            panels::set_adjustment_setting(panels::AnyAdjustment{a}, 0, 30), false);
        const tasks::StepResult old_road = tasks::run_step_operation(
            *op, std::move(snap.document), {snap.active_layer, snap.selection});
        ASSERT_TRUE(old_road.document);
        r.editor->sheets_host().confirm_sheet();
        r.settle();
        ASSERT_EQ(r.editor->current_tab()->steps.size(), 2u);
        EXPECT_EQ(
            raster::composite_rect(r.editor->current_tab()->document(), {0, 0, 1024, 768}).data,
            raster::composite_rect(*old_road.document, {0, 0, 1024, 768}).data);
    }
}

// The preview of an 8-bit photo comes with the view's shrunk copies of each tile, the very
// shrink of its bytes; what Apply keeps in the history holds none, which the pool would not count.
TEST(AdjustSheet, APreviewsTilesCarryTheViewsCopiesAndTheAppliedOnesNone) {
    ShownReduced v;
    SheetRig& r = v.r;
    AdjustSheet& s = open_pixels_sheet(r);
    r.settle();
    s.set_row(0, 30);
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document());
    const raster::Layer* shown =
        raster::find_layer_by_id(*r.editor->preview_part().document(), r.layer);
    ASSERT_TRUE(shown && shown->content_image());
    const raster::TiledImage previewed = *shown->content_image();
    ASSERT_EQ(previewed.tile_count(), 12u);
    for (const auto& [key, tile] : previewed.tiles()) {
        const raster::Tile::Half8 half = tile->half8();
        ASSERT_TRUE(half) << key.col << "," << key.row;
        std::vector<std::uint8_t> want(raster::stroke_copies_bytes);
        raster::shrink_for_stroke(tile->load()->u8().data(), want.data());
        EXPECT_EQ(*half, want);
    }
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    ASSERT_EQ(r.editor->current_tab()->steps.size(), 2u);
    const raster::Layer* kept =
        raster::find_layer_by_id(r.editor->current_tab()->document(), r.layer);
    ASSERT_TRUE(kept && kept->content_image());
    EXPECT_EQ(kept->content_image()->tile_count(), previewed.tile_count());
    for (const auto& [key, tile] : kept->content_image()->tiles()) {
        EXPECT_EQ(tile, previewed.tile(key)) << "the shown tiles themselves";
        EXPECT_FALSE(tile->half8()) << key.col << "," << key.row;
    }
}

// Behind a first look, the full run of a table adjustment of an 8-bit layer goes at the
// priority of the work the user waits for; one that mixes channels yields to the window.
TEST(AdjustSheet, OnlyAFullRunWorkedFromBytesGoesAheadOfBackgroundWork) {
    for (const auto& [choice, low] : {std::pair{levels, false}, std::pair{hue_saturation, true}}) {
        SCOPED_TRACE(int(choice));
        ShownReduced v;
        SheetRig& r = v.r;
        AdjustSheet& s = open_pixels_sheet(r, choice);
        r.settle();
        r.exec.posted_low.clear();
        s.set_row(0, 30);
        r.settle();
        ASSERT_TRUE(r.editor->preview_part().document());
        // The first look, then the full run.
        ASSERT_GE(r.exec.posted_low.size(), 2u);
        EXPECT_FALSE(r.exec.posted_low[0]);
        EXPECT_EQ(r.exec.posted_low[1], low);
    }
}

TEST(AdjustSheet, ApplyWhileWorkingRunsOneStepJob) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    AdjustSheet& s = open_pixels_sheet(r);
    s.set_row(0, 30);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_FALSE(r.toasts.shown.empty());
    EXPECT_EQ(r.toasts.shown.back().text, "Applying Levels…");
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_FLOAT_EQ(r.tab_red(), levels_red(30));
    EXPECT_EQ(r.toasts.on_screen(), "") << "the notice goes with the work";
}

TEST(AdjustSheet, ApplyAfterAnUndoRecomputesOnTheUndoneState) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    // An edit before the sheet: the red becomes 0.8.
    raster::Document d = tab.document().shallow_clone();
    d.layers[0].kind = raster::PixelContent{
        ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0.8f, 0.8f, 0.8f, 1})};
    r.editor->commit_document("Paint", std::move(d), {r.layer, std::nullopt}, std::nullopt);
    AdjustSheet& s = open_pixels_sheet(r);
    s.set_row(0, 30);
    r.settle();
    r.clock.t += 10s;
    r.editor->undo_redo(true, r.clock.t);  // back to 0.2 red, while the sheet is open
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Levels");
    EXPECT_FLOAT_EQ(r.tab_red(), levels_red(30)) << "computed on 0.2, not on the painted 0.8";
}

TEST(AdjustSheet, AsItsOwnLayerPreviewsAtOnceAndAddsOneNamedLayer) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    r.editor->sheets_host().open_adjustment_sheet(levels);
    auto* s = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(s && s->as_layer());
    ASSERT_TRUE(r.editor->preview_part().document()) << "no background job for a new layer";
    EXPECT_FALSE(s->working());
    EXPECT_EQ(r.editor->preview_part().document()->layers.size(), 2u);
    s->set_row(0, 30);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    const auto& layers = tab.document().layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers.back().name, "Levels");
    EXPECT_EQ(tab.active_layer, layers.back().id);
    EXPECT_EQ(r.tab_red(), 0.2f) << "the pixels stay unchanged underneath";
}

TEST(AdjustSheet, TheTitleFollowsTheAdjustmentAndLabelsTheStep) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    r.editor->sheets_host().open_adjustment_sheet(remove_colour);
    EXPECT_EQ(r.editor->sheets_host().shown_sheet()->title(), "Remove colour");
    r.editor->sheets_host().open_adjustment_sheet(hue_saturation);
    auto* s = r.open_sheet<AdjustSheet>();
    EXPECT_EQ(s->title(), "Hue and saturation");
    s->set_row(1, -100);  // saturation
    EXPECT_EQ(s->title(), "Remove colour");
    s->set_row(0, 30);  // any hue turns it back
    EXPECT_EQ(s->title(), "Hue and saturation");
    s->set_row(0, 0);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Remove colour");
}

TEST(AdjustSheet, ACheckRowTurnsOffAboveAHalfAndOnOtherwise) {
    SheetRig r;
    r.picture();
    r.editor->sheets_host().open_adjustment_sheet(hue_saturation);
    auto* s = r.open_sheet<AdjustSheet>();
    const auto rows = s->rows();
    unsigned check = 0;
    while (check < rows.size() && !rows[check].toggle) ++check;
    ASSERT_LT(check, rows.size());
    const std::pair<float, float> cases[] = {{1, 0}, {0, 1}};
    for (const auto& [before, after] : cases) {
        s->set_row(check, before);
        ASSERT_EQ(s->rows()[check].value, before);
        s->toggle_row(check);
        EXPECT_EQ(s->rows()[check].value, after) << before;
    }
    const float value_before = s->rows()[0].value;
    s->set_row(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s->rows()[0].value, value_before) << "a value that is not finite changes nothing";
}

TEST(AdjustSheet, LayoutFollowsTheKind) {
    SheetRig r;
    r.picture();
    r.editor->sheets_host().open_adjustment_sheet(invert);
    auto* s = r.open_sheet<AdjustSheet>();
    EXPECT_TRUE(s->rows().empty());
    EXPECT_FALSE(s->is_curves());
    r.editor->sheets_host().open_adjustment_sheet(curves);
    s = r.open_sheet<AdjustSheet>();
    EXPECT_TRUE(s->is_curves());
    EXPECT_EQ(s->curve_points(), (std::vector<records::CurvePoint>{{0, 0}, {1, 1}}));
    // Cleaning drops a point too close to its neighbour; fewer than two give the line.
    s->set_curve({{0, 0}, {0.5f, 0.7f}, {0.505f, 0.1f}, {1, 1}});
    EXPECT_EQ(s->curve_points(), (std::vector<records::CurvePoint>{{0, 0}, {0.5f, 0.7f}, {1, 1}}));
    s->set_curve({{0.3f, 0.3f}});
    EXPECT_EQ(s->curve_points(), (std::vector<records::CurvePoint>{{0, 0}, {1, 1}}));
    r.editor->sheets_host().open_adjustment_sheet(colour_balance);
    s = r.open_sheet<AdjustSheet>();
    EXPECT_EQ(s->heading_before(0), "Midtones");
    EXPECT_EQ(s->heading_before(3), "Shadows");
    EXPECT_EQ(s->heading_before(6), "Highlights");
    EXPECT_EQ(s->heading_before(1), "");
}

TEST(AdjustSheet, NoTabNoSheetAndATabClosedUnderItCommitsNothing) {
    SheetRig r;
    r.editor->sheets_host().open_adjustment_sheet(levels);
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    r.picture();
    open_pixels_sheet(r);
    r.settle();
    r.editor->remove_document_tab(0);
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    EXPECT_TRUE(r.editor->tabs.empty());
}

}  // namespace
}  // namespace adjust_sheet_test
}  // namespace corvel_app::editor::sheets
