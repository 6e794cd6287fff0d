// The text controls end in one history step, one sticky refusal or nothing: slider drags and
// typing merge per layer and field within 0.6 s, colours stand alone, the box width and the text
// are capped, locked and stale layers are refused, and the Text tool's style update restyles
// only an active text layer under a key of its own.
#include <gtest/gtest.h>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/handlers/text_handlers.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/tasks/text_style_update.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace text_handlers_test {
namespace {

using namespace std::chrono_literals;

using test_support::FakeClock;
using test_support::FakeToasts;

// The two refusal messages, compared word for word with the toasts. The first is expected for a
// locked layer, the second when the id is not that of a layer the control can change.
constexpr std::string_view locked_text = "The layer is locked. Unlock it in the Layers tab first.";
constexpr std::string_view choose_text = "Choose a layer first.";

// An editor with one open document, driven by a clock that moves when a test moves it. The editor
// gets raw pointers to clock and toasts, and its guide callback captures this, so those members
// are declared first: they exist before the editor is created and outlive the rig's own hold on
// it. For the same reason a Rig must stay where it was built and not be copied.
struct Rig {
    FakeClock clock;
    FakeToasts toasts;
    std::vector<std::string> guide;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.clock = &clock;
        s.toasts = &toasts;
        auto e = Editor::create(s);
        // Each reported guide step is appended, repeats included, so tests can compare both the
        // number and the order of reports.
        e->set_guide_step_report([this](std::string_view step) { guide.emplace_back(step); });
        return e;
    }();
    // Layer ids, set by the constructor and passed to the handlers. One belongs to a layer of the
    // wrong kind, for the refusal tests.
    std::uint32_t pixels = 0, text = 0;

    // Builds a 120 x 60 document with a small pixel layer and a text layer, and leaves the text
    // layer active because the Text tool's update works on the active layer. The size of 48 set
    // here is the value the undo checks expect to come back.
    explicit Rig(std::string words = "Hello") {
        raster::Document d = ops_test::document(120, 60);
        pixels = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
        records::TextSpec spec = records::default_text_spec();
        spec.text = std::move(words);
        spec.font = "DejaVu Sans";
        spec.size = 48;
        spec.x = 4, spec.y = 4;
        text = ops::add_text_layer(d, std::nullopt, spec).value();
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->set_active_layer(text);
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
    // Reads the settings back from the blocks kept on the layer, so a test sees what was stored in
    // the document rather than what a handler was given. Both dereferences are unchecked: the text
    // layer must still exist and carry a text record.
    records::TextSpec spec() {
        const raster::Layer* l = find_layer_by_id(tab().document(), text);
        return *records::read_layer_extra(l->kept_blocks)->text;
    }
    std::size_t steps() { return tab().steps.size(); }
    // Locks the text layer through an ordinary commit, keeping the active layer and the selection.
    // The commit adds a history step, so callers count steps after this call, not before it.
    void lock() {
        raster::Document d = tab().document().shallow_clone();
        d.layer_by_id_mut(text)->locks.all = true;
        editor->commit_document("Lock", std::move(d), {tab().active_layer, tab().selection},
                                std::nullopt);
        // Moves past the merge window, so nothing that follows can join the lock's step because of
        // time.
        clock.t += 1s;
    }
};

TEST(TextFields, ADragIsOneStepAPauseOrAnotherFieldStartsAnother) {
    Rig r;
    const std::size_t before = r.steps();
    // The loop makes 24 calls, 50 ms apart, so the last comes 1.15 s after the first. That is
    // longer than 0.6 s, and one step results because the pause is measured from the latest
    // change, not from the start of the drag.
    for (double v = 49; v <= 72; v += 1) {
        handlers::set_text_size(*r.editor, r.text, v);
        r.clock.t += 50ms;
    }
    ASSERT_EQ(r.steps(), before + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Text style");
    EXPECT_EQ(r.spec().size, 72.0f);
    // The clock stands just 50 ms after the last size change, so time alone would allow a merge.
    // The different field is what starts the new step.
    handlers::set_text_tracking(*r.editor, r.text, 20);
    EXPECT_EQ(r.steps(), before + 2) << "letter spacing has a key of its own";
    // 700 ms is just over the window, so the same field on the same layer now gets a second step.
    r.clock.t += 700ms;
    handlers::set_text_tracking(*r.editor, r.text, 30);
    EXPECT_EQ(r.steps(), before + 3) << "a pause starts a new step";
    EXPECT_EQ(r.spec().tracking, 30.0f);
    handlers::set_text_leading(*r.editor, r.text, 1.5);
    EXPECT_EQ(r.spec().leading, 1.5f);
    EXPECT_EQ(r.steps(), before + 4);
    // The first undo takes back the leading, the second the tracking of 30. The tracking of 20
    // remains, which shows that the two tracking changes really are separate steps.
    r.editor->undo_redo(true, r.clock.t);
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_EQ(r.spec().tracking, 20.0f);
    EXPECT_TRUE(r.toasts.shown.empty());
}

TEST(TextFields, BoxWidthBelowEightIsNoBoxAndIsCapped) {
    // NaN compares false with every number, so a plain range check can let it through. It has to
    // end as no box, like a width that is too small.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        std::optional<double> width;
    };
    // The pairs sit on both sides of the limits: 8 is kept while 7.99 gives no box, and 2,000,000
    // is cut to 1,000,000. 300 passes through unchanged.
    for (const Case& c :
         {Case{5, std::nullopt}, Case{0, std::nullopt}, Case{8, 8.0}, Case{7.99, std::nullopt},
          Case{2'000'000, 1'000'000.0}, Case{nan, std::nullopt}, Case{300, 300.0}}) {
        // A new rig for each value keeps one case from merging with, or inheriting the width of,
        // the case before it.
        Rig r;
        handlers::set_text_box_width(*r.editor, r.text, c.value);
        EXPECT_EQ(r.spec().width, c.width) << c.value;
        // The step is written for the values that end as no box too.
        EXPECT_EQ(r.tab().steps.back().label, "Text style");
    }
}

TEST(TextBox, TypingMergesAPauseSplitsAndTheLayerKeepsTwentyThousandCharacters) {
    Rig r;
    const std::size_t before = r.steps();
    handlers::edit_layer_text(*r.editor, r.text, "Hello w");
    // 200 ms is inside the window, so both edits share a step; the 700 ms further down is outside
    // it.
    r.clock.t += 200ms;
    handlers::edit_layer_text(*r.editor, r.text, "Hello wo");
    EXPECT_EQ(r.steps(), before + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Edit text");
    r.clock.t += 700ms;
    handlers::edit_layer_text(*r.editor, r.text, "Hello world");
    EXPECT_EQ(r.steps(), before + 2);
    EXPECT_EQ(r.spec().text, "Hello world");
    // Three edits give three reports although they made two steps: merging in the history does not
    // hold back the guide.
    EXPECT_EQ(r.guide, (std::vector<std::string>{"text", "text", "text"}));

    // 30,000 two-byte characters: the first 20,000 characters, not bytes, are kept.
    std::string pasted;
    for (int i = 0; i < 30000; ++i) pasted += "\xc3\xa9";  // é
    r.clock.t += 1s;
    handlers::edit_layer_text(*r.editor, r.text, pasted);
    // 20,000 characters of two bytes each make 40,000 bytes. A cut counted in bytes would leave
    // 20,000 here.
    EXPECT_EQ(r.spec().text.size(), 40000u);
    // The text is held twice, in the kept record and in the layer's own content. Both must carry
    // the same shortened text, or the layer would disagree with its settings.
    EXPECT_EQ(std::get<raster::TextContent>(find_layer_by_id(r.tab().document(), r.text)->kind)
                  .text.size(),
              40000u);
}

TEST(TextColour, EachChoiceIsAStepAndTheBytesAreStored) {
    Rig r;
    const std::size_t before = r.steps();
    // The clock does not move between the two colours, so they would merge if colours shared a key
    // the way a slider's values do.
    handlers::set_text_colour(*r.editor, r.text, 255, 0, 51);
    handlers::set_text_colour(*r.editor, r.text, 0, 128, 0);
    EXPECT_EQ(r.steps(), before + 2);
    EXPECT_EQ(r.tab().steps.back().label, "Text style");
    // Bytes are stored as fractions of 255, so a green of 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(r.spec().color[1], 128.0f / 255);
    // A size change right after a colour is not merged into it.
    handlers::set_text_size(*r.editor, r.text, 60);
    EXPECT_EQ(r.steps(), before + 3);
    // Undo takes back the size alone, from 60 to 48, and leaves the second colour in place. Had
    // the size joined the colour's step, the green would have changed as well.
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_FLOAT_EQ(r.spec().color[1], 128.0f / 255);
    EXPECT_EQ(r.spec().size, 48.0f);
}

TEST(TextRefusals, LockedStaleAndPixelLayersChangeNothing) {
    // One control under test. The id is a parameter so that the same call can be aimed at the
    // locked text layer, a pixel layer and an id with no layer; the name identifies the case in
    // failure messages.
    struct Case {
        const char* name;
        std::function<void(Rig&, std::uint32_t)> change;
    };
    const Case cases[] = {
        {"text", [](Rig& r, std::uint32_t id) { handlers::edit_layer_text(*r.editor, id, "x"); }},
        {"colour",
         [](Rig& r, std::uint32_t id) { handlers::set_text_colour(*r.editor, id, 1, 2, 3); }},
        {"size", [](Rig& r, std::uint32_t id) { handlers::set_text_size(*r.editor, id, 90); }},
        {"tracking",
         [](Rig& r, std::uint32_t id) { handlers::set_text_tracking(*r.editor, id, 9); }},
        {"leading", [](Rig& r, std::uint32_t id) { handlers::set_text_leading(*r.editor, id, 2); }},
        {"box", [](Rig& r, std::uint32_t id) { handlers::set_text_box_width(*r.editor, id, 90); }},
    };
    for (const Case& c : cases) {
        Rig r;
        r.lock();
        // Counted after the lock, whose own step would otherwise look like a change made by the
        // control.
        const std::size_t before = r.steps();
        c.change(r, r.text);
        EXPECT_EQ(r.steps(), before) << c.name;
        // Exactly one toast: a refusal must neither be silent nor be reported twice. The assertion
        // also guards the back() calls below.
        ASSERT_EQ(r.toasts.shown.size(), 1u) << c.name;
        EXPECT_EQ(r.toasts.shown.back().text, locked_text);
        EXPECT_TRUE(r.toasts.shown.back().sticky);
        EXPECT_EQ(r.spec().text, "Hello");

        // Two ways an id can be out of date: it names a layer that holds no text, or it names no
        // layer at all. Both get the same message.
        for (const std::uint32_t stale : {r.pixels, 999u}) {
            c.change(r, stale);
            EXPECT_EQ(r.steps(), before) << c.name;
            EXPECT_EQ(r.toasts.shown.back().text, choose_text) << c.name;
            // The pixel layer must still hold pixels: a refused text control may not turn it into
            // a text layer.
            EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(
                find_layer_by_id(r.tab().document(), r.pixels)->kind));
        }
    }
}

TEST(TextGuide, SizeAndColourMarkStyleEvenWhenRefusedSpacingDoesNot) {
    Rig r;
    handlers::set_text_tracking(*r.editor, r.text, 5);
    handlers::set_text_leading(*r.editor, r.text, 1);
    handlers::set_text_box_width(*r.editor, r.text, 50);
    // All three spacing calls have gone through by now, so the empty list shows that they report
    // nothing even when they succeed.
    EXPECT_TRUE(r.guide.empty());
    handlers::set_text_size(*r.editor, r.text, 50);
    handlers::set_text_colour(*r.editor, r.pixels, 1, 1, 1);  // refused
    // The second entry comes from the refused colour, so the report does not depend on the layer
    // being changed.
    EXPECT_EQ(r.guide, (std::vector<std::string>{"style", "style"}));
}

TEST(TextStyleUpdate, BoldThenItalicSoonAfterIsOneStep) {
    Rig r;
    const std::size_t before = r.steps();
    // The option is written straight into the tool's settings, so the update has to be called by
    // hand afterwards.
    CanvasToolsTesting::tool_settings(*r.editor).text_bold = true;
    tasks::apply_text_style_update(r.editor->canvas_tools());
    r.clock.t += 300ms;
    CanvasToolsTesting::tool_settings(*r.editor).text_italic = true;
    // Alignment is a number in the tool and an enum in the record; 2 has to arrive as right.
    CanvasToolsTesting::tool_settings(*r.editor).text_align = 2;
    tasks::apply_text_style_update(r.editor->canvas_tools());
    // Bold, then italic with alignment, land in one step 300 ms apart. The tool's options share
    // one key, unlike the panel's fields, where each has its own.
    ASSERT_EQ(r.steps(), before + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Text style");
    const records::TextSpec s = r.spec();
    EXPECT_TRUE(s.bold);
    EXPECT_TRUE(s.italic);
    EXPECT_EQ(s.align, records::TextAlign::right);
    EXPECT_EQ(s.text, "Hello") << "the text, colour and spacing stay";
    EXPECT_EQ(r.guide, (std::vector<std::string>{"style", "style"}));
}

TEST(TextStyleUpdate, ToolSizeThenPanelSizeAreTwoStepsAndOnePendingFlagOneUpdate) {
    Rig r;
    const std::size_t before = r.steps();
    // Works on a copy and hands it back through the setter, the route that raises the request for
    // a style update.
    tools::ToolSettings sized = r.editor->canvas_tools().tool_settings();
    sized.text_size = 90;
    r.editor->canvas_tools().set_tool_settings(sized, true);
    // Taking the request also clears it, which is why the second call returns false. Neither call
    // touches the layer; the update below does that.
    EXPECT_TRUE(tasks::take_text_style_request(r.editor->canvas_tools()));
    EXPECT_FALSE(tasks::take_text_style_request(r.editor->canvas_tools()))
        << "one update per render";
    tasks::apply_text_style_update(r.editor->canvas_tools());
    EXPECT_EQ(r.spec().size, 90.0f);
    // 100 ms is well inside the window and both changes set the size, so nothing but the key can
    // keep them apart.
    r.clock.t += 100ms;
    handlers::set_text_size(*r.editor, r.text, 100);
    EXPECT_EQ(r.steps(), before + 2) << "the tool's key and the field's key differ";
}

TEST(TextStyleUpdate, APixelLayerOnlyKeepsTheOptionAndALockedLayerIsRefused) {
    Rig r;
    // The update takes no layer id and goes by the active layer, so making the pixel layer active
    // is enough to leave it without a target.
    r.editor->set_active_layer(r.pixels);
    const std::size_t before = r.steps();
    CanvasToolsTesting::tool_settings(*r.editor).text_font = "DejaVu Serif";
    tasks::apply_text_style_update(r.editor->canvas_tools());
    EXPECT_EQ(r.steps(), before);
    EXPECT_TRUE(r.toasts.shown.empty());
    EXPECT_TRUE(r.guide.empty()) << "no text layer: nothing reported";

    // The text layer is made active before locking because lock() carries the current active layer
    // into its commit.
    r.editor->set_active_layer(r.text);
    r.lock();
    const std::size_t locked = r.steps();
    CanvasToolsTesting::tool_settings(*r.editor).text_align = 1;
    tasks::apply_text_style_update(r.editor->canvas_tools());
    EXPECT_EQ(r.steps(), locked);
    ASSERT_FALSE(r.toasts.shown.empty());
    EXPECT_EQ(r.toasts.shown.back().text, locked_text);
    EXPECT_EQ(r.spec().align, records::TextAlign::left);
    // Tool and layer now differ on purpose: the option holds 1 while the locked layer is still
    // aligned left.
    EXPECT_EQ(r.editor->tool_settings().text_align, 1u) << "the option stays changed";
}

TEST(TextInput, AHistoryMoveDropsTheKeptBox) {
    Rig r;
    // Opens the typing box for the text layer with its own copy of the words, which an undo could
    // leave out of date.
    r.editor->panels_view_part().start_text_input({r.text, "typed"});
    handlers::set_text_size(*r.editor, r.text, 60);
    EXPECT_TRUE(r.editor->panels_view_part().text_input()) << "a change of the layer keeps the box";
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_FALSE(r.editor->panels_view_part().text_input()) << "undo makes it again from the layer";
}

TEST(ShapeColourChips, QueueOneChangeShapeStepPerColourAndRefuseOtherLayers) {
    Rig r;
    raster::Document d = r.tab().document().shallow_clone();
    records::ShapeSpec spec;
    spec.x0 = 2, spec.y0 = 2, spec.x1 = 40, spec.y1 = 30;
    // The fill is given a colour here and the outline is not, so the outline chip below has to
    // supply what is needed to make it visible.
    spec.fill = records::Rgb{1, 1, 1};
    const std::uint32_t shape = ops::add_shape_layer(d, std::nullopt, spec);
    r.editor->commit_document("Shape", std::move(d), {shape, std::nullopt}, std::nullopt);
    const auto shape_spec = [&] {
        const raster::Layer* l = find_layer_by_id(r.tab().document(), shape);
        return *records::read_layer_extra(l->kept_blocks)->shape;
    };
    const std::size_t before = r.steps();

    // Nothing changes until the queue is worked through, then each chip is its own step.
    handlers::set_shape_colour(r.editor->layer_queue(), shape, 0, 255, 0, 51);
    // The second number picks the chip: 0 sets the fill, 1 the outline.
    handlers::set_shape_colour(r.editor->layer_queue(), shape, 1, 0, 0, 255);
    EXPECT_EQ(r.steps(), before);
    EXPECT_EQ(r.editor->layer_queue().layer_ops_waiting(), 2u);
    // One call works through both requests. They keep their order and are not merged, although the
    // clock has not moved.
    r.editor->layer_queue().apply_layer_ops();
    EXPECT_EQ(r.steps(), before + 2);
    EXPECT_EQ(r.tab().current_history_step().label, "Change shape");
    // The bytes become fractions of 255 here too: 255 gives 1 and 51 gives 0.2.
    EXPECT_EQ(shape_spec().fill, (records::Rgb{1.0f, 0.0f, 0.2f}));
    EXPECT_EQ(shape_spec().stroke, (records::Rgb{0.0f, 0.0f, 1.0f}));
    EXPECT_GT(shape_spec().stroke_width, 0) << "a new outline is drawn at a visible width";

    // A text or pixel layer's id is refused, and no step is made.
    for (const std::uint32_t other : {r.text, r.pixels}) {
        // Emptied for each id, so the count below covers this refusal alone.
        r.toasts.shown.clear();
        handlers::set_shape_colour(r.editor->layer_queue(), other, 0, 10, 20, 30);
        r.editor->layer_queue().apply_layer_ops();
        EXPECT_EQ(r.steps(), before + 2);
        ASSERT_EQ(r.toasts.shown.size(), 1u) << other;
        EXPECT_EQ(r.toasts.shown[0].text, choose_text);
    }
}

}  // namespace
}  // namespace text_handlers_test
}  // namespace corvel_app::editor

namespace corvel_app::editor {
namespace text_handlers_test {
namespace {

using test_support::CountingCanvas;

TEST(TextAndCurveCommits, RepaintTheCanvasThroughItsPort) {
    // Without the port's refresh the tile canvas gets the new picture but the widget is never
    // asked to paint it, so a drag shows nothing until something else repaints.
    Rig r;
    // Declared after the rig and therefore destroyed before it. The editor holds a bare pointer to
    // it, so the port has to be taken away again at the end of the test.
    CountingCanvas canvas;
    r.editor->set_canvas_port(&canvas);
    handlers::set_text_size(*r.editor, r.text, 60);
    EXPECT_EQ(canvas.refreshes, 1);
    CanvasToolsTesting::tool_settings(*r.editor).text_bold = true;
    tasks::apply_text_style_update(r.editor->canvas_tools());
    EXPECT_EQ(canvas.refreshes, 2);

    raster::Document d = r.tab().document().shallow_clone();
    const std::uint32_t curves = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(2), "C"));
    r.editor->commit_document("Add", std::move(d), {r.tab().active_layer, r.tab().selection},
                              std::nullopt);
    // Read after the layer was added, so a repaint caused by that commit is not credited to the
    // curve edit.
    const int before = canvas.refreshes;
    // The ends stay at (0, 0) and (1, 1) and the middle is lifted from 0.5 to 0.7, so the edit is
    // a real change to the curve.
    handlers::layer_curve_edited(*r.editor, curves, {{0, 0}, {0.5f, 0.7f}, {1, 1}});
    EXPECT_EQ(canvas.refreshes, before + 1);
    r.editor->set_canvas_port(nullptr);
}

}  // namespace
}  // namespace text_handlers_test
}  // namespace corvel_app::editor
