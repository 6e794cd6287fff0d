// The writes behind the tool options bar: clamping and conversion, the crop box refit, the
// transform fields, the text style flag, and what happens once an operation or the editor is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app/editor/tool_options_editing.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"

namespace {

using namespace corvel_app::editor;
using tasks::CropBox;
using namespace corvel_app::editor::tasks;

// The operations in progress as a test keeps them; installed for the test's lifetime.
struct FakeOperations {
    // An empty optional stands for an operation that is not in progress. Tests open or end one by
    // assigning these members directly, which does not count as a write.
    std::optional<CropBox> crop;
    std::optional<TransformBox> transform;
    std::optional<LiquifyBrush> liquify;
    // One count for all three setters, so a test that expects 0 rules out a write to the crop box,
    // the transform and the liquify brush at once.
    int writes = 0;

    // The hooks capture this object's address, so it has to stay in place until its destructor has
    // replaced them. They ignore the CanvasTools they are given: whichever editor asks gets the
    // same stored values.
    FakeOperations() {
        ToolOperations ops;
        ops.crop_box = [this](const CanvasTools&) { return crop; };
        ops.set_crop_box = [this](CanvasTools&, const CropBox& b) {
            ++writes;
            crop = b;
        };
        ops.transform = [this](const CanvasTools&) { return transform; };
        ops.set_transform = [this](CanvasTools&, const TransformBox& b) {
            ++writes;
            transform = b;
        };
        ops.liquify = [this](const CanvasTools&) { return liquify; };
        ops.set_liquify = [this](CanvasTools&, const LiquifyBrush& b) {
            ++writes;
            liquify = b;
        };
        install_tool_operations(std::move(ops));
    }
    // The installed table belongs to no single editor and would outlast the test with hooks into a
    // dead object. Putting the editor's own operations back also lets later tests work on the real
    // crop frame and transform.
    ~FakeOperations() { install_tool_operations(editor_tool_operations()); }
};

// An editor whose redraw requests are counted. The redraw service captures the fixture's address,
// so a fixture is built where it will live; the counter is declared before the editor and is
// therefore still there while the editor is destroyed.
struct Fixture {
    int redraws = 0;
    std::shared_ptr<Editor> editor;
    Fixture() {
        EditorServices s;
        s.redraw = [this] { ++redraws; };
        editor = Editor::create(std::move(s));
    }
};

// Corners run round the box from (l, t), so corners 0 and 2 lie on a diagonal, which is what the
// field tests rely on. The values are not sorted: l greater than r gives a mirrored box.
TransformBox box_of(double l, double t, double r, double b) {
    TransformBox box;
    box.corners = {{{l, t}, {r, t}, {r, b}, {l, b}}};
    return box;
}

TEST(ToolOptionWrites, NumbersAreClampedAndConverted) {
    // What is typed is first held to lo..hi in the units shown, then converted to the stored unit.
    // Opacity 0 rises to 1 and is stored as 0.01; 150 falls to 100 and is stored as 1.0. Strength
    // shares the 1 to 100 range but is stored unconverted, so 0.2 ends as 1, not 0.01.
    struct Row {
        const char* id;
        double lo, hi, typed;
        float tools::ToolSettings::*field;
        double want;
    } rows[] = {
        {"opacity", 1, 100, 0, &tools::ToolSettings::brush_opacity, 0.01},
        {"opacity", 1, 100, 150, &tools::ToolSettings::brush_opacity, 1.0},
        {"opacity", 1, 100, 50, &tools::ToolSettings::brush_opacity, 0.5},
        {"hardness", 0, 100, 0, &tools::ToolSettings::brush_hardness, 0.0},
        {"flow", 1, 100, -20, &tools::ToolSettings::brush_flow, 0.01},
        {"smoothing", 0, 100, 35, &tools::ToolSettings::brush_smoothing, 0.35},
        {"strength", 1, 100, 0.2, &tools::ToolSettings::brush_strength, 1},
        {"size", 1, 5000, 6000, &tools::ToolSettings::brush_size, 5000},
        {"size", 1, 5000, 0.5, &tools::ToolSettings::brush_size, 1},
        {"size", 4, 500, 2, &tools::ToolSettings::brush_size, 4},  // the red eye's range
        {"tolerance", 0, 255, 300, &tools::ToolSettings::tolerance, 255},
        {"tolerance", 0, 255, -3, &tools::ToolSettings::tolerance, 0},
        {"feather", 0, 250, 12.5, &tools::ToolSettings::feather_radius, 12.5},
        {"font-size", 1, 2000, 5000, &tools::ToolSettings::text_size, 2000},
        {"font-size", 1, 2000, std::numeric_limits<double>::quiet_NaN(),
         &tools::ToolSettings::text_size, 1},
    };
    for (const auto& r : rows) {
        Fixture f;
        // The range comes from the caller, not from the id, which is why "size" can stop at 1 in
        // one row and at 4 in another. A typed NaN ends at the low limit, so the font size becomes
        // 1 and no NaN reaches the settings.
        write_number_option(f.editor->canvas_tools(), r.id, r.lo, r.hi, r.typed);
        EXPECT_NEAR(f.editor->tool_settings().*r.field, r.want, 1e-6) << r.id << " " << r.typed;
        // The fixture is new for each row, so this is the row's own count: clamping and storing
        // together ask for a single redraw.
        EXPECT_EQ(f.redraws, 1) << r.id;
    }
}

TEST(ToolOptionWrites, SidesRoundHalfAwayAndShapeSizes) {
    struct Row {
        double typed;
        // 7.5 goes up to 8 and 7.4 down to 7, while 2 and 250 lie outside 3 to 100 and end on
        // those limits.
        std::uint32_t want;
    } rows[] = {{7.6, 8}, {7.5, 8}, {7.4, 7}, {2, 3}, {250, 100}};
    for (const auto& r : rows) {
        Fixture f;
        write_number_option(f.editor->canvas_tools(), "sides", 3, 100, r.typed);
        EXPECT_EQ(f.editor->tool_settings().shape_sides, r.want) << r.typed;
    }
    Fixture f;
    // Here the limits themselves are the expected results: 0 rises to 0.5 and 9000 falls to 5000.
    // Both are exact in a float, so plain equality works.
    write_number_option(f.editor->canvas_tools(), "stroke-width", 0.5, 500, 0);
    write_number_option(f.editor->canvas_tools(), "radius", 0, 5000, 9000);
    EXPECT_EQ(f.editor->tool_settings().shape_stroke_width, 0.5);
    EXPECT_EQ(f.editor->tool_settings().shape_radius, 5000);
}

TEST(ToolOptionWrites, CropRatioRefitsAnOpenBox) {
    // The refit keeps the centre and fits the new ratio inside the old box. For 16:9 the width of
    // 1000 stays and the height becomes 1000 * 9 / 16 = 562.5, so the edges stand 281.25 either
    // side of 500. For 4:5 on 1000 x 500 the full width would need a height of 1250, so the height
    // stays and the width becomes 400. The last number, the angle, passes through unchanged.
    struct Row {
        CropBox box;
        std::size_t preset;
        CropBox want;
    } rows[] = {
        // 16:9 on a 1000 px square centred at (500, 500).
        {{0, 0, 1000, 1000, 3}, 5, {0, 218.75, 1000, 781.25, 3}},
        // 1:1 on a 400 x 200 box centred at (300, 300).
        {{100, 200, 500, 400, 0}, 1, {200, 200, 400, 400, 0}},
        // 4:5 on a wide box keeps the height.
        {{0, 0, 1000, 500, 0}, 2, {300, 0, 700, 500, 0}},
    };
    for (const auto& r : rows) {
        // Declared before the fixture, so the editor is destroyed first, while the hooks it may
        // call still point at a living object.
        FakeOperations ops;
        ops.crop = r.box;
        Fixture f;
        choose_segment_option(f.editor->canvas_tools(), "crop-ratio", r.preset);
        ASSERT_TRUE(ops.crop);
        EXPECT_EQ(*ops.crop, r.want) << r.preset;
        EXPECT_TRUE(f.editor->tool_settings().crop_ratio_fixed);
        EXPECT_EQ(crop_ratio_index(f.editor->canvas_tools()), r.preset);
        // "Free" afterwards keeps the box and forgets the ratio.
        choose_segment_option(f.editor->canvas_tools(), "crop-ratio", 0);
        // Going back to "Free" does not restore the box from before the refit; the narrowed frame
        // stays as the user last saw it.
        EXPECT_EQ(*ops.crop, r.want);
        EXPECT_FALSE(f.editor->tool_settings().crop_ratio_fixed);
        EXPECT_EQ(crop_ratio_index(f.editor->canvas_tools()), 0u);
    }
    // Without a box only the ratio is stored; past the presets nothing changes.
    FakeOperations ops;
    Fixture f;
    choose_segment_option(f.editor->canvas_tools(), "crop-ratio", 3);
    EXPECT_EQ(ops.writes, 0);
    EXPECT_EQ(f.editor->tool_settings().crop_ratio_width, 3);
    EXPECT_EQ(f.editor->tool_settings().crop_ratio_height, 2);
    // The presets end at index 5. An index past them is dropped before anything is stored or
    // announced, so the redraw count below is still the 1 from choosing preset 3.
    choose_segment_option(f.editor->canvas_tools(), "crop-ratio", 6);
    EXPECT_EQ(f.editor->tool_settings().crop_ratio_width, 3);
    EXPECT_EQ(f.redraws, 1);
    // A ratio no preset has shows as "Free".
    CanvasToolsTesting::tool_settings(*f.editor).crop_ratio_width = 7;
    // Index 0 therefore covers two cases: no fixed ratio, and a stored ratio such as 7:2 that the
    // list does not hold.
    EXPECT_EQ(crop_ratio_index(f.editor->canvas_tools()), 0u);
}

TEST(ToolOptionWrites, StraightenOnlyWhileACropBoxIsOpen) {
    FakeOperations ops;
    Fixture f;
    write_number_option(f.editor->canvas_tools(), "straighten", -45, 45, 60);
    // With no box there is nowhere to keep an angle, so the typed value is dropped and not saved
    // for the next box. The same call after the box opens gives 45, the upper limit.
    EXPECT_EQ(ops.writes, 0);
    EXPECT_EQ(f.redraws, 0);
    ops.crop = CropBox{0, 0, 10, 10, 0};
    write_number_option(f.editor->canvas_tools(), "straighten", -45, 45, 60);
    EXPECT_EQ(ops.crop->angle, 45);
    write_number_option(f.editor->canvas_tools(), "straighten", -45, 45, -12.5);
    EXPECT_EQ(ops.crop->angle, -12.5);
}

TEST(TransformFields, ShownValuesComeFromCornersZeroAndTwo) {
    // A box mirrored by a drag: corner 0 lies right of corner 2.
    TransformBox mirrored = box_of(110, 50, 10, 150);
    // The position is the smaller coordinate of the two corners and the size is their distance: x
    // is min(110, 10) = 10 and the width is |10 - 110| = 100. A mirrored box thus shows no
    // negative width.
    EXPECT_EQ(transform_field_value(mirrored, "tx"), 10);
    EXPECT_EQ(transform_field_value(mirrored, "ty"), 50);
    EXPECT_EQ(transform_field_value(mirrored, "tw"), 100);
    EXPECT_EQ(transform_field_value(mirrored, "th"), 100);
    // A coordinate that is not a number yields to the other.
    TransformBox broken = box_of(10, 20, 50, 60);
    broken.corners[0][0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(transform_field_value(broken, "tx"), 50);
    // An unknown field gives an empty optional, which a caller can tell apart from a real value of
    // 0.
    EXPECT_EQ(transform_field_value(broken, "nope"), std::nullopt);
}

TEST(TransformFields, Writes) {
    const TransformBox plain = box_of(10, 20, 110, 70);
    // W 200 for a box 100 wide with left at 10: every x becomes 10 + 2 (x - 10).
    const TransformBox wide = set_transform_field(plain, "tw", 200);
    // The left edge is the fixed point of a width change: x = 10 stays, x = 110 becomes 210, and
    // no y moves.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(wide.corners[i][0], 10 + 2 * (plain.corners[i][0] - 10));
        EXPECT_EQ(wide.corners[i][1], plain.corners[i][1]);
    }
    // Writing a position shifts the whole box, so the height is still 70 - 20 = 50 afterwards.
    // Coordinates may be negative.
    const TransformBox moved = set_transform_field(plain, "ty", -5);
    EXPECT_EQ(transform_field_value(moved, "ty"), -5);
    EXPECT_EQ(transform_field_value(moved, "th"), 50);

    // A box whose top edge runs at 30 degrees about centre (0, 0).
    TransformBox turned = set_transform_field(box_of(-50, -25, 50, 25), "tangle", 30);
    EXPECT_NEAR(*transform_field_value(turned, "tangle"), 30, 1e-9);
    // The comparison is exact, although the angle read back is only near 30. Entering the shown
    // angle again must not turn the corners by a rounding error, or repeated entries would make
    // the box drift.
    EXPECT_EQ(set_transform_field(turned, "tangle", 30), turned)
        << "the same angle changes nothing";
    const TransformBox upright = set_transform_field(turned, "tangle", 90);
    EXPECT_NEAR(*transform_field_value(upright, "tangle"), 90, 1e-9);
    // Turned by 60 degrees about the mean of the corners, which stays at the origin.
    const double a = 60 / 57.29577951308232;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x, y] = turned.corners[i];
        EXPECT_NEAR(upright.corners[i][0], x * std::cos(a) - y * std::sin(a), 1e-9);
        EXPECT_NEAR(upright.corners[i][1], x * std::sin(a) + y * std::cos(a), 1e-9);
    }
    // An angle that is not finite leaves the box as it was; sines and cosines of it would turn all
    // corners into NaN.
    EXPECT_EQ(set_transform_field(turned, "tangle", std::numeric_limits<double>::infinity()),
              turned);
}

TEST(ToolOptionWrites, OperationsThatEndedChangeNothing) {
    FakeOperations ops;
    Fixture f;
    // The range is wide enough to let 5 through unclamped, so what stops these writes is the
    // missing operation and not the limits.
    for (const char* id : {"tx", "ty", "tw", "th", "tangle", "liquify-size", "liquify-pressure"})
        write_number_option(f.editor->canvas_tools(), id, -1e6, 1e6, 5);
    choose_segment_option(f.editor->canvas_tools(), "liquify-mode", 2);
    flip_toggle_option(f.editor->canvas_tools(), "perspective");
    EXPECT_EQ(ops.writes, 0);
    EXPECT_EQ(f.redraws, 0);

    ops.liquify = LiquifyBrush{};
    ops.transform = box_of(0, 0, 10, 10);
    write_number_option(f.editor->canvas_tools(), "liquify-size", 4, 1500, 1);
    write_number_option(f.editor->canvas_tools(), "liquify-pressure", 1, 100, 250);
    choose_segment_option(f.editor->canvas_tools(), "liquify-mode", 4);
    choose_segment_option(f.editor->canvas_tools(), "liquify-mode", 5);
    flip_toggle_option(f.editor->canvas_tools(), "perspective");
    write_number_option(f.editor->canvas_tools(), "tx", -1e6, 1e6, 3);
    // Size 1 rises to 4 and pressure 250 falls to 100, which is kept as a percentage and not
    // divided. Mode 4 is accepted; 5 is past the list and leaves 4 standing.
    EXPECT_EQ(*ops.liquify, (LiquifyBrush{4, 4, 100}));
    // A write takes the current box, changes one part and hands the whole box back, so the
    // perspective flag must survive the later write to "tx".
    EXPECT_TRUE(ops.transform->perspective);
    EXPECT_EQ(transform_field_value(*ops.transform, "tx"), 3);
}

TEST(ToolOptionWrites, SegmentsAndToggles) {
    Fixture f;
    Editor& e = *f.editor;
    // The rows share one editor and their order matters: the out-of-range rows expect the value
    // the row before them stored. "combine" 4 leaves the 2 and "shape-kind" 99 leaves the 3.
    struct Row {
        const char* id;
        std::size_t index;
        std::uint8_t tools::ToolSettings::*field;
        std::uint8_t want;
    } rows[] = {
        {"combine", 2, &tools::ToolSettings::selection_mode, 2},
        {"combine", 4, &tools::ToolSettings::selection_mode, 2},  // past the list: unchanged
        {"gradient-shape", 1, &tools::ToolSettings::gradient_shape, 1},
        {"tone", 0, &tools::ToolSettings::tone_range, 0},
        {"sponge", 0, &tools::ToolSettings::sponge_mode, 1},  // "More colour" sets the flag
        {"sponge", 1, &tools::ToolSettings::sponge_mode, 0},
        {"shape-kind", 3, &tools::ToolSettings::shape_kind, 3},
        {"shape-kind", 99, &tools::ToolSettings::shape_kind, 3},
    };
    for (const auto& r : rows) {
        choose_segment_option(e.canvas_tools(), r.id, r.index);
        EXPECT_EQ(e.tool_settings().*r.field, r.want) << r.id << " " << r.index;
    }
    // What shows as chosen for stored values past a control's list.
    CanvasToolsTesting::tool_settings(e).tone_range = 7;
    CanvasToolsTesting::tool_settings(e).text_align = 3;
    CanvasToolsTesting::tool_settings(e).shape_kind = 9;
    // A stored value past the list falls back differently by control: tone 7 and alignment 3 show
    // index 2, while shape kind 9 shows index 0. The control must still have a valid segment to
    // mark.
    EXPECT_EQ(selected_segment(e.canvas_tools(), "tone"), 2u);
    EXPECT_EQ(selected_segment(e.canvas_tools(), "text-align"), 2u);
    EXPECT_EQ(selected_segment(e.canvas_tools(), "shape-kind"), 0u);

    const bool before = e.tool_settings().sample_all_layers;
    flip_toggle_option(e.canvas_tools(), "sample-all");
    EXPECT_NE(e.tool_settings().sample_all_layers, before);
    flip_toggle_option(e.canvas_tools(), "no-such-chip");
    // The accepted modes run from 1 to 27. Both 0 and 28 are ignored and not clamped, so the
    // earlier mode stays: 1 here, and 4 after the 28 below.
    choose_blend_mode(e.canvas_tools(), 0);  // pass-through is never offered
    EXPECT_EQ(e.tool_settings().brush_blend_mode, 1);
    choose_blend_mode(e.canvas_tools(), 4);
    EXPECT_EQ(e.tool_settings().brush_blend_mode, 4);
    choose_blend_mode(e.canvas_tools(), 28);  // past Luminosity, the last
    EXPECT_EQ(e.tool_settings().brush_blend_mode, 4);
    choose_blend_mode(e.canvas_tools(), 27);
    EXPECT_EQ(e.tool_settings().brush_blend_mode, 27);
}

TEST(ToolOptionWrites, TextSettingsAskForAStyleStepOnlyWhenTheyChange) {
    Fixture f;
    Editor& e = *f.editor;
    // The checks below depend on this starting size: writing 72 has to be a write of the value
    // already stored.
    ASSERT_EQ(e.tool_settings().text_size, 72);
    // Enter on 72, then the focus leaving: the field reports the same value twice.
    write_number_option(e.canvas_tools(), "font-size", 1, 2000, 72);
    write_number_option(e.canvas_tools(), "font-size", 1, 2000, 72);
    EXPECT_FALSE(e.canvas_tools_part().text_style_pending);
    choose_segment_option(e.canvas_tools(), "text-align", 0);
    EXPECT_FALSE(e.canvas_tools_part().text_style_pending);
    // 0 is clamped to 1 before the comparison with the stored 72, so this is a real change and
    // raises the flag.
    write_number_option(e.canvas_tools(), "font-size", 1, 2000, 0);
    EXPECT_EQ(e.tool_settings().text_size, 1);
    EXPECT_TRUE(e.canvas_tools_part().text_style_pending);
    // Clears the flag, so that what follows is judged on its own and not on the font size change
    // above.
    e.canvas_tools().drop_text_style_request();
    flip_toggle_option(e.canvas_tools(), "bold");
    // The second flip brings bold back to where it began, yet the request stays: the flag records
    // that a change took place, not that the result differs.
    flip_toggle_option(e.canvas_tools(), "bold");
    EXPECT_FALSE(e.tool_settings().text_bold);
    EXPECT_TRUE(e.canvas_tools_part().text_style_pending);
    // Other settings never touch the flag.
    e.canvas_tools().drop_text_style_request();
    write_number_option(e.canvas_tools(), "size", 1, 5000, 40);
    flip_toggle_option(e.canvas_tools(), "dashed");
    EXPECT_FALSE(e.canvas_tools_part().text_style_pending);
}

TEST(ToolOptionBindings, DoNothingOnceTheEditorIsGone) {
    FakeOperations ops;
    ops.liquify = LiquifyBrush{};
    int actions = 0, selected = 0;
    // Copied after the fake has installed its hooks, so adding select_tool and installing the copy
    // keeps the liquify hook that this test also uses.
    ToolOperations with_action = tool_operations();
    install_tool_bar_buttons([&](const ToolBarParts&, std::string_view) { ++actions; });
    with_action.select_tool = [&](CanvasTools&, Tool) { ++selected; };
    install_tool_operations(with_action);

    // Held by pointer so that the editor can be ended in the middle of the test while the bindings
    // live on.
    auto f = std::make_unique<Fixture>();
    // The bar's handle shares the editor's life, as the window hands it.
    const std::weak_ptr<CanvasTools> weak =
        std::shared_ptr<CanvasTools>(f->editor, &f->editor->canvas_tools());
    // The bindings get a weak handle to the tools that shares the editor's ownership count. It
    // stays valid exactly as long as the editor has an owner, and the bindings do not keep the
    // editor alive.
    auto number = number_binding(weak, "opacity", 1, 100);
    auto segment = segment_binding(weak, "liquify-mode");
    auto chip = toggle_binding(weak, "contiguous");
    auto action = action_binding(weak, "liquify-reset");
    number(50);
    segment(1);
    action();
    EXPECT_FLOAT_EQ(f->editor->tool_settings().brush_opacity, 0.5f);
    EXPECT_EQ(ops.liquify->mode, 1);
    EXPECT_EQ(actions, 1);
    choose_tool(f->editor->canvas_tools(), Tool::crop);
    EXPECT_EQ(selected, 1);

    f.reset();
    // Without this the calls below would prove nothing: one owner left over would keep the editor
    // alive and the bindings would still write.
    ASSERT_TRUE(weak.expired());
    number(10);
    segment(3);
    chip();
    action();
    EXPECT_EQ(ops.liquify->mode, 1);
    EXPECT_EQ(actions, 1);
    // The button callback refers to a local counter, so it is taken out before the test returns.
    // The fake's destructor does the same for the select_tool hook.
    install_tool_bar_buttons({});
}

TEST(ToolOptionWrites, ChoosingAToolMakesItActive) {
    Fixture f;
    choose_tool(f.editor->canvas_tools(), Tool::gradient);
    EXPECT_EQ(f.editor->tool_state().tool(), Tool::gradient);
    // A value outside the list of tools is ignored, so the gradient chosen before stays active.
    choose_tool(f.editor->canvas_tools(), Tool(200));
    EXPECT_EQ(f.editor->tool_state().tool(), Tool::gradient);
}

// Each write is announced once, by the setter it reached, as what it changed: an option is a
// change of the tool, never of everything; the crop frame is drawn over the picture too.
TEST(ToolOptionWrites, EachWriteAnnouncesWhatItChanged) {
    const ChangeKinds tool = ChangeKind::tool;
    const ChangeKinds framed = ChangeKind::tool | ChangeKind::overlay;
    struct Row {
        // The name also selects the setup in the loop below, so renaming "straighten", "crop
        // ratio" or "perspective" here without changing the loop would leave those rows with no
        // crop frame or transform.
        const char* what;
        std::function<void(Editor&)> write;
        // The changes in the order they are heard, one entry for each announcement. The crop ratio
        // gives two: the stored ratio, then the refitted frame. An empty list means that nothing
        // may be announced.
        std::vector<ChangeKinds> want;
    } rows[] = {
        {"number",
         [](Editor& e) { write_number_option(e.canvas_tools(), "size", 1, 5000, 40); },
         {tool}},
        {"clamped number",
         [](Editor& e) { write_number_option(e.canvas_tools(), "size", 1, 5000, 9e9); },
         {tool}},
        {"segment",
         [](Editor& e) { choose_segment_option(e.canvas_tools(), "combine", 1); },
         {tool}},
        {"toggle", [](Editor& e) { flip_toggle_option(e.canvas_tools(), "sample-all"); }, {tool}},
        {"mix mode", [](Editor& e) { choose_blend_mode(e.canvas_tools(), 4); }, {tool}},
        {"tool",
         [](Editor& e) { choose_tool(e.canvas_tools(), Tool::gradient); },
         {ChangeKind::tool | ChangeKind::overlay}},
        {"straighten",
         [](Editor& e) { write_number_option(e.canvas_tools(), "straighten", -45, 45, 5); },
         {framed}},
        {"crop ratio",
         [](Editor& e) { choose_segment_option(e.canvas_tools(), "crop-ratio", 1); },
         {tool, framed}},
        {"perspective",
         [](Editor& e) { flip_toggle_option(e.canvas_tools(), "perspective"); },
         {framed}},
        {"unknown id",
         [](Editor& e) { write_number_option(e.canvas_tools(), "no-such-field", 0, 1, 1); },
         {}},
        {"closed transform",
         [](Editor& e) { write_number_option(e.canvas_tools(), "tx", 0, 100, 1); },
         {}},
    };
    for (const auto& r : rows) {
        Fixture f;
        Editor& e = *f.editor;
        e.add_document_tab(ops_test::document(100, 100), std::string("a"), std::nullopt);
        if (std::string_view(r.what) == "straighten" || std::string_view(r.what) == "crop ratio")
            choose_tool(e.canvas_tools(), Tool::crop);
        if (std::string_view(r.what) == "perspective") {
            TransformState t;
            t.quad = {{{10, 20}, {110, 20}, {110, 70}, {10, 70}}};
            e.canvas_tools().open_transform(t);
        }
        std::vector<ChangeKinds> heard;
        // Subscribing comes after the tab, the tool and the transform are set up, so their own
        // announcements are not counted as the row's.
        const auto token =
            e.changes().subscribe([&](const Change& c) { heard.push_back(c.kinds); });
        r.write(e);
        EXPECT_EQ(heard, r.want) << r.what;
    }
}

// The same writes on the editor's own crop frame and free transform.
TEST(ToolOptionWrites, TheEditorsOwnCropFrameAndTransform) {
    Fixture f;
    Editor& e = *f.editor;
    e.add_document_tab(ops_test::document(1000, 1000), std::string("a"), std::nullopt);
    choose_tool(e.canvas_tools(), Tool::crop);
    ASSERT_TRUE(e.canvas_tools_part().crop_box) << "choosing Crop frames the whole picture";
    choose_segment_option(e.canvas_tools(), "crop-ratio", 5);
    // The 1000 px square keeps its width and gets a height of 562.5, the same result as with the
    // fake box in the refit test.
    EXPECT_EQ(*e.canvas_tools_part().crop_box,
              (corvel_app::editor::CropBox{0, 218.75, 1000, 781.25, 0}));
    write_number_option(e.canvas_tools(), "straighten", -45, 45, -60);
    EXPECT_EQ(e.canvas_tools_part().crop_box->angle, -45);
    choose_tool(e.canvas_tools(), Tool::brush);
    // Leaving the crop tool closes the frame. The straighten write after it must not bring a new
    // one into being.
    EXPECT_FALSE(e.canvas_tools_part().crop_box);
    write_number_option(e.canvas_tools(), "straighten", -45, 45,
                        10);  // the frame has gone: nothing
    EXPECT_FALSE(e.canvas_tools_part().crop_box);

    TransformState t;
    t.quad = {{{10, 20}, {110, 20}, {110, 70}, {10, 70}}};
    e.canvas_tools().open_transform(t);
    write_number_option(e.canvas_tools(), "tw", 1, 1e6, 200);
    flip_toggle_option(e.canvas_tools(), "perspective");
    // Width 200 from the left edge at 10 puts corner 1 at x = 210, while corner 3, on the left
    // edge, does not move. Switching perspective on afterwards leaves the corners alone.
    EXPECT_EQ(e.canvas_tools_part().transform->quad[1], (PicturePoint{210, 20}));
    EXPECT_EQ(e.canvas_tools_part().transform->quad[3], (PicturePoint{10, 70}));
    EXPECT_TRUE(e.canvas_tools_part().transform->perspective);
}

}  // namespace
