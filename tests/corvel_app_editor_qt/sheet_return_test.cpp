// Return in a sheet's number field commits the typed number and presses the sheet's default
// button: the picture is resized, turned or given its guide, the sheet closes and the canvas
// has the keys again. A sheet that opens with the keys in a number field has its number
// selected, so typing replaces it. Keys go to the window that has the focus, as the system
// sends them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "records/doc_extra.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"

namespace corvel_app::editor::qt {
namespace sheet_return_test {
namespace {

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() {
        window = start_editor_window(host);
        raster::Document d = ops_test::document(40, 20);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 40, 20}, {0.2f, 0.5f, 0.8f, 1}),
            "Background");
        editor().add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        view()->refresh();
        canvas()->setFocus();
        QApplication::processEvents();
    }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    QWidget* canvas() { return window->findChild<QWidget*>(QStringLiteral("canvas")); }
    sheets::qt::SheetDialog* sheet() { return sheets::qt::open_sheet_dialog(view()); }
    const raster::Document& picture() { return editor().current_tab()->document(); }

    // A key as the system delivers it: to the window with the focus, which hands it on.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWindow* to = QGuiApplication::focusWindow();
        if (!to) to = window->windowHandle();
        QTest::keyClick(to, k, m);
        QApplication::processEvents();
    }
    void type(const QString& text) {
        for (QChar c : text) {
            QWindow* to = QGuiApplication::focusWindow();
            if (!to) to = window->windowHandle();
            QTest::keyClick(to, c.toLatin1());
        }
        QApplication::processEvents();
    }
    void command(std::string_view name) {
        ASSERT_TRUE(shell::qt::CommandDispatcher::instance().dispatch(shell::keymap::command(name),
                                                                      view()));
    }
    // The box of the shown sheet's number field `id`.
    QLineEdit* box(const char* id) {
        return sheet() ? sheet()->findChild<QLineEdit*>(QLatin1String(id)) : nullptr;
    }
};

std::vector<records::Guide> guides_of(const raster::Document& d) {
    for (const raster::ImageResource& r : d.kept_resources)
        if (r.id == records::kDocExtraResource && r.bytes)
            if (auto extra = records::parse_doc_extra(*r.bytes)) return extra->guides;
    return {};
}

struct Case {
    const char* sheet;
    std::function<void(Window&)> open;
    const char* field;
    // The sheet gives the keys to this field as it opens.
    bool focused_on_open;
    const char* typed;
    std::function<bool(Window&)> applied;
};

TEST(SheetReturn, ReturnInANumberFieldCommitsItAndAppliesTheSheet) {
    const Case cases[] = {
        {"Picture size", [](Window& w) { w.key(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier); },
         "size-w", true, "600",
         [](Window& w) { return w.picture().width == 600 && w.picture().height == 300; }},
        {"Canvas size", [](Window& w) { w.key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier); },
         "size-w", true, "50",
         [](Window& w) { return w.picture().width == 50 && w.picture().height == 20; }},
        {"Turn by an angle", [](Window& w) { w.command(commands::names::RotateArbitrary); },
         "rotate-deg", true, "90",
         [](Window& w) { return w.picture().width == 20 && w.picture().height == 40; }},
        {"New guide", [](Window& w) { w.command(commands::names::NewGuide); }, "guide-at", false,
         "7",
         [](Window& w) {
             const auto g = guides_of(w.picture());
             return g.size() == 1 && g[0].vertical && g[0].at == 7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        Window w;
        w.editor().canvas_tools().select_tool(Tool::brush);
        c.open(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
        QLineEdit* box = w.box(c.field);
        ASSERT_TRUE(box);
        if (c.focused_on_open) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }))
                << "the keys are in "
                << (QApplication::focusWidget()
                        ? QApplication::focusWidget()->objectName().toStdString()
                        : std::string("nothing"));
            EXPECT_FALSE(box->text().isEmpty());
            EXPECT_EQ(box->selectedText(), box->text()) << "the number is not selected";
        } else {
            // Tab goes on to the field, whose number it selects too.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet()->isActiveWindow(); }));
            for (int i = 0; i < 4 && QApplication::focusWidget() != box; ++i) w.key(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->selectedText(), box->text());
        }
        w.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        w.key(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.applied(w); })) << "nothing was applied";
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !w.sheet() && !w.editor().sheets_host().shown_sheet();
        })) << "the sheet stayed open";
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.canvas());
        // The next key is the canvas's again, not the field's.
        w.key(Qt::Key_V);
        EXPECT_EQ(w.editor().tool_state().tool(), Tool::move);
    }
}

// An entry the field refuses applies nothing and leaves the sheet open on its number.
TEST(SheetReturn, ARefusedEntryLeavesTheSheetOpenAndThePictureAlone) {
    Window w;
    w.key(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
    QLineEdit* box = w.box("size-w");
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    w.type(QStringLiteral("12++"));
    w.key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.sheet() && w.editor().sheets_host().shown_sheet());
    EXPECT_EQ(w.picture().width, 40u);
    EXPECT_EQ(w.picture().height, 20u);
}

}  // namespace
}  // namespace sheet_return_test
}  // namespace corvel_app::editor::qt
