// The adjustment controls end in one history step, one sticky refusal or nothing: slider drags
// merge per layer, reset stands alone, stale ids never turn other layers into adjustments, and
// the sheet's operation applies, refuses or adds a layer.
#include <gtest/gtest.h>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor::handlers {
namespace adjust_handlers_test {
namespace {

namespace adj = records::adjust;
using namespace std::chrono_literals;
using actions::Local;

using test_support::FakeClock;
using test_support::FakeToasts;

// Drives the adjustment controls through an editor built on a fake clock and fake toasts, then
// reads the outcome from the tab's steps, the adjustment held by the layer and the toasts kept.
// The opened picture is itself the first step, so one edit makes two. Apart from the test without
// a picture, picture() has to run first, because the helpers read the current tab unchecked. Tests
// move the clock by hand, and the gap between two moves decides whether they share a step. The
// last test leaves the handlers aside and runs the sheet's operation on a clone of the document.
struct Rig {
    FakeClock clock;
    FakeToasts toasts;
    // The services hold the addresses of the clock and the toasts, so both are declared above:
    // members are built in declaration order and destroyed in reverse.
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.clock = &clock;
        s.toasts = &toasts;
        return Editor::create(s);
    }();
    std::uint32_t pixels = 0, levels = 0, curves = 0;

    // Gives the pixel layer one even colour, so a test may sample it anywhere, and puts the kind 1
    // and kind 2 adjustments above it, which the tests read back as Levels and Curves.
    Editor::Tab& picture(raster::ColourMode mode = raster::ColourMode::rgb) {
        raster::Document d = ops_test::document(8, 8, mode);
        // The value needs as many numbers as the mode has channels: three colours and alpha for
        // rgb, one tone and alpha for grey.
        const std::vector<float> px = mode == raster::ColourMode::rgb
                                          ? std::vector<float>{0.2f, 0.4f, 0.6f, 1}
                                          : std::vector<float>{0.5f, 1};
        pixels = ops_test::add_pixel_layer(d, ops_test::image_with(mode, {0, 0, 8, 8}, px));
        levels = ops::insert_layer(
            d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(1), "L"));
        curves = ops::insert_layer(
            d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(2), "C"));
        // The document is moved away here, so the three layer ids are taken before this call.
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
    // Looks the layer up again on each call, so it reads what the last commit left. The id must
    // name an adjustment layer: the lookup is not checked, and std::get throws for another kind of
    // layer.
    const records::Adjustment& adjustment(std::uint32_t id) {
        const auto* l = find_layer_by_id(editor->current_tab()->document(), id);
        return *std::get<raster::AdjustmentContent>(l->kind).adjustment;
    }
    // The slider's number is kept as a fraction of 255, so a slide to 20 reads back as about
    // 0.078. Only a Levels layer will do here.
    float in_black(std::uint32_t id) {
        return std::get<adj::Levels>(adjustment(id)).channels[0].in_black;
    }
    // Hands over the adjustment the layer holds at this moment. On the Levels layer slider 0 is
    // the black input that in_black reads.
    void slide(std::uint32_t id, float v) {
        adjustment_slider_moved(*editor, id, adjustment(id), 0, v);
    }
};

TEST(AdjustmentSlider, ADragIsOneStepAndAPauseStartsAnother) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // The whole drag lasts longer than the 0.6 s merge window while each gap is only 100 ms, so
    // the window has to be measured from the previous move and not from the first.
    for (int i = 1; i <= 20; ++i) {
        r.slide(r.levels, float(i));
        r.clock.t += 100ms;  // two seconds of small moves
    }
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Adjust");
    EXPECT_FLOAT_EQ(r.in_black(r.levels), 20.0f / 255);
    // The loop already left 100 ms after its last move, so 800 ms have passed and the next slide
    // falls outside the window.
    r.clock.t += 700ms;
    r.slide(r.levels, 30);
    EXPECT_EQ(tab.steps.size(), 3u);
    // Undo takes back only the slide to 30 and lands on the drag's last value, 20, not on one of
    // its earlier ones.
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_FLOAT_EQ(r.in_black(r.levels), 20.0f / 255);
    EXPECT_TRUE(r.toasts.shown.empty());
}

TEST(AdjustmentSlider, LayersMergeApartAndSliderAndCurveOfOneLayerMergeTogether) {
    Rig r;
    Editor::Tab& tab = r.picture();
    r.slide(r.levels, 10);
    r.clock.t += 100ms;
    // Only 100 ms have passed, so time alone would let this move merge; the different layer is
    // what starts the third step.
    adjustment_slider_moved(*r.editor, r.curves, r.adjustment(r.curves), 0, 5);
    EXPECT_EQ(tab.steps.size(), 3u) << "two layers, two steps";
    r.clock.t += 100ms;
    layer_curve_edited(*r.editor, r.curves, {{0, 0}, {0.5f, 0.7f}, {0.505f, 0.1f}, {1, 1}});
    EXPECT_EQ(tab.steps.size(), 3u) << "slider and curve of one layer within 0.6 s";
    const auto& c = std::get<adj::Curves>(r.adjustment(r.curves));
    // The point at 0.505 lies just 0.005 after the one at 0.5 and is dropped, while the earlier
    // point and both ends stay.
    EXPECT_EQ(c.curves[0], (std::vector<records::CurvePoint>{{0, 0}, {0.5f, 0.7f}, {1, 1}}));
}

TEST(AdjustmentReset, IsAStepOfItsOwnAndTheNextMoveStartsAnother) {
    Rig r;
    Editor::Tab& tab = r.picture();
    r.slide(r.levels, 10);
    r.clock.t += 100ms;
    // This comes within the merge window of a slide on the same layer, so a reset that merged like
    // a slider move would leave two steps here and not three.
    handlers::reset_adjustment_layer(*r.editor, r.levels, adjustment_default_for_kind(1));
    EXPECT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Adjust");
    EXPECT_EQ(r.in_black(r.levels), 0.0f);
    r.clock.t += 100ms;
    // Again within the window: the reset must not take in the move that follows it either, hence
    // the fourth step.
    r.slide(r.levels, 12);
    EXPECT_EQ(tab.steps.size(), 4u);
}

// Layer ids come back after undo, so a control built for one layer may meet another kind.
TEST(AdjustmentControls, RefuseLayersTheyWereNotBuiltFor) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
        const char* toast;
    };
    const Case cases[] = {
        {"slider on a pixel layer",
         [](Rig& r) {
             // The value handed over is a proper adjustment, so the refusal has to come from what
             // the id names in the document.
             adjustment_slider_moved(*r.editor, r.pixels, adjustment_default_for_kind(1), 0, 40);
         },
         "Choose a layer first."},
        {"reset on a pixel layer",
         [](Rig& r) {
             handlers::reset_adjustment_layer(*r.editor, r.pixels, adjustment_default_for_kind(3));
         },
         "Choose a layer first."},
        {"slider on a vanished layer",
         [](Rig& r) {
             adjustment_slider_moved(*r.editor, 999, adjustment_default_for_kind(1), 0, 40);
         },
         "Choose a layer first."},
        {"curve on a levels layer",
         [](Rig& r) {
             // The target is an adjustment layer, only of the wrong kind, so checking for some
             // adjustment would not be enough.
             layer_curve_edited(*r.editor, r.levels, {{0, 0.2f}, {1, 1}});
         },
         "Choose a layer first."},
        {"curve on a pixel layer",
         [](Rig& r) {
             layer_curve_edited(*r.editor, r.pixels, {{0, 0.2f}, {1, 1}});
         },
         "Choose a layer first."},
        {"a direct correction as a layer's setting",
         [](Rig& r) {
             // The layer exists and is an adjustment; what does not fit is the value, so the toast
             // differs from the other cases.
             handlers::set_adjustment_layer_setting(*r.editor, r.levels,
                                                    Local{actions::local::ShadowsHighlights{}});
         },
         "There is nothing to change here."},
    };
    for (const Case& c : cases) {
        // A new Rig for each case keeps the steps and toasts of one from counting in the next.
        Rig r;
        Editor::Tab& tab = r.picture();
        c.act(r);
        EXPECT_EQ(tab.steps.size(), 1u) << c.what;
        ASSERT_EQ(r.toasts.shown.size(), 1u) << c.what;
        EXPECT_EQ(r.toasts.shown[0].text, c.toast) << c.what;
        EXPECT_TRUE(r.toasts.shown[0].sticky) << c.what;
        // Checked after each case, whichever layer it aimed at: the pixel layer must not have been
        // replaced by an adjustment.
        EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(
            find_layer_by_id(tab.document(), r.pixels)->kind))
            << c.what;
    }
}

TEST(AdjustmentControls, WithoutAPictureNothingHappens) {
    Rig r;
    // With no tab open the id cannot be a wrong choice of layer, so the controls stay silent where
    // the cases above show a toast.
    adjustment_slider_moved(*r.editor, 1, adjustment_default_for_kind(1), 0, 40);
    handlers::reset_adjustment_layer(*r.editor, 1, adjustment_default_for_kind(1));
    layer_curve_edited(*r.editor, 1, {});
    EXPECT_TRUE(r.toasts.shown.empty());
}

TEST(AdjustmentSheet, LabelsNameTheAdjustmentOrTheCorrection) {
    adj::HueSaturation grey;
    // Only the full -100 is named as removing colour; one step short of it, at -99, the label is
    // the ordinary one.
    grey.saturation = -100;
    EXPECT_EQ(adjustment_step_label(records::Adjustment(grey)), "Remove colour");
    grey.saturation = -99;
    EXPECT_EQ(adjustment_step_label(records::Adjustment(grey)), "Hue and saturation");
    EXPECT_EQ(adjustment_step_label(Local{actions::local::ShadowsHighlights{}}),
              "Shadows and highlights");
    EXPECT_EQ(adjustment_step_label(Local{actions::local::ReplaceColor{}}), "Replace a colour");
}

TEST(AdjustmentSheet, TheOperationAppliesRefusesOrAddsALayer) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // Runs the operation on a shallow clone and commits nothing, so the tab's document is the same
    // starting point for each run.
    const auto run = [&](const AnyAdjustment& v, bool as_layer, std::optional<std::uint32_t> active,
                         const raster::Document& doc) {
        return tasks::run_step_operation(*adjustment_step_operation(v, as_layer),
                                         doc.shallow_clone(), {active, std::nullopt});
    };
    // As a layer without an active layer: a new adjustment layer on top, made active.
    const tasks::StepResult added =
        run(adjustment_default_for_kind(17), true, std::nullopt, tab.document());
    ASSERT_TRUE(added.document);
    const raster::Layer& top = added.document->layers.back();
    EXPECT_EQ(top.name, "Remove colour");
    EXPECT_EQ(added.outcome.active_layer, top.id);
    EXPECT_TRUE(std::holds_alternative<raster::AdjustmentContent>(top.kind));

    // Directly without a layer, and a correction on a grey picture.
    EXPECT_EQ(run(adjustment_default_for_kind(10), false, std::nullopt, tab.document()).refusal,
              ops::EditRefusal::choose_layer_first);
    // The correction gets a pixel layer that exists, which leaves the grey mode as the reason for
    // the refusal.
    Rig grey;
    Editor::Tab& grey_tab = grey.picture(raster::ColourMode::gray);
    EXPECT_EQ(run(Local{actions::local::ShadowsHighlights{35, 0}}, false, grey.pixels,
                  grey_tab.document())
                  .refusal,
              ops::EditRefusal::colour_pictures_only);

    // Invert straight onto the pixels changes them and keeps the layer.
    const tasks::StepResult inverted =
        run(adjustment_default_for_kind(10), false, r.pixels, tab.document());
    ASSERT_TRUE(inverted.document);
    EXPECT_EQ(inverted.outcome.active_layer, r.pixels);
    const auto px =
        ops_test::pixel(*find_layer_by_id(*inverted.document, r.pixels)->content_image(), 1, 1);
    // The picture's red is 0.2, so inverting gives 1 - 0.2 = 0.8; the tolerance leaves room for
    // rounding.
    EXPECT_NEAR(px[0], 0.8f, 0.01f);
}

}  // namespace
}  // namespace adjust_handlers_test
}  // namespace corvel_app::editor::handlers
