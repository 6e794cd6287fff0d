// The layers panel's handlers: moves land above or below their target in its list, sliders
// merge one drag per layer and control, fills and shapes refuse layers of another kind, and
// names keep 200 characters.
#include <gtest/gtest.h>

#include <set>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace layer_handlers_test {
namespace {

using namespace std::chrono_literals;

using test_support::FakeClock;
using test_support::FakeToasts;

// An empty layer named after its id, so pixel(4) is "L4". Its image is RGB at 8 bits whatever mode
// picture() is given; the test on a gray picture checks the kind of layer 2, not its pixels.
raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "L" + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}

// The clock and the toasts stand before the editor because its initialiser puts their addresses
// into the services. Members are built in this order and destroyed in reverse, so both exist by
// then and outlast the rig's own hold on the editor.
struct Rig {
    FakeClock clock;
    FakeToasts toasts;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.clock = &clock;
        s.toasts = &toasts;
        return Editor::create(s);
    }();

    // Bottom to top: 1, 2, group 3 (4, 5), 10001.
    Editor::Tab& picture(raster::ColourMode mode = raster::ColourMode::rgb) {
        raster::Document d = ops_test::document(16, 16, mode);
        d.layers.push_back(pixel(1));
        d.layers.push_back(pixel(2));
        raster::LayerList inner;
        inner.push_back(pixel(4));
        inner.push_back(pixel(5));
        d.layers.push_back(
            raster::Layer::make(3, "G", raster::GroupContent{std::move(inner), true}));
        // The high id serves the slider test: with keys made of the id plus a base, 10001 + 10000
        // and 1 + 20000 would both be 20001, and two layers would share one drag.
        d.layers.push_back(pixel(10001));
        // Has to be above the ids pushed here, or a layer added later would share one. The fill
        // and shape test counts on its first new layer getting 10002.
        d.next_layer_id = 10002;
        // A new tab starts with one step in its history, and the step counts in the tests include
        // it.
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
    // Reads the document the tab holds now, so call it again after a handler has run instead of
    // keeping the reference. The lookup is dereferenced unchecked: the id must exist.
    const raster::Layer& layer(std::uint32_t id) {
        return *find_layer_by_id(editor->current_tab()->document(), id);
    }
    // Ids bottom to top of the list holding `id`'s first top-level list, groups as nested text.
    std::string order() {
        std::string out;
        // A std::function, because the lambda has to call itself for a group's children. A space
        // follows each layer, inside groups too, so the untouched picture reads "1 2 3(4 5 ) 10001
        // ".
        const std::function<void(const raster::LayerList&)> walk =
            [&](const raster::LayerList& ls) {
                for (const raster::Layer& l : ls) {
                    out += std::to_string(l.id);
                    if (const auto* c = l.children()) {
                        out += "(";
                        walk(*c);
                        out += ")";
                    }
                    out += " ";
                }
            };
        walk(editor->current_tab()->document().layers);
        return out;
    }
};

TEST(MoveLayer, LandsAboveOrBelowTheTargetInItsList) {
    struct Case {
        const char* what;
        std::uint32_t dragged, target;
        // Picks the side of the target: true lands just after it in the bottom-to-top list, false
        // just before. Layer 10001 dragged down onto 5 leaves the top list and makes the group 4,
        // 10001, 5.
        bool upward;
        const char* order;  // bottom to top afterwards
    };
    // Rows top first: 10001, 3, 5, 4, 2, 1.
    const Case cases[] = {
        {"third row onto the first: above it", 5, 10001, true, "1 2 3(4 ) 10001 5 "},
        {"first row onto the third: below it", 10001, 5, false, "1 2 3(4 10001 5 ) "},
        {"onto an open group's row: beside it", 1, 3, true, "2 3(4 5 ) 1 10001 "},
        {"lowest row onto the one above", 1, 2, true, "2 1 3(4 5 ) 10001 "},
    };
    // Each case gets its own rig, since the expected order starts from the untouched picture.
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture();
        handlers::move_layer(*r.editor, c.dragged, c.target, c.upward);
        EXPECT_EQ(r.order(), c.order) << c.what;
        EXPECT_EQ(tab.steps.back().label, "Move layer") << c.what;
        EXPECT_TRUE(r.toasts.texts().empty()) << c.what;
    }
}

TEST(MoveLayer, RefusesItselfItsOwnChildAndVanishedLayers) {
    struct Case {
        std::uint32_t dragged, target;
        const char* toast;
    };
    // Dropping group 3 on its child 4 would put the group inside itself. A missing layer gives the
    // same toast whether it is the dragged one or the target.
    const Case cases[] = {{2, 2, "There is nothing to change here."},
                          {3, 4, "There is nothing to change here."},
                          {99, 2, "Choose a layer first."},
                          {2, 99, "Choose a layer first."}};
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture();
        const std::string before = r.order();
        handlers::move_layer(*r.editor, c.dragged, c.target, true);
        EXPECT_EQ(r.order(), before);
        // The one step is the opening of the tab, so a refusal leaves the history alone as well as
        // the order.
        EXPECT_EQ(tab.steps.size(), 1u);
        EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{c.toast}) << c.dragged << c.target;
    }
}

TEST(LayerSliders, OneDragIsOneStepAndKeysNeverCollide) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // Seven calls, 100 down to 40, spread over three seconds. They still make one step, so the
    // time allowed for merging runs from the latest change, not from the first.
    for (float v = 100; v >= 40; v -= 10) {
        handlers::set_layer_opacity_from_panel(*r.editor, 1, v);
        r.clock.t += 500ms;
    }
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Opacity");
    // The panel speaks in percent and the layer stores a fraction: 40 becomes 0.4.
    EXPECT_FLOAT_EQ(r.layer(1).opacity, 0.4f);

    // Both controls label their step "Opacity", so the label cannot be what keeps two drags apart;
    // the control has to count too.
    handlers::set_layer_fill_opacity(*r.editor, 1, 30);
    EXPECT_EQ(tab.steps.size(), 3u) << "opacity then fill: two steps";
    EXPECT_EQ(tab.steps.back().label, "Opacity");

    // Under "id + base" keys, layer 10001's opacity (20001) would merge with layer 1's fill.
    r.clock.t += 100ms;
    handlers::set_layer_opacity_from_panel(*r.editor, 10001, 20);
    EXPECT_EQ(tab.steps.size(), 4u);
    EXPECT_FLOAT_EQ(r.layer(1).fill_opacity, 0.3f);
    EXPECT_FLOAT_EQ(r.layer(10001).opacity, 0.2f);

    // The gaps of 500 ms in the first drag merged, and this one of 700 ms must not, even for the
    // same layer and control.
    r.clock.t += 700ms;
    handlers::set_layer_opacity_from_panel(*r.editor, 10001, 25);
    EXPECT_EQ(tab.steps.size(), 5u) << "a pause starts another step";
}

TEST(LayerRowHandlers, ToggleRenameFoldAndMixMode) {
    Rig r;
    Editor::Tab& tab = r.picture();
    handlers::toggle_layer_visible(*r.editor, 2);
    EXPECT_FALSE(r.layer(2).visible);
    EXPECT_EQ(tab.steps.back().label, "Show or hide layer");
    handlers::toggle_layer_lock(*r.editor, 2);
    EXPECT_TRUE(r.layer(2).locks.all);
    EXPECT_EQ(tab.steps.back().label, "Lock");

    std::string name;
    // 250 characters make 500 bytes. The limit counts characters, so 200 of them keep 400 bytes
    // and none is cut in half.
    for (int i = 0; i < 250; ++i) name += "\u00e9";  // two bytes each
    handlers::rename_layer(*r.editor, 2, name);
    EXPECT_EQ(r.layer(2).name, name.substr(0, 400));
    EXPECT_EQ(tab.steps.back().label, "Rename layer");

    const std::size_t steps = tab.steps.size();
    std::vector<Change> heard;
    const ChangeSignal::Token token =
        r.editor->changes().subscribe([&](const Change& c) { heard.push_back(c); });
    // Each row toggles one id on top of the rows before it, so their order matters: 3 folds, 7
    // joins it, then each leaves in turn. No layer has id 7; the set takes the id all the same.
    const struct {
        std::uint32_t id;
        std::set<std::uint32_t> folded;
    } folds[] = {{3, {3}}, {7, {3, 7}}, {3, {7}}, {7, {}}};
    for (const auto& f : folds) {
        r.editor->layer_queue().toggle_group_fold(f.id);
        EXPECT_EQ(r.editor->layer_queue().layer_rows().of(tab.id).folded_groups, f.folded) << f.id;
    }
    EXPECT_EQ(tab.steps.size(), steps) << "folding is view state";
    // One change for each of the four toggles. Compared here, before the handlers below make
    // changes of their own.
    EXPECT_EQ(heard, std::vector<Change>(4, Change{ChangeKind::layers, std::nullopt}));

    handlers::set_layer_mix_mode(*r.editor, 3, raster::BlendMode::pass_through);
    EXPECT_EQ(r.layer(3).blend, raster::BlendMode::pass_through);
    handlers::set_layer_mix_mode(*r.editor, 2, raster::BlendMode::multiply);
    EXPECT_EQ(r.layer(2).blend, raster::BlendMode::multiply);
    EXPECT_EQ(tab.steps.back().label, "Mix mode");

    handlers::toggle_layer_visible(*r.editor, 77);
    // The list holds one toast, which also shows that the valid calls above raised none.
    EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{"Choose a layer first."});
}

TEST(FillAndShapeHandlers, KindsAreCheckedAndValuesStored) {
    Rig r;
    Editor::Tab& tab = r.picture(raster::ColourMode::gray);
    // A stale id naming a pixel layer must keep its pixels.
    handlers::set_solid_fill_colour(*r.editor, 2, 255, 0, 0);
    EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(r.layer(2).kind));
    EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{"Choose a layer first."});

    // The fill and the shape go into a copy that is then committed as one step, so the handlers
    // meet them as layers of the current document.
    raster::Document d = tab.document().shallow_clone();
    d.layers.push_back(raster::Layer::make(
        d.next_layer_id++, "fill",
        raster::FillContent{std::make_shared<const raster::Fill>(raster::SolidFill{{0.0f}})}));
    records::ShapeSpec spec;
    spec.x0 = 2, spec.y0 = 2, spec.x1 = 12, spec.y1 = 12;
    spec.fill = records::Rgb{1, 1, 1};
    const std::uint32_t shape = ops::add_shape_layer(d, std::nullopt, spec);
    // The id the fill took from next_layer_id, which picture() left at 10002.
    const std::uint32_t fill = 10002;
    r.editor->commit_document("setup", std::move(d), {}, std::nullopt);

    handlers::set_solid_fill_colour(*r.editor, fill, 255, 0, 0);
    // Points into the fill the document holds at this moment, so it is read before the next
    // handler runs.
    const auto& solid =
        std::get<raster::SolidFill>(*std::get<raster::FillContent>(r.layer(fill).kind).fill);
    // One component, as the picture is gray; checked first because the next line reads it. Full
    // red weighs 1 * 0.2126 and the absent green and blue add nothing.
    ASSERT_EQ(solid.color.size(), 1u);
    EXPECT_NEAR(solid.color[0], 0.2126f, 1e-4f) << "a grey picture stores the red's luma";

    // Setting 3 is the number of sides, and a fraction is rounded: 5.6 gives 6, where cutting it
    // off would give 5.
    handlers::set_shape_setting(*r.editor, shape, 3, 5.6f);
    // The shape is read back from the layer's kept blocks, so this checks the stored record.
    auto extra = records::read_layer_extra(r.layer(shape).kept_blocks);
    ASSERT_TRUE(extra && extra->shape);
    EXPECT_EQ(extra->shape->sides, 6u);
    EXPECT_EQ(tab.steps.back().label, "Change shape");

    handlers::toggle_layer_lock(*r.editor, shape);
    // Counted after the lock, which is a step itself.
    const std::size_t steps = tab.steps.size();
    // A second is longer than the merging pause, so a change that got past the lock would show as
    // a new step instead of melting into the last one.
    r.clock.t += 1s;
    handlers::set_shape_setting(*r.editor, shape, 1, 9);
    EXPECT_EQ(tab.steps.size(), steps);
    EXPECT_EQ(r.toasts.texts().back(), "The layer is locked. Unlock it in the Layers tab first.");
    handlers::set_shape_setting(*r.editor, 2, 1, 9);
    EXPECT_EQ(r.toasts.texts().back(), "Choose a layer first.") << "a layer without a shape";
}

}  // namespace
}  // namespace layer_handlers_test
}  // namespace corvel_app::editor
