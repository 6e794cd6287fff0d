// The curve editor and the text properties in the layers panel, by object name: a mouse press
// adds a point and a drag moves it as one "Adjust" step, a release outside ends the drag; the
// text box types "Edit text", is refilled from the layer after undo without a step, Size and
// the Advanced fields show by mode, and the Text tool's options restyle the active text layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/panels/qt/curve_editor.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/editor/panels/text_properties.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_editor_panels_qt/language_switch.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"
#include "support/panel_parts.h"
#include "support/widgets_test_app.h"
#include "ui/components/slider.h"

namespace corvel_app::editor::panels::qt {
namespace curve_text_panel_test {
namespace {

using test_support::FakeToasts;

// An editor with a layers panel on a 200 x 80 picture that holds a pixel layer, a curves layer and
// a text layer. Member order matters: the application comes first because widgets need it, toasts
// stands before the editor that is given its address, and owner comes last so that the panel is
// destroyed before the editor.
struct Rig {
    QApplication& app = test_app();
    FakeToasts toasts;
    LayersPanel* panel = nullptr;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.toasts = &toasts;
        // The callback captures this, so a Rig must stay where it was built. The null check covers
        // redraws asked for while the constructor is still filling the editor, before a panel
        // exists.
        s.redraw = [this] {
            if (panel) panel->refresh();
        };
        return Editor::create(s);
    }();
    std::unique_ptr<LayersPanel> owner;
    std::uint32_t curves = 0, text = 0;

    explicit Rig(bool advanced = false) {
        raster::Document d = ops_test::document(200, 80);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 1, 1, 1}));
        // Kind 2 has to be the curves adjustment, since point() takes the layer's content out as
        // Curves and std::get would throw on another kind.
        curves = ops::insert_layer(
            d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(2), "C"));
        records::TextSpec spec = records::default_text_spec();
        spec.text = "Hello";
        spec.font = "DejaVu Sans";
        spec.size = 48;
        text = ops::add_text_layer(d, std::nullopt, spec).value();
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        // Mode and active layer are set before the panel is built, so its first refresh already
        // shows the text properties in the wanted mode.
        editor->preferences.shell_fields.advanced = advanced;
        editor->set_active_layer(text);
        owner = std::make_unique<LayersPanel>(test_support::panel_parts(editor));
        panel = owner.get();
        panel->resize(304, 900);
        panel->show();
        panel->refresh();
        // Lets the show and layout events run, so the tests find widgets with their real sizes and
        // visibility.
        QApplication::processEvents();
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
    template <class W = QWidget>
    W* find(const QString& name) {
        // Gives null when no child has that name and type, which is why the tests assert on the
        // result before using it.
        return panel->findChild<W*>(name);
    }
    // Reads the point from the document and not from the widget, so a check through it proves that
    // the edit reached the layer. An index past the last point throws.
    records::CurvePoint point(std::size_t i) {
        const auto* l = find_layer_by_id(tab().document(), curves);
        return std::get<records::adjust::Curves>(
                   *std::get<raster::AdjustmentContent>(l->kind).adjustment)
            .curves.at(0)
            .at(i);
    }
    // Returns a copy read afresh from the layer's kept blocks, so each call shows the state after
    // the latest step or undo.
    records::TextSpec spec() {
        const raster::Layer* l = find_layer_by_id(tab().document(), text);
        return *records::read_layer_extra(l->kept_blocks)->text;
    }
};

// Follows one gesture from press to release and counts history steps along the way. The press
// itself commits the step, and the moves after it change that same step.
TEST(CurveEditorView, PressAddsDragMovesOneStepAndAReleaseOutsideEndsIt) {
    Rig r;
    r.editor->set_active_layer(r.curves);
    r.panel->refresh();
    auto* curve = r.find<CurveEditor>(QStringLiteral("layer-curve"));
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(curve->isVisible());
    EXPECT_EQ(curve->height(), 200);
    const std::size_t steps = r.tab().steps.size();

    // to_widget turns curve coordinates into widget coordinates. toPoint then rounds to whole
    // pixels, which is why the points read back are compared with a tolerance of 0.01.
    const QPoint at = curve->to_widget({0.25f, 0.75f}).toPoint();
    QTest::mousePress(curve, Qt::LeftButton, {}, at);
    // The new point lands between the two end points of the straight line, so its index is 1.
    ASSERT_EQ(curve->picked(), std::size_t(1));
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Adjust");
    EXPECT_NEAR(r.point(1).x, 0.25f, 0.01f);

    QTest::mouseMove(curve, curve->to_widget({0.4f, 0.9f}).toPoint());
    EXPECT_NEAR(r.point(1).x, 0.4f, 0.01f);
    EXPECT_NEAR(r.point(1).y, 0.9f, 0.01f);
    // Past the right neighbour and out of the widget: the grab keeps the drag, the stops hold.
    QTest::mouseMove(curve, QPoint(curve->width() + 80, -60));
    // The right neighbour sits at x = 1 and the point has to stay 0.01 to its left, hence 0.99.
    // Height has no neighbour to respect and stops at the edge of the range, 1.
    EXPECT_NEAR(r.point(1).x, 0.99f, 1e-5);
    EXPECT_EQ(r.point(1).y, 1.0f);
    QTest::mouseRelease(curve, Qt::LeftButton, {}, QPoint(curve->width() + 80, -60));
    EXPECT_EQ(curve->picked(), std::nullopt) << "a release outside ends the drag";
    EXPECT_EQ(r.tab().steps.size(), steps + 1) << "the press and the drag are one step";
    const records::CurvePoint kept = r.point(1);
    // With the drag over, a move across the widget must leave the point where the release left it.
    QTest::mouseMove(curve, curve->to_widget({0.5f, 0.1f}).toPoint());
    EXPECT_EQ(r.point(1).y, kept.y);

    // The right button changes nothing.
    QTest::mousePress(curve, Qt::RightButton, {}, curve->to_widget({0.7f, 0.2f}).toPoint());
    QTest::mouseRelease(curve, Qt::RightButton, {}, curve->to_widget({0.7f, 0.2f}).toPoint());
    // Two end points and the one added by the left button.
    EXPECT_EQ(curve->points().size(), 3u);

    // Undo shows the straight line again.
    r.editor->undo_redo(true, r.editor->now());
    r.panel->refresh();
    EXPECT_EQ(curve->points().size(), 2u);
}

// Checks both directions between box and layer: typing writes to the layer, and undo writes the
// layer's text back into the box. The second must not count as typing, or each undo would add a
// new step and cut off redo.
TEST(TextPanelView, TypingEditsTheLayerAndUndoRefillsTheBoxWithoutAStep) {
    Rig r;
    auto* box = r.find<QPlainTextEdit>(QStringLiteral("text-input"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Hello"));
    const std::size_t steps = r.tab().steps.size();
    // The cursor goes to the end first so that the typed text follows "Hello".
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" you"));
    EXPECT_EQ(r.tab().steps.size(), steps + 1) << "a burst of typing is one step";
    EXPECT_EQ(r.tab().steps.back().label, "Edit text");
    EXPECT_EQ(r.spec().text, "Hello you");

    r.editor->undo_redo(true, r.editor->now());
    r.panel->refresh();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Hello")) << "the box shows the layer's text";
    // Steps are counted from zero, so steps - 1 is the one that was current before the typing. The
    // undone step stays in the list for redo, which keeps the size at steps + 1.
    EXPECT_EQ(r.tab().current_step, steps - 1) << "the refill made no step";
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
}

// A click with the Text tool makes a new layer on empty picture but picks the existing one when it
// hits text. What is selected in the box afterwards decides whether typing replaces or appends.
TEST(TextPanelView, ATextToolClickReplacesTheNewPlaceholderAndKeepsAnExistingText) {
    Rig r;
    auto* box = r.find<QPlainTextEdit>(QStringLiteral("text-input"));
    ASSERT_NE(box, nullptr);
    // The bounds are measured from the drawn text because they depend on the font. They give one
    // click position beside the text and one inside it.
    const raster::Rect hello =
        find_layer_by_id(r.tab().document(), r.text)->content_image()->content_bounds();
    ASSERT_FALSE(hello.empty());
    // The click below lands 15 px right of the text, so it has to fit within the picture's 200 px.
    ASSERT_LT(hello.x1 + 20, 200) << "room right of the text for a click on empty picture";

    // Empty picture: a new layer whose box holds the placeholder, all of it selected.
    r.editor->canvas_tools().text_tool_click(hello.x1 + 15.0, 60);
    const std::uint32_t made = *r.tab().active_layer;
    ASSERT_NE(made, r.text);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Your text"));
    // No cursor move or select-all comes first: the typed text replaces the placeholder only
    // because the click left it selected.
    QTest::keyClicks(box, QStringLiteral("Hello"));
    const raster::Layer* l = find_layer_by_id(r.tab().document(), made);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(records::read_layer_extra(l->kept_blocks)->text->text, "Hello");
    EXPECT_EQ(r.tab().steps.back().label, "Edit text");

    // An existing text layer: its text stays, and typing goes after it.
    r.editor->canvas_tools().text_tool_click((hello.x0 + hello.x1) / 2.0,
                                             (hello.y0 + hello.y1) / 2.0);
    // The centre of the drawn text hits the first text layer, so that one becomes active and no
    // third layer is made.
    ASSERT_EQ(*r.tab().active_layer, r.text);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Hello"));
    EXPECT_FALSE(box->textCursor().hasSelection());
    QTest::keyClicks(box, QStringLiteral(" you"));
    EXPECT_EQ(r.spec().text, "Hello you");
    // The panel has already taken the request to focus the box. If it stayed set, a later refresh
    // could move the cursor or the selection while the user types.
    EXPECT_EQ(r.editor->panels_view_part().focus_text_box(),
              corvel_app::panels_view::TextBoxFocus::none)
        << "the request is one shot";
}

// A new Rig for each mode, because the mode is set before the panel is built.
TEST(TextPanelView, SimpleShowsSizeAloneAndTheSizeFieldRestyles) {
    for (const bool advanced : {false, true}) {
        Rig r(advanced);
        for (const char* id : {"text-tracking", "text-leading", "text-box"})
            EXPECT_EQ(r.find(QLatin1String(id))->isVisible(), advanced) << id;
        auto* size = r.find<ui::components::Slider>(QStringLiteral("text-size"));
        ASSERT_TRUE(size && size->isVisible());
        EXPECT_EQ(size->value(), 48);
        ASSERT_TRUE(r.find(QStringLiteral("text-colour"))->isVisible());
        // One press of the right arrow moves the slider by one, from 48 to 49, and that reaches
        // the layer as its own step. The key goes to the track and not to the slider around it.
        QTest::keyClick(size->track(), Qt::Key_Right);
        EXPECT_EQ(r.spec().size, 49.0f);
        EXPECT_EQ(r.tab().steps.back().label, "Text style");
    }
    Rig r(true);
    auto* box_width = r.find<ui::components::Slider>(QStringLiteral("text-box"));
    EXPECT_EQ(box_width->value(), 0) << "no box";
    // The width of 200 is above the lower bound of 100, so it is the maximum.
    EXPECT_EQ(box_width->max(), 200) << "the picture's width";
}

// A language switch re-texts the sliders' labels built before it.
TEST(TextPanelView, TheSlidersFollowALanguageSwitch) {
    Rig r(true);
    switch_ui_language(l10n::Language::de);
    // The rows are asked for after the switch, so their labels are the German ones to compare
    // with. Ids stay the same in both languages and can still find the widgets.
    for (const TextSliderRow& row : text_slider_rows({}, nullptr)) {
        // The id is passed with its length, so nothing relies on a terminating zero.
        QWidget* w = r.find(QString::fromUtf8(row.id.data(), qsizetype(row.id.size())));
        ASSERT_NE(w, nullptr) << row.id;
        EXPECT_EQ(shown_text(w).toStdString(), row.label) << row.id;
    }
    // Puts English back for the tests that follow, as the language outlives the Rig.
    switch_ui_language(l10n::Language::en);
}

// Two edits of the active text layer: a tool option that has to reach it, and typing that has to
// be refused once the layer is locked.
TEST(TextPanelView, TheToolsOptionsRestyleTheActiveTextLayerAndALockedOneIsRefused) {
    Rig r;
    const std::size_t steps = r.tab().steps.size();
    // Starts from a copy of the current settings, so that bold is the one option that changes.
    tools::ToolSettings bold = r.editor->canvas_tools().tool_settings();
    bold.text_bold = true;
    r.editor->canvas_tools().set_tool_settings(bold, true);
    r.panel->refresh();
    QApplication::processEvents();
    // No restyle may be left waiting once events have run. The step count then shows that the
    // change was made once and not once per refresh.
    EXPECT_FALSE(r.editor->canvas_tools_part().text_style_pending);
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_TRUE(r.spec().bold);

    // The lock is set on a clone and committed, which makes it a history step of its own. The
    // count for the refused key is therefore taken after the commit.
    raster::Document d = r.tab().document().shallow_clone();
    d.layer_by_id_mut(r.text)->locks.all = true;
    r.editor->commit_document("Lock", std::move(d), {r.tab().active_layer, r.tab().selection},
                              std::nullopt);
    auto* box = r.find<QPlainTextEdit>(QStringLiteral("text-input"));
    const std::size_t locked = r.tab().steps.size();
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_X);
    // Refusing means three things together: no step, a message that tells the user what to do, and
    // an unchanged text in the layer.
    EXPECT_EQ(r.tab().steps.size(), locked);
    ASSERT_FALSE(r.toasts.shown.empty());
    EXPECT_EQ(r.toasts.shown.back().text,
              "The layer is locked. Unlock it in the Layers tab first.");
    EXPECT_EQ(r.spec().text, "Hello");
}

// The properties widget is hidden and shown again as the active layer changes, and is found under
// the same name each time.
TEST(TextPanelView, HiddenForOtherLayers) {
    Rig r;
    r.editor->set_active_layer(r.curves);
    r.panel->refresh();
    EXPECT_FALSE(r.find(QStringLiteral("text-properties"))->isVisible());
    r.editor->set_active_layer(r.text);
    r.panel->refresh();
    EXPECT_TRUE(r.find(QStringLiteral("text-properties"))->isVisible());
}

}  // namespace
}  // namespace curve_text_panel_test
}  // namespace corvel_app::editor::panels::qt
