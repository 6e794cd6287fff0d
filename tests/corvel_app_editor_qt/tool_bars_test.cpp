// The tool rail and the tool options bar in the real main window: found by their ids and
// driven as a user would, written through to the editor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/chrome/qt/options_bar_view.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "shell/qt/commands.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"
#include "support/canvas_tools_testing.h"
#include "ui/components/appearance.h"
#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"
#include "ui/components/tool_rail.h"

namespace corvel_app::editor::qt {
namespace tool_bars_test {
namespace {

using chrome::qt::OptionsBarView;

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    explicit Window(bool advanced) {
        window = start_editor_window(host);
        ui::Appearance::instance().advanced().set(advanced);
        editor().add_document_tab(ops_test::document(32, 32), std::string("a.png"), std::nullopt);
        view()->refresh();
    }
    ~Window() {
        delete window.data();
        ui::Appearance::instance().advanced().set(false);
    }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    OptionsBarView* bar() { return window->findChild<OptionsBarView*>(QStringLiteral("context")); }
    template <class W = QWidget>
    W* find(const char* id) {
        return window->findChild<W*>(QLatin1String(id));
    }
    void tool(Tool t) {
        CanvasToolsTesting::tool_state(editor()).set_tool(t);
        view()->refresh();
    }
    // Types into a number field's box and presses Enter.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST(ToolBars, ARailClickSelectsAndTheBarFollows) {
    Window w(false);
    w.tool(Tool::move);
    EXPECT_EQ(w.find("rail")->width(), 72) << "labelled in the simple mode";
    QWidget* brush = w.find("rail-brush");
    ASSERT_TRUE(brush);
    QTest::mouseClick(brush, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.editor().tool_state().tool(), Tool::brush);
    EXPECT_TRUE(brush->property("selected").toBool());
    EXPECT_TRUE(w.find("opacity")) << "the brush's options are in the bar";
    EXPECT_FALSE(w.find("free-transform"));
}

TEST(ToolBars, TheAdvancedRailIsCompactAndItsMenuSelectsAnAlternate) {
    Window w(true);
    w.tool(Tool::brush);
    auto* rail = w.find<ui::components::ToolRail>("rail");
    ASSERT_TRUE(rail);
    EXPECT_EQ(rail->width(), 52);
    auto* pop = rail->open_flyout("brush");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->objectName(), QStringLiteral("rail-brush-flyout"));
    QWidget* pencil = pop->findChild<QWidget*>(QStringLiteral("pencil"));
    ASSERT_TRUE(pencil);
    QTest::mouseClick(pencil, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(pop->is_open());
    EXPECT_EQ(w.editor().tool_state().tool(), Tool::pencil);
    EXPECT_EQ(w.find("rail-brush")->property("shown-tool").toString(), QStringLiteral("pencil"));
    EXPECT_FALSE(w.find("hardness")) << "Pencil has no hardness";
    EXPECT_TRUE(w.find("flow")) << "advanced rows";
}

TEST(ToolBars, AFieldWritesTheEditorAndAValueChangeBuildsNothing) {
    Window w(false);
    w.tool(Tool::brush);
    OptionsBarView* bar = w.bar();
    const int builds = bar->builds();
    auto* opacity = w.find<QLineEdit>("opacity");
    ASSERT_TRUE(opacity);
    Window::type(opacity, QStringLiteral("50"));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_opacity, 0.5f);
    Window::type(opacity, QStringLiteral("0"));
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_opacity, 0.01f);
    EXPECT_EQ(bar->builds(), builds);
    EXPECT_EQ(w.find<QLineEdit>("opacity"), opacity) << "the same box, kept";

    // The size field is as wide for 30 px as for 4999.9 px.
    QWidget* size = w.find("size-field");
    ASSERT_TRUE(size);
    const int width = size->width();
    CanvasToolsTesting::tool_settings(w.editor()).brush_size = 4999.9f;
    w.view()->refresh();
    QApplication::processEvents();
    EXPECT_EQ(size->width(), width);
    // An unfocused box paints a moved number and takes it into its line edit when used.
    EXPECT_EQ(w.find<widgets::qt::NumFieldView>("size-field")->text(), QStringLiteral("4999.9"));

    // A focused field is never rewritten under the typing.
    auto* box = w.find<QLineEdit>("size");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("12"));
    const QString typed = box->text();
    CanvasToolsTesting::tool_settings(w.editor()).brush_size = 80;
    w.view()->refresh();
    EXPECT_EQ(box->text(), typed);
}

TEST(ToolBars, ADigitOnTheCanvasShowsTheNewOpacityInTheBarAtOnce) {
    // The key alone, no pointer over the window: the bar follows the editor's change by itself.
    Window w(false);
    w.tool(Tool::brush);
    auto* field = w.find<widgets::qt::NumFieldView>("opacity-field");
    ASSERT_TRUE(field);
    QWidget* canvas = w.find("canvas");
    ASSERT_TRUE(canvas);
    canvas->setFocus();
    struct Case {
        Qt::Key key;
        const char* shown;
    };
    for (const Case& c : {Case{Qt::Key_7, "70"}, Case{Qt::Key_0, "100"}, Case{Qt::Key_3, "30"}}) {
        QTest::keyClick(canvas, c.key);
        QApplication::processEvents();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.shown;
    }
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_opacity, 0.3f);
}

TEST(ToolBars, AToolSwitchKeepsTheControlsBothToolsShareAndBindsTheRestAnew) {
    // Brush to eraser: the size, hardness and opacity fields stay the same widgets; the mix
    // mode goes. Eraser to red eye: "size" has another range there, so it is built anew and
    // clamps to that range.
    Window w(false);
    w.tool(Tool::brush);
    QPointer<QLineEdit> size = w.find<QLineEdit>("size");
    QPointer<QLineEdit> opacity = w.find<QLineEdit>("opacity");
    QPointer<QWidget> blend = w.find("brush-blend");
    ASSERT_TRUE(size && opacity && blend);
    const int builds = w.bar()->builds();
    w.tool(Tool::eraser);
    EXPECT_EQ(w.bar()->builds(), builds + 1);
    EXPECT_EQ(w.find<QLineEdit>("size"), size.data());
    EXPECT_EQ(w.find<QLineEdit>("opacity"), opacity.data());
    EXPECT_FALSE(blend) << "a control the new tool lacks is deleted";
    EXPECT_EQ(w.find<QLabel>("options-title")->text(),
              QString::fromUtf8(tool_info(Tool::eraser).name.data()));
    Window::type(opacity, QStringLiteral("30"));
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_opacity, 0.3f) << "a kept field still writes";

    w.tool(Tool::red_eye);
    auto* red_eye_size = w.find<QLineEdit>("size");
    ASSERT_TRUE(red_eye_size);
    EXPECT_FALSE(size) << "another range: built anew";
    Window::type(red_eye_size, QStringLiteral("900"));
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_size, 500.0f);
}

TEST(ToolBars, EnterOnTheSameTextSizeThenFocusLossMakesNoStyleStep) {
    Window w(false);
    // With a text layer active a real change of the option restyles it as a step, which the
    // window's render asks for (and clears the request) at once.
    Editor::Tab& tab = *w.editor().current_tab();
    raster::Document d = tab.document().shallow_clone();
    records::TextSpec spec = records::default_text_spec();
    spec.text = "Hi";
    spec.font = "DejaVu Sans";
    spec.size = 72;
    const std::uint32_t id = ops::add_text_layer(d, std::nullopt, spec).value();
    w.editor().commit_document("Add", std::move(d), {id, tab.selection}, std::nullopt);
    w.tool(Tool::text);
    auto* size = w.find<QLineEdit>("font-size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->text(), QStringLiteral("72"));
    const std::size_t steps = tab.steps.size();
    Window::type(size, QStringLiteral("72"));
    w.find("canvas")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.editor().canvas_tools_part().text_style_pending);
    EXPECT_EQ(tab.steps.size(), steps) << "the same size makes no step";
    Window::type(size, QStringLiteral("80"));
    QApplication::processEvents();
    EXPECT_FALSE(w.editor().canvas_tools_part().text_style_pending)
        << "the render took the request";
    ASSERT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.steps.back().label, "Text style");
    const raster::Layer* layer = find_layer_by_id(tab.document(), id);
    EXPECT_EQ(records::read_layer_extra(layer->kept_blocks)->text->size, 80.0f);
}

TEST(ToolBars, ControlsInTheMorePanelWriteAsInTheBar) {
    Window w(true);
    w.tool(Tool::brush);
    OptionsBarView* bar = w.bar();
    auto* row = w.find<ui::components::OverflowRow>("context-controls");
    ASSERT_TRUE(row);
    // Narrow enough that the last controls step back.
    bar->setFixedWidth(260);
    QApplication::processEvents();
    ASSERT_FALSE(row->hidden().empty());
    EXPECT_TRUE(row->hidden().back());
    row->open_more();
    ASSERT_TRUE(row->popover());
    auto* copy = row->popover()->findChild<QLineEdit*>(QStringLiteral("smoothing"));
    ASSERT_TRUE(copy) << "Steady is the last row and steps back first";
    Window::type(copy, QStringLiteral("40"));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(w.editor().tool_settings().brush_smoothing, 0.4f);
    row->close_more();
}

TEST(ToolBars, AButtonInTheMorePanelActsAndClosesIt) {
    // Crop from the More panel of a narrow bar: the picture is cut, the panel goes and the keys
    // are the canvas's again, so Undo and the tool letters work at once.
    Window w(false);
    w.tool(Tool::crop);
    w.editor().canvas_tools().select_tool(Tool::crop);
    w.editor().canvas_tools().set_crop_frame(CropBox{0, 0, 16, 16, 0});
    w.view()->refresh();
    OptionsBarView* bar = w.bar();
    auto* row = w.find<ui::components::OverflowRow>("context-controls");
    ASSERT_TRUE(row);
    bar->setFixedWidth(220);
    QApplication::processEvents();
    ASSERT_TRUE(row->hidden().back()) << "Crop is the last control and steps back first";
    row->open_more();
    ASSERT_TRUE(row->popover() && row->popover()->is_open());
    auto* crop = row->popover()->findChild<QAbstractButton*>(QStringLiteral("crop-apply"));
    ASSERT_TRUE(crop);
    QTest::mouseClick(crop, Qt::LeftButton);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_EQ(w.editor().current_tab()->document().width, 16u) << "the picture was not cut";
    EXPECT_FALSE(row->popover()->is_open()) << "the More panel stays open and keeps the keys";
    // The window system gives the window its keys back once the popup has gone (offscreen, the
    // test does it), and delivers them to the window, which hands them to its focus.
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.data()));
    QTest::keyClick(w.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.editor().current_tab()->document().width, 32u) << "ctrl+z undid nothing";
    QTest::keyClick(w.window->windowHandle(), Qt::Key_C);
    QApplication::processEvents();
    ASSERT_TRUE(w.editor().canvas_tools_part().crop_box) << "C brought no frame";
    EXPECT_EQ(*w.editor().canvas_tools_part().crop_box, (CropBox{0, 0, 32, 32, 0}));
}

TEST(ToolBars, ALanguageSwitchReTextsBarAndRail) {
    Window w(false);
    w.tool(Tool::brush);
    l10n::set_ui_language(1);
    shell::qt::redraw_all_windows();
    QApplication::processEvents();
    QApplication::processEvents();
    auto* title = w.find<QLabel>("options-title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Pinsel"));
    EXPECT_EQ(w.find("rail-brush")->accessibleName(), QStringLiteral("Pinsel"));
    l10n::set_ui_language(0);
    shell::qt::redraw_all_windows();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("Brush"));
}

}  // namespace
}  // namespace tool_bars_test
}  // namespace corvel_app::editor::qt
