// The queued layer changes: applied in one pass in the order they came, each building on the one
// before, each a step, a refusal or a change of view state only.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace layer_ops_test {
namespace {

using raster::ColourMode;
using raster::Document;
using raster::Layer;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;

// The editor keeps pointers to the canvas and the toasts and a callback that writes to redraws, so
// those three are declared before it: they exist when its initializer runs and are destroyed only
// after the rig lets go of it.
struct Rig {
    NullCanvas canvas;
    Toasts toasts;
    int redraws = 0;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.canvas = &canvas;
        s.toasts = &toasts;
        s.redraw = [this] { ++redraws; };
        return Editor::create(s);
    }();
    // Layer ids, both 0 until open() has filled them in.
    std::uint32_t pixels = 0, shape = 0;

    // Bottom to top: a pixel layer and a shape layer (a rectangle without fill or outline).
    Editor::Tab& open() {
        Document d = ops_test::document(32, 32);
        pixels = ops_test::add_pixel_layer(
            d, ops_test::image_with(ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
        records::ShapeSpec spec;
        spec.x0 = 2, spec.y0 = 2, spec.x1 = 20, spec.y1 = 20;
        shape = ops::add_shape_layer(d, pixels, spec);
        // The document is moved into the new tab, so from here on layers are reached by id through
        // the tab.
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *editor->current_tab();
        tab.active_layer = pixels;
        return tab;
    }
    // Looks the layer up in the current tab's present document. The lookup is dereferenced
    // unchecked, so a tab must be open and the id must exist. Call it again after each step rather
    // than keeping the reference, because steps carry documents of their own.
    const Layer& layer(std::uint32_t id) {
        return *raster::find_layer_by_id(editor->current_tab()->document(), id);
    }
    // Reads the shape back from the layer's kept blocks, so the tests compare what was stored in
    // the document and not what was asked for.
    records::ShapeSpec spec() {
        return *records::read_layer_extra(layer(shape).kept_blocks)->shape;
    }
    // Queues the whole list before applying any of it, so operations given in one call go through
    // the same pass.
    void run(std::vector<LayerOp> ops) {
        for (auto& op : ops) editor->layer_queue().queue_layer_op(std::move(op));
        editor->layer_queue().apply_layer_ops();
    }
};

TEST(LayerOps, QueuedTogglesApplyInOrderEachAsItsOwnStep) {
    Rig r;
    Editor::Tab& tab = r.open();
    // Opening a tab may already have asked for redraws, so the count is compared with this value
    // and not with zero.
    const int redraws = r.redraws;
    r.editor->layer_queue().queue_layer_op(layer_op::TogglePaintLock{});
    r.editor->layer_queue().queue_layer_op(layer_op::TogglePaintLock{});
    EXPECT_GT(r.redraws, redraws);  // queueing only redraws
    // The opened document is itself the first step, which is why two applied toggles give three.
    EXPECT_EQ(tab.steps.size(), 1u);
    r.editor->layer_queue().apply_layer_ops();
    EXPECT_EQ(r.editor->layer_queue().layer_ops_waiting(), 0u);
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[1].label, "Lock");
    EXPECT_EQ(tab.steps[2].label, "Lock");
    // The step after the first toggle holds the lock while the present document does not, which
    // shows that the second toggle started from the result of the first.
    EXPECT_TRUE(raster::find_layer_by_id(tab.steps[1].document, r.pixels)->locks.pixels);
    EXPECT_FALSE(r.layer(r.pixels).locks.pixels);

    // The first two name no layer and act on the active one; the gradient style carries its target
    // id.
    r.run({layer_op::TogglePositionLock{}, layer_op::ToggleMask{},
           layer_op::SetGradientStyle{1, r.pixels}});
    ASSERT_EQ(tab.steps.size(), 6u);
    EXPECT_TRUE(r.layer(r.pixels).locks.position);
    // A layer without mask, and one that is no gradient fill, still get their steps.
    EXPECT_EQ(tab.steps[4].label, "Mask");
    EXPECT_EQ(tab.steps[5].label, "Change fill");
    EXPECT_TRUE(r.toasts.shown.empty());
}

TEST(LayerOps, WithoutAnActiveLayerEverythingIsDroppedSilently) {
    Rig r;
    r.run({layer_op::TogglePaintLock{}});  // no tab at all
    Editor::Tab& tab = r.open();
    tab.active_layer.reset();
    // The shape layer named here exists, yet the change is still dropped: the missing active layer
    // counts even for operations that carry their own id.
    r.run({layer_op::SetShapeColour{r.shape, 0, std::nullopt}, layer_op::ToggleClip{}});
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_TRUE(r.toasts.shown.empty());
    EXPECT_EQ(r.editor->layer_queue().layer_ops_waiting(), 0u);
}

TEST(LayerOps, ShapeColoursSwitchOnWithTheirDefaults) {
    Rig r;
    Editor::Tab& tab = r.open();
    ASSERT_FALSE(r.spec().fill);
    // Index 0 is the fill and 1 the outline. Passing no colour for one that is unset switches it
    // on with its default.
    r.run({layer_op::SetShapeColour{r.shape, 0, std::nullopt},
           layer_op::SetShapeColour{r.shape, 1, std::nullopt}});
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Change shape");
    EXPECT_EQ(r.spec().fill, (records::Rgb{0.23f, 0.51f, 0.96f}));
    EXPECT_EQ(r.spec().stroke, (records::Rgb{0, 0, 0}));
    EXPECT_EQ(r.spec().stroke_width, 4);
    // The rendered pixels follow the spec: the middle of the rectangle is the new fill.
    const auto inside = ops_test::pixel(*r.layer(r.shape).content_image(), 10, 10);
    EXPECT_NEAR(inside[2], 0.96f, 0.01f);

    // Passing no colour is a toggle: the fill is set by the time the second operation runs, so it
    // goes off. Each of the three is a step, taking the count from 3 to 6.
    r.run({layer_op::SetShapeColour{r.shape, 0, std::array<float, 3>{1, 1, 0}},
           layer_op::SetShapeColour{r.shape, 0, std::nullopt}, layer_op::SetShapeKind{2, r.shape}});
    EXPECT_FALSE(r.spec().fill);  // given yellow, then switched off
    EXPECT_EQ(r.spec().kind, records::ShapeKind::ellipse);
    EXPECT_EQ(tab.steps.size(), 6u);
}

TEST(LayerOps, RefusalsShowOnceAndChangeNothing) {
    struct Case {
        const char* what;
        // Built from the rig when the case runs, because the layer ids are known only after
        // open().
        std::function<LayerOp(const Rig&)> op;
        EditRefusal refusal;
    };
    const Case cases[] = {
        {"clip the lowest layer", [](const Rig&) { return LayerOp{layer_op::ToggleClip{}}; },
         EditRefusal::no_layer_below},
        {"shape kind of a pixel layer",
         [](const Rig& r) {
             return LayerOp{layer_op::SetShapeKind{1, r.pixels}};
         },
         EditRefusal::choose_layer_first},
        {"shape colour of a gone layer",
         [](const Rig&) {
             return LayerOp{layer_op::SetShapeColour{999, 0, std::nullopt}};
         },
         EditRefusal::choose_layer_first},
        {"an adjustment setting of a layer that is no adjustment",
         [](const Rig& r) {
             return LayerOp{layer_op::ToggleAdjustmentSetting{r.pixels, 0, records::Adjustment{}}};
         },
         EditRefusal::choose_layer_first},
    };
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.open();
        // The paint lock queued behind the refused operation must still land. It accounts for the
        // only new step, so the count goes from 1 to 2.
        r.run({c.op(r), layer_op::TogglePaintLock{}});  // a refusal does not stop the queue
        ASSERT_EQ(r.toasts.shown.size(), 1u) << c.what;
        EXPECT_TRUE(r.toasts.shown[0].sticky);
        EXPECT_EQ(r.toasts.shown[0].text, ops::edit_refusal_text(c.refusal)) << c.what;
        ASSERT_EQ(tab.steps.size(), 2u) << c.what;
        EXPECT_EQ(tab.steps[1].label, "Lock");
        EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(r.layer(r.pixels).kind));
    }
}

TEST(LayerOps, ClippingTheUpperLayerAndReleasingIt) {
    Rig r;
    Editor::Tab& tab = r.open();
    // The shape lies above the pixel layer, so it has something to clip to; with the pixel layer
    // active the same toggle is refused.
    tab.active_layer = r.shape;
    r.run({layer_op::ToggleClip{}});
    EXPECT_TRUE(r.layer(r.shape).clipped);
    EXPECT_EQ(tab.steps.back().label, "Show inside the layer below");
    r.run({layer_op::ToggleClip{}});
    EXPECT_FALSE(r.layer(r.shape).clipped);
}

TEST(LayerOps, MaskEditingSwitchesToAPaintingTool) {
    // Eraser and smudge can already paint on a mask and stay selected; move and pen give way to
    // the brush.
    struct Case {
        Tool before;
        Tool after_on;
    };
    const Case cases[] = {{Tool::move, Tool::brush},
                          {Tool::eraser, Tool::eraser},
                          {Tool::pen, Tool::brush},
                          {Tool::smudge, Tool::smudge}};
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.open();
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.before);
        r.run({layer_op::ToggleMaskEditing{}});
        EXPECT_TRUE(r.editor->layer_queue().layer_rows().of(tab.id).mask_editing);
        EXPECT_EQ(r.editor->tool_state().tool(), c.after_on) << int(c.before);
        // Move is chosen because switching mask editing on would replace it with the brush, so a
        // tool change on the way off would show.
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
        r.run({layer_op::ToggleMaskEditing{}});
        EXPECT_FALSE(r.editor->layer_queue().layer_rows().of(tab.id).mask_editing);
        EXPECT_EQ(r.editor->tool_state().tool(), Tool::move);  // turning it off keeps the tool
        EXPECT_EQ(tab.steps.size(), 1u);                       // view state only
    }
}

TEST(LayerOps, MaskToSelectionSelectsTheMaskAsAStep) {
    Rig r;
    Editor::Tab& tab = r.open();
    r.run({layer_op::MaskToSelection{}});  // no mask: nothing, silently
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_FALSE(tab.selection);
    // The mask goes into a clone that is then committed, which makes it a step of its own below
    // the selection step.
    Document d = tab.document().shallow_clone();
    raster::Mask mask;
    mask.image = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
    d.layer_by_id_mut(r.pixels)->mask = mask;
    r.editor->commit_document("m", std::move(d), {tab.active_layer, tab.selection}, std::nullopt);
    r.run({layer_op::MaskToSelection{}});
    ASSERT_TRUE(tab.selection);
    EXPECT_EQ(tab.steps.back().label, "Select");
    EXPECT_EQ(tab.selection->content_bounds(), (IntRect{0, 0, 4, 4}));
    // Takes back the selection step alone, returning to the state right after the mask was
    // committed, where nothing was selected.
    r.editor->undo_redo(true, Instant{});
    EXPECT_FALSE(tab.selection);
}

TEST(LayerOps, AdjustmentTogglesFlipAroundOneHalf) {
    struct Case {
        float value;
        std::uint64_t row;
        float want;
    };
    // Row 0 holds the value; an index past the rows always sets 1.
    const Case cases[] = {{0.5f, 0, 1}, {0.7f, 0, 0}, {0.0f, 0, 1}, {0.9f, 5, 1}};
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.open();
        Document d = tab.document().shallow_clone();
        raster::AdjustmentContent content;
        content.adjustment = std::make_shared<const records::Adjustment>();
        // The layer is made with id 0; the id to address it by is the one insert_layer returns.
        const std::uint32_t adj = ops::insert_layer(
            d, r.pixels, Layer::make(0, "A", raster::LayerKind(std::move(content))));
        r.editor->commit_document("a", std::move(d), {tab.active_layer, tab.selection},
                                  std::nullopt);
        std::optional<float> set_to;
        AdjustmentRows rows;
        rows.values = [&](const records::Adjustment&) { return std::vector<float>{c.value}; };
        // Records the value it is handed and returns the adjustment unaltered; the step is
        // recorded all the same. Both callbacks refer to locals of this loop pass and must not be
        // called after it.
        rows.set = [&](const records::Adjustment& a, std::size_t, float v) {
            set_to = v;
            return a;
        };
        r.editor->layer_queue().set_adjustment_rows(std::move(rows));
        r.run({layer_op::ToggleAdjustmentSetting{adj, c.row, records::Adjustment{}}});
        EXPECT_EQ(set_to, c.want) << c.value;
        EXPECT_EQ(tab.steps.back().label, "Adjust");
        // With the last field true the toggle is refused whatever row 0 holds. The toast count of
        // 1 also shows that the first toggle raised none.
        r.run({layer_op::ToggleAdjustmentSetting{adj, 0, records::Adjustment{}, true}});
        ASSERT_EQ(r.toasts.shown.size(), 1u);
        EXPECT_EQ(r.toasts.shown[0].text, ops::edit_refusal_text(EditRefusal::nothing_to_change));
    }
}

}  // namespace
}  // namespace layer_ops_test
}  // namespace corvel_app::editor
