// Every stop of the Tab key on the start screen and its welcome, and in the editor round its
// picture, walked with the real key: each shows that it has the keyboard (its pixels change when
// it takes the focus), each button among them answers Space, the title bar's icon buttons are
// none of them, and on the canvas Tab shows and hides the panels instead.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_ops/fixtures.h"
#include "editor_window.h"
#include "ui/components/focus_ring.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::qt {
namespace tab_stops_test {
namespace {

QString describe(const QWidget* w) {
    QString s = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName();
    if (w->parentWidget() && !w->parentWidget()->objectName().isEmpty())
        s = w->parentWidget()->objectName() + QLatin1Char('/') + s;
    return s;
}

// The widget's box and a ring's room around it, as the window shows it.
QImage shot(QWidget* window, const QWidget* w) {
    QApplication::processEvents();
    const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
    return window->grab(box.adjusted(-4, -4, 4, 4)).toImage();
}

struct Walk {
    int stops = 0;
    QStringList without_ring, without_space, in_title_bar, outside;
    bool reached_end = false;
};

// Tabs through the focus chain from where the keyboard is until it comes round or reaches `end`
// (which takes Tab for itself), then presses Space on each button met, its own work cut off so
// that nothing opens or leaves the screen.
Walk walk_tab_stops(QWidget* window, const QWidget* end = nullptr) {
    Walk out;
    std::set<QWidget*> seen;
    std::vector<QPointer<QAbstractButton>> buttons;
    for (int i = 0; i < 120; ++i) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before ? before : window, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* f = QApplication::focusWidget();
        if (!f || f == before) break;
        if (!seen.insert(f).second) break;  // round the whole chain
        if (!window->isAncestorOf(f)) {
            out.outside << describe(f);
            break;
        }
        if (f == end) {
            out.reached_end = true;
            break;
        }
        ++out.stops;
        if (dynamic_cast<ui::widgets::IconButton*>(f))
            for (QWidget* up = f; up; up = up->parentWidget())
                if (up->objectName() == QStringLiteral("title-bar"))
                    out.in_title_bar << describe(f);
        if (auto* b = qobject_cast<QAbstractButton*>(f)) buttons.emplace_back(b);
        if (qobject_cast<QLineEdit*>(f)) continue;  // its caret shows the focus
        const QImage focused = shot(window, f);
        f->clearFocus();
        const QImage plain = shot(window, f);
        f->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (focused == plain) out.without_ring << describe(f);
    }
    for (const QPointer<QAbstractButton>& b : buttons) {
        if (!b) continue;
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::pressed, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::released, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QSignalSpy pressed(b, &QAbstractButton::pressed);
        b->setFocus(Qt::TabFocusReason);
        QTest::keyPress(b, Qt::Key_Space);
        if (b) QTest::keyRelease(b, Qt::Key_Space);
        if (clicked.count() == 0 && pressed.count() == 0) out.without_space << describe(b);
    }
    return out;
}

// The welcome over the start screen first, then the start screen itself once it is put aside.
TEST(StartScreenTabStops, EveryStopShowsItsFocusAndButtonsAnswerSpace) {
    auto host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1280, 720));
    ASSERT_TRUE(window);
    ui::components::track_input_kind();
    QApplication::processEvents();
    QWidget* start = window->findChild<QWidget*>(QStringLiteral("start-screen"));
    ASSERT_TRUE(start && start->isVisible());

    QWidget* welcome = window->findChild<QWidget*>(QStringLiteral("welcome"));
    if (welcome && welcome->isVisible()) {
        const Walk w = walk_tab_stops(window);
        EXPECT_GT(w.stops, 2);
        EXPECT_TRUE(w.without_ring.isEmpty()) << w.without_ring.join(", ").toStdString();
        EXPECT_TRUE(w.without_space.isEmpty()) << w.without_space.join(", ").toStdString();
        // Put aside as a skip would (a skip also stores the preference, which this test's
        // window keeps nowhere).
        welcome->hide();
        start->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    const Walk w = walk_tab_stops(window);
    EXPECT_TRUE(w.outside.isEmpty())
        << "Tab left the window for " << w.outside.join(", ").toStdString();
    EXPECT_GT(w.stops, 10);
    EXPECT_TRUE(w.without_ring.isEmpty()) << w.without_ring.join(", ").toStdString();
    EXPECT_TRUE(w.without_space.isEmpty()) << w.without_space.join(", ").toStdString();
    delete window.data();
}

// In the editor the Tab key walks the panels' controls, each showing its ring, past the title
// bar's icon buttons (the pointer's, like a window's caption buttons) to the canvas; there it
// hides and shows the panels and keeps the keys. Advanced mode adds the layer's check rows
// (clip, lock pixels, lock position) and the brush its settings to the walk; the History tab
// its rows.
TEST(EditorTabStops, ThePanelsStopsShowTheirFocusAndTheCanvasTogglesThePanels) {
    struct Case {
        Tool tool;
        bool advanced;
        int inspector_tab;  // the inspector's tab shown: 0 Adjust, 1 Layers, 2 History
    };
    for (const Case& c :
         {Case{Tool::move, false, 1}, Case{Tool::brush, true, 1}, Case{Tool::move, true, 2}}) {
        SCOPED_TRACE(std::string(c.advanced ? "advanced, " : "simple, ") +
                     (c.tool == Tool::brush ? "brush, " : "move, ") + "inspector tab " +
                     std::to_string(c.inspector_tab));
        auto host = std::make_shared<EditorHost>(std::nullopt);
        QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1280, 720));
        ASSERT_TRUE(window);
        ui::components::track_input_kind();
        host->editor()->preferences.shell_fields.advanced = c.advanced;
        raster::Document d = ops_test::document(32, 32);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 32, 32}, {0.2f, 0.8f, 0.4f, 1}),
            "Background");
        host->editor()->add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        host->editor()->canvas_tools().select_tool(c.tool);
        auto* view = window->findChild<EditorView*>(QStringLiteral("editor"));
        ASSERT_TRUE(view);
        view->refresh();
        QApplication::processEvents();
        QWidget* canvas = window->findChild<QWidget*>(QStringLiteral("canvas"));
        QWidget* inspector = window->findChild<QWidget*>(QStringLiteral("inspector"));
        ASSERT_TRUE(canvas && inspector && inspector->isVisible());
        if (QWidget* tab = window->findChild<QWidget*>(
                QStringLiteral("inspector-tabs-%1").arg(c.inspector_tab))) {
            QTest::mouseClick(tab, Qt::LeftButton);
            QApplication::processEvents();
        }
        if (c.advanced && c.inspector_tab == 1) {
            QWidget* lock = window->findChild<QWidget*>(QStringLiteral("lock-pixels"));
            ASSERT_TRUE(lock && lock->isVisible()) << "advanced mode shows the layer's locks";
        }

        canvas->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(canvas, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_FALSE(inspector->isVisible()) << "Tab on the canvas hides the panels";
        EXPECT_EQ(QApplication::focusWidget(), canvas);
        QTest::keyClick(canvas, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(inspector->isVisible()) << "and shows them again";

        // From the control after the canvas round to the canvas.
        QWidget* first = canvas->nextInFocusChain();
        while (first != canvas &&
               !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        ASSERT_NE(first, canvas) << "no Tab stop but the canvas";
        first->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const Walk w = walk_tab_stops(window, canvas);
        EXPECT_GT(w.stops, 5);
        EXPECT_TRUE(w.reached_end) << "the Tab key never came back to the canvas";
        EXPECT_TRUE(inspector->isVisible()) << "Tab off the canvas toggled the panels";
        EXPECT_TRUE(w.in_title_bar.isEmpty()) << w.in_title_bar.join(", ").toStdString();
        EXPECT_TRUE(w.without_ring.isEmpty()) << w.without_ring.join(", ").toStdString();
        EXPECT_TRUE(w.without_space.isEmpty()) << w.without_space.join(", ").toStdString();
        delete window.data();
    }
}

}  // namespace
}  // namespace tab_stops_test
}  // namespace corvel_app::editor::qt
