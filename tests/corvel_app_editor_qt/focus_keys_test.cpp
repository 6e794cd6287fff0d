// The colour chips follow the editor's colours, and the keys the editor binds in its window
// keep working after every card that closes: keys are sent to the window as the system sends
// them, so they land wherever the focus really is (or nowhere).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"

namespace corvel_app::editor::qt {
namespace focus_keys_test {
namespace {

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() {
        window = start_editor_window(host);
        raster::Document d = ops_test::document(32, 32);
        // A green picture: the Picker reads 0.2, 0.8, 0.4 anywhere on it.
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 32, 32}, {0.2f, 0.8f, 0.4f, 1}),
            "Background");
        editor().add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        view()->refresh();
        canvas()->setFocus();
        QApplication::processEvents();
    }
    ~Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("save-dialog") && w->isVisible()) w->close();
        delete window.data();
    }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    QWidget* canvas() { return window->findChild<QWidget*>(QStringLiteral("canvas")); }
    template <class T = QWidget>
    T* find(const char* id) {
        return window->findChild<T*>(QLatin1String(id));
    }
    sheets::qt::SheetDialog* sheet() { return sheets::qt::open_sheet_dialog(view()); }

    // A key as the system delivers it: to the window, which hands it to its focus.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, m);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The save dialog that ctrl-s opens for a picture without a file; closed again.
    bool save_dialog_opened() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w);
                d && d->objectName() == QStringLiteral("save-dialog") && d->isVisible()) {
                d->reject();
                QApplication::processEvents();
                return true;
            }
        return false;
    }
    QColor chip(const char* id) {
        QWidget* c = find(id);
        return c ? c->grab().toImage().pixelColor(12, 12) : QColor();
    }
};

QColor rgb(float r, float g, float b) {
    return QColor::fromRgbF(r, g, b);
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

TEST(ColourChips, ShowTheEditorsColoursAfterThePickerTheSheetAndSwap) {
    struct Case {
        const char* what;
        std::function<void(Window&)> act;
        QColor main, second;
    };
    const Case cases[] = {
        {"picker",
         [](Window& w) {
             w.editor().canvas_tools().select_tool(Tool::colour_picker);
             w.editor().canvas_tools().pick_colour_at(10, 10, true);
         },
         rgb(0.2f, 0.8f, 0.4f), Qt::white},
        {"colour sheet",
         [](Window& w) {
             w.editor().sheets_host().open_color_sheet(false);
             ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
             auto* s =
                 dynamic_cast<sheets::ColorSheet*>(w.editor().sheets_host().shown_sheet().get());
             ASSERT_TRUE(s);
             s->set_colour({255, 0, 0});
             w.editor().sheets_host().close_sheet();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sheet(); }));
         },
         Qt::black, Qt::red},
        {"x swaps", [](Window& w) { w.key(Qt::Key_X); }, Qt::white, Qt::black},
    };
    for (const Case& c : cases) {
        Window w;
        ASSERT_TRUE(near(w.chip("fg-chip"), Qt::black)) << c.what;
        ASSERT_TRUE(near(w.chip("bg-chip"), Qt::white)) << c.what;
        c.act(w);
        QApplication::processEvents();
        EXPECT_TRUE(near(w.chip("fg-chip"), c.main))
            << c.what << ": main chip " << w.chip("fg-chip").name().toStdString();
        EXPECT_TRUE(near(w.chip("bg-chip"), c.second))
            << c.what << ": second chip " << w.chip("bg-chip").name().toStdString();
    }
}

TEST(OptionsBarField, EscapeGivesTheKeysToTheCanvasAndEnterKeepsThem) {
    for (const bool escape : {true, false}) {
        Window w;
        w.editor().canvas_tools().select_tool(Tool::brush);
        w.view()->refresh();
        auto* field = w.find<widgets::qt::NumFieldView>("size-field");
        ASSERT_TRUE(field);
        const QString before = field->text();
        QLineEdit* box = field->input();
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->selectAll();
        w.key(Qt::Key_4);
        w.key(Qt::Key_5);
        w.key(escape ? Qt::Key_Escape : Qt::Key_Return);
        if (escape) {
            EXPECT_EQ(QApplication::focusWidget(), w.canvas());
            EXPECT_EQ(field->text(), before) << "what was typed is dropped";
            // The tool letters reach the canvas again; none is typed into the field.
            w.key(Qt::Key_E);
            EXPECT_EQ(w.editor().tool_state().tool(), Tool::eraser);
            auto* now = w.find<widgets::qt::NumFieldView>("size-field");
            ASSERT_TRUE(now);
            EXPECT_EQ(now->text(), before);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), box) << "Enter keeps the field";
            EXPECT_EQ(field->text(), QStringLiteral("45"));
            w.key(Qt::Key_E);
            EXPECT_EQ(w.editor().tool_state().tool(), Tool::brush)
                << "a letter in the field is typing";
        }
    }
}

TEST(OptionsBarField, ABarButtonAfterTypingGivesTheKeysToTheCanvas) {
    struct Case {
        const char* what;
        std::function<void(Window&)> begin;
        const char* field;
        const char* button;
    };
    const Case cases[] = {
        {"crop", [](Window& w) { w.editor().canvas_tools().select_tool(Tool::crop); }, "straighten",
         "crop-cancel"},
        {"transform",
         [](Window& w) {
             w.editor().canvas_tools().select_tool(Tool::move);
             w.key(Qt::Key_T, Qt::ControlModifier);
         },
         "tangle", "transform-cancel"},
    };
    for (const Case& c : cases) {
        Window w;
        c.begin(w);
        w.view()->refresh();
        QApplication::processEvents();
        auto* box = w.find<QLineEdit>(c.field);
        ASSERT_TRUE(box) << c.what;
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        w.key(Qt::Key_5);
        auto* button = w.find(c.button);
        ASSERT_TRUE(button) << c.what;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.canvas()) << c.what;
        w.key(Qt::Key_B);
        EXPECT_EQ(w.editor().tool_state().tool(), Tool::brush)
            << c.what << ": the tool letters work";
    }
}

TEST(EditorKeys, CtrlSReachesSaveAfterEveryCardClosesAndAfterAPanelEdit) {
    struct Case {
        const char* what;
        std::function<void(Window&)> act;
    };
    auto sheet_closed_by = [](const char* button) {
        return [button](Window& w) {
            w.editor().sheets_host().open_adjustment_sheet(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
            QTest::mouseClick(w.sheet()->findChild<QPushButton*>(button), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sheet(); }));
        };
    };
    const Case cases[] = {
        {"sheet ok", sheet_closed_by("sheet-ok")},
        {"sheet cancel", sheet_closed_by("sheet-cancel")},
        {"prompt",
         [](Window& w) {
             PromptRequest r{"Keep it?", "", {"Keep", "Cancel"}, 0, 1};
             w.editor().services().prompt->ask(r, [](std::optional<std::size_t>) {});
             QMessageBox* box = nullptr;
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 box = w.window->findChild<QMessageBox*>(QStringLiteral("editor-prompt"));
                 return box && box->isVisible();
             }));
             QTest::mouseClick(box->findChild<QPushButton*>("prompt-answer-1"), Qt::LeftButton);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }));
         }},
        {"layer opacity",
         [](Window& w) {
             QWidget* slider = w.find("layer-opacity");
             ASSERT_TRUE(slider);
             QWidget* value = slider->findChild<QWidget*>(QStringLiteral("value"));
             ASSERT_TRUE(value);
             QTest::mouseClick(value, Qt::LeftButton);
             auto* edit = value->findChild<QLineEdit*>();
             ASSERT_TRUE(edit);
             edit->selectAll();
             w.key(Qt::Key_5);
             w.key(Qt::Key_0);
             w.key(Qt::Key_Return);
             // The queued layer change lands after the next frame.
             QTest::qWait(50);
             QApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        Window w;
        c.act(w);
        QApplication::processEvents();
        w.key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(w.save_dialog_opened()) << c.what;
    }
}

// A click on a panel row that takes no text leaves the editor's keys working: undo, redo and
// the tool letters act at once, wherever the click left the focus.
TEST(EditorKeys, UndoRedoAndToolLettersWorkAfterAClickOnALayerRow) {
    Window w;
    w.editor().canvas_tools().select_tool(Tool::move);
    auto& tab = w.editor().tabs.back();
    tab.push_step("Brush", tab.document().shallow_clone(), {}, {});
    w.view()->refresh();
    QApplication::processEvents();
    ASSERT_EQ(tab.current_step, 1u);
    QWidget* list = w.find("layers");
    ASSERT_TRUE(list);
    QWidget* row = nullptr;
    for (QWidget* c : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->objectName().startsWith(QStringLiteral("layers-")) && c->isVisible()) row = c;
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    QApplication::processEvents();
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tab.current_step, 0u) << "ctrl-z undoes";
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tab.current_step, 1u) << "ctrl-shift-z redoes";
    w.key(Qt::Key_B);
    EXPECT_EQ(w.editor().tool_state().tool(), Tool::brush) << "the tool letters work";
}

// A click on the Channels view and its composite row leaves the focus on a control of the
// panel; the canvas's keys then follow the tool letters there: the letter chooses Crop, whose
// frame Escape, pressed after the same clicks, puts back round the whole picture and Enter
// applies, as the hint says.
TEST(EditorKeys, CanvasKeysActWhereTheToolLettersDoAfterAClickOnAChannelRow) {
    struct Case {
        Qt::Key key;
        bool cropped;  // Enter crops the picture; Escape leaves it whole
    };
    for (const Case& c : {Case{Qt::Key_Escape, false}, Case{Qt::Key_Return, true}}) {
        SCOPED_TRACE(int(c.key));
        Window w;
        w.editor().canvas_tools().select_tool(Tool::move);
        w.view()->refresh();
        QApplication::processEvents();
        QWidget* views = w.find("layers-view");
        ASSERT_TRUE(views);
        QWidget* channels = views->findChild<QWidget*>(QStringLiteral("segment-1"));
        ASSERT_TRUE(channels);
        // The segment's control takes the focus; the row under it takes none.
        const auto click_channels = [&] {
            QTest::mouseClick(channels, Qt::LeftButton);
            QApplication::processEvents();
            QWidget* all = w.find("channels-all");
            ASSERT_TRUE(all && all->isVisible());
            QTest::mouseClick(all, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), w.canvas()) << "the click left the canvas";
        };
        click_channels();

        w.key(Qt::Key_C);
        ASSERT_EQ(w.editor().tool_state().tool(), Tool::crop);
        // The frame the letter put up, made smaller so that applying it shows.
        ASSERT_TRUE(w.editor().canvas_tools_part().crop_box);
        CropBox smaller = *w.editor().canvas_tools_part().crop_box;
        smaller.right = smaller.left + 16;
        w.editor().canvas_tools().set_crop_frame(smaller);
        // The letter gave the canvas the focus: the clicks take it away again, so that the
        // key too comes from the panel (as after a drag of the frame and a click there).
        click_channels();
        w.key(c.key);
        const auto& after = w.editor().canvas_tools_part().crop_box;
        if (c.cropped) {
            EXPECT_FALSE(after) << "the crop is done";
        } else {
            ASSERT_TRUE(after);
            EXPECT_EQ(after->right - after->left, 32) << "the frame is the whole picture again";
        }
        EXPECT_EQ(w.editor().tabs.back().document().width, c.cropped ? 16 : 32);
    }
}

}  // namespace
}  // namespace focus_keys_test
}  // namespace corvel_app::editor::qt
