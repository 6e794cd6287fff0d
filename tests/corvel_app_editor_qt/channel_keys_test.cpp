// Ctrl+2 to Ctrl+6 show the channels in the real main window whatever tool is active: the key
// reaches the command past a tool's own digit keys (the painting tools' opacity), and the
// canvas repaints by itself to show the channel, without waiting for the pointer to move.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"

namespace corvel_app::editor::qt {
namespace channel_keys_test {
namespace {

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() {
        window = start_editor_window(host);
        raster::Document d = ops_test::document(32, 32);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 32, 32}, {1, 0.5f, 0, 1}));
        editor().add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        view()->refresh();
    }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    QWidget* canvas() { return window->findChild<QWidget*>(QStringLiteral("canvas")); }
};

// Counts the paints a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The canvas's middle pixel, drawn as the widget stands now.
QColor centre_of(QWidget* canvas) {
    const QImage img = canvas->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

struct ChannelKey {
    Qt::Key key;
    std::optional<unsigned> shown;  // none: the composite
    QColor look;                    // the picture's orange, or one channel of it in grey
};

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

TEST(ChannelKeys, CtrlDigitsShowTheChannelWithEveryTool) {
    const QColor orange(255, 128, 0), white(255, 255, 255), grey(128, 128, 128), black(0, 0, 0);
    // Ctrl+6 names the fourth channel, which an RGB picture lacks: all channels show.
    const ChannelKey keys[] = {{Qt::Key_3, 0u, white}, {Qt::Key_4, 1u, grey},
                               {Qt::Key_5, 2u, black}, {Qt::Key_2, {}, orange},
                               {Qt::Key_4, 1u, grey},  {Qt::Key_6, {}, orange},
                               {Qt::Key_5, 2u, black}, {Qt::Key_2, {}, orange}};
    for (const Tool tool : {Tool::move, Tool::brush, Tool::eraser, Tool::smudge}) {
        Window w;
        w.canvas()->setFocus();
        w.editor().canvas_tools().select_tool(tool);
        w.view()->refresh();
        QApplication::processEvents();
        const float opacity = w.editor().tool_settings().brush_opacity;
        PaintCounter counter;
        w.canvas()->installEventFilter(&counter);
        for (const ChannelKey& k : keys) {
            const std::string what =
                "tool " + std::to_string(int(tool)) + ", ctrl+" + char('0' + (k.key - Qt::Key_0));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << what;
            const bool change = w.editor()
                                    .canvas_view()
                                    .tab_views()
                                    .of(w.editor().current_tab()->id)
                                    .viewed_channel != k.shown;
            // Tiles still coming in repaint on their own; the key's repaint is the one after.
            for (int settled = -1; settled != counter.paints;) {
                settled = counter.paints;
                QTest::qWait(50);
            }
            const int before = counter.paints;
            QTest::keyClick(focus, k.key, Qt::ControlModifier);
            EXPECT_EQ(w.editor()
                          .canvas_view()
                          .tab_views()
                          .of(w.editor().current_tab()->id)
                          .viewed_channel,
                      k.shown)
                << what;
            if (change) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 2000))
                    << what << ": the canvas was not repainted";
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return near(centre_of(w.canvas()), k.look); }, 3000))
                << what << ": the canvas shows " << centre_of(w.canvas()).name().toStdString();
        }
        w.canvas()->removeEventFilter(&counter);
        EXPECT_EQ(w.editor().tool_settings().brush_opacity, opacity)
            << "ctrl+digit is not an opacity key";
        EXPECT_EQ(w.editor().tool_state().tool(), tool);
    }
}

}  // namespace
}  // namespace channel_keys_test
}  // namespace corvel_app::editor::qt
