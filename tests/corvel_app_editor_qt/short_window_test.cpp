// The editor in a window as small as a 1920 x 1080 screen gives at scale 2 (960 x 540 of the
// program's pixels): the tool rail's colour chips stand whole inside the window and clear of
// every tool button in sight, also of the Zoom tool once it is chosen; the Export sheet keeps a
// margin from the window's edges and every slider has room for its whole handle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "shell/qt/main_window.h"
#include "ui/components/appearance.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/slider.h"

namespace corvel_app::editor::qt {
namespace short_window_test {
namespace {

constexpr QSize short_window(960, 540);

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() {
        window = start_editor_window(host, short_window);
        ui::Appearance::instance().advanced().set(true);
        raster::Document d = ops_test::document(1200, 800);
        ops_test::add_pixel_layer(
            d,
            ops_test::image_with(raster::ColourMode::rgb, {0, 0, 1200, 800}, {0.5f, 0.4f, 0.3f, 1}),
            "Background");
        editor().add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        view()->refresh();
        // The window's least size as that screen gives it (the test's own screen is larger).
        window->setMinimumSize(shell::qt::MainWindow::minimum_for(short_window));
        window->resize(short_window);
        QApplication::processEvents();
    }
    ~Window() {
        delete window.data();
        ui::Appearance::instance().advanced().set(false);
    }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    template <class W = QWidget>
    W* find(const char* id) {
        return window->findChild<W*>(QLatin1String(id));
    }
    // Where `w` stands in the window.
    QRect in_window(const QWidget* w) const {
        return QRect(w->mapTo(window.data(), QPoint(0, 0)), w->size());
    }
    // The part of `w` the user sees: inside every parent up to the window.
    QRect seen(const QWidget* w) const {
        QRect r = in_window(w);
        for (const QWidget* p = w->parentWidget(); p && p != window.data(); p = p->parentWidget())
            r &= in_window(p);
        return r & window->rect();
    }
};

TEST(ShortWindow, TheWindowsLeastSizeFitsItsScreen) {
    using shell::qt::MainWindow;
    EXPECT_EQ(MainWindow::minimum_for(QSize(1920, 1080)), QSize(960, 600));
    EXPECT_EQ(MainWindow::minimum_for(short_window), short_window) << "1920 x 1080 at scale 2";
    EXPECT_EQ(MainWindow::minimum_for(QSize(800, 1000)), QSize(800, 600));
    EXPECT_EQ(MainWindow::minimum_for(QSize(0, 0)), QSize(1, 1));
}

TEST(ShortWindow, TheColourChipsStandWholeInsideAndClearOfTheToolsInSight) {
    for (const Tool chosen : {Tool::move, Tool::zoom}) {
        SCOPED_TRACE(int(chosen));
        Window w;
        w.editor().canvas_tools().select_tool(chosen);
        w.view()->refresh();
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(w.window->size(), short_window);
        QWidget* rail = w.find("rail");
        ASSERT_TRUE(rail);
        for (const char* chip : {"fg-chip", "bg-chip"}) {
            QWidget* c = w.find(chip);
            ASSERT_TRUE(c && c->isVisible()) << chip;
            EXPECT_EQ(w.seen(c), w.in_window(c)) << chip << " is cut";
            EXPECT_TRUE(w.window->rect().contains(w.in_window(c))) << chip << " leaves the window";
            for (QWidget* b : rail->findChildren<QWidget*>()) {
                if (!b->objectName().startsWith(QStringLiteral("rail-")) ||
                    b->objectName().endsWith(QStringLiteral("-scroll")) || !b->isVisible())
                    continue;
                EXPECT_FALSE(w.seen(b).intersects(w.in_window(c)))
                    << chip << " over " << b->objectName().toStdString();
            }
        }
        if (chosen == Tool::zoom) {
            // The button that shows the Zoom tool, whichever group it stands in.
            QWidget* zoom = nullptr;
            for (QWidget* b : rail->findChildren<QWidget*>())
                if (b->property("shown-tool").toString() == QStringLiteral("zoom")) zoom = b;
            ASSERT_TRUE(zoom);
            const auto txt = [](QRect r) {
                return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                       std::to_string(r.width()) + "x" + std::to_string(r.height());
            };
            EXPECT_EQ(w.seen(zoom), w.in_window(zoom))
                << "the chosen tool is not whole in sight: " << txt(w.seen(zoom)) << " of "
                << txt(w.in_window(zoom));
        }
    }
}

TEST(ShortWindow, TheExportSheetKeepsItsMarginAndItsSlidersWhole) {
    ui::components::set_window_compositing_for_tests(false);
    Window w;
    w.editor().sheets_host().open_export_sheet();
    sheets::qt::SheetDialog* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = sheets::qt::open_sheet_dialog(w.view());
        return sheet && sheet->isVisible();
    }));
    QApplication::processEvents();
    const QRect card(sheet->frame()->mapToGlobal(QPoint(0, 0)), sheet->frame()->size());
    const QRect frame = w.window->geometry();
    const int m = ui::components::sheet_edge_margin;
    EXPECT_TRUE(frame.adjusted(m, m, -m, -m).contains(card))
        << "card " << card.x() << "," << card.y() << " " << card.width() << "x" << card.height()
        << " in " << frame.width() << "x" << frame.height();
    for (const char* id : {"export-quality", "export-scale"}) {
        auto* slider = sheet->findChild<ui::components::Slider*>(QLatin1String(id));
        ASSERT_TRUE(slider) << id;
        if (!slider->isVisible()) continue;
        QWidget* track = slider->track();
        // The handle is 18 px round with its shadow below it, in the middle of the track's
        // height as the track asks for it.
        EXPECT_GE(track->height(), track->sizeHint().height()) << id << ": the handle is cut";
        const QRect at(track->mapTo(sheet->frame(), QPoint(0, 0)), track->size());
        EXPECT_TRUE(sheet->frame()->rect().contains(at)) << id << " stands outside the card";
        // Nothing of the sheet lies over the track.
        for (QWidget* other : sheet->frame()->findChildren<QWidget*>()) {
            if (!other->isVisible() || other == track || other->isAncestorOf(track) ||
                track->isAncestorOf(other) || slider->isAncestorOf(other))
                continue;
            if (other->parentWidget() != slider->parentWidget()) continue;
            const QRect o(other->mapTo(sheet->frame(), QPoint(0, 0)), other->size());
            EXPECT_FALSE(o.intersects(at))
                << other->objectName().toStdString() << " lies over " << id << "'s track";
        }
    }
}

}  // namespace
}  // namespace short_window_test
}  // namespace corvel_app::editor::qt
