// The canvas area in the real main window: a tab's picture is drawn fitted, its pixels probed in
// the widget's own rendering, and the view stays centred when the window changes size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "shell/app_record.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"
#include "support/canvas_tools_testing.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::qt {
namespace canvas_area_test {
namespace {

using Rgb = std::array<int, 3>;
constexpr std::array<Rgb, 4> quadrant_colours{
    {{200, 30, 40}, {20, 160, 60}, {30, 60, 210}, {240, 220, 20}}};

// Four flat quadrants: top-left, top-right, bottom-left, bottom-right.
raster::Document quadrants(std::uint32_t w, std::uint32_t h) {
    raster::Document d = ops_test::document(w, h, raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    const std::uint32_t hw = w / 2, hh = h / 2;
    for (int q = 0; q < 4; ++q) {
        const std::uint32_t x0 = q % 2 ? hw : 0, y0 = q / 2 ? hh : 0;
        const std::uint32_t qw = q % 2 ? w - hw : hw, qh = q / 2 ? h - hh : hh;
        raster::FloatBuffer b = raster::FloatBuffer::filled(qw, qh, 4, 1.0f);
        for (std::size_t i = 0; i < std::size_t(qw) * qh; ++i)
            for (int c = 0; c < 3; ++c)
                b.data[i * 4 + std::size_t(c)] =
                    quadrant_colours[std::size_t(q)][std::size_t(c)] / 255.0f;
        img.write_buffer(std::int32_t(x0), std::int32_t(y0), b);
    }
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "paint", raster::PixelContent{img}));
    return d;
}

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host, std::nullopt, false); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    CanvasArea* area() { return window->findChild<CanvasArea*>(QStringLiteral("canvas")); }
    // Paints until every visible tile has arrived.
    QImage settled() {
        CanvasArea* a = area();
        for (int i = 0; i < 400; ++i) {
            a->repaint();
            if (a->canvas().last_frame_complete() && a->canvas().pending.empty()) break;
            QTest::qWait(10);
        }
        EXPECT_TRUE(a->canvas().last_frame_complete());
        return a->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

void expect_colour(const QImage& img, canvas::view::Point at, Rgb want, const char* what) {
    const QColor got =
        img.pixelColor(int(at.x * img.devicePixelRatio()), int(at.y * img.devicePixelRatio()));
    EXPECT_NEAR(got.red(), want[0], 1) << what;
    EXPECT_NEAR(got.green(), want[1], 1) << what;
    EXPECT_NEAR(got.blue(), want[2], 1) << what;
}

void expect_quadrants(const QImage& img, const canvas::view::TileCanvas& c, double w, double h) {
    const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int q = 0; q < 4; ++q) {
        const double x = (q % 2 ? 0.75 : 0.25) * w, y = (q / 2 ? 0.75 : 0.25) * h;
        expect_colour(img, c.picture_to_view_point(x, y), quadrant_colours[std::size_t(q)],
                      names[q]);
    }
}

TEST(CanvasArea, OpensFittedAndStaysCentredOnResize) {
    Window win;
    win.window->resize(1200, 800);
    QTest::qWait(20);
    win.editor().add_document_tab(quadrants(1600, 1200), std::string("pic.png"), std::nullopt);
    QImage shot = win.settled();
    CanvasArea* a = win.area();
    const canvas::view::TileCanvas& c = a->canvas();
    const double vw = a->width(), vh = a->height();
    // Fitted with 56 px free on the tighter axis, centred on both.
    const double zoom = std::min((vw - 112) / 1600, (vh - 112) / 1200);
    EXPECT_NEAR(c.view.transform.zoom, zoom, 1e-9);
    const canvas::view::Point tl = c.picture_to_view_point(0, 0),
                              br = c.picture_to_view_point(1600, 1200);
    EXPECT_NEAR(tl.x + br.x, vw, 1e-6);
    EXPECT_NEAR(tl.y + br.y, vh, 1e-6);
    EXPECT_NEAR(std::min(tl.x, tl.y), 56, 1e-6);
    expect_quadrants(shot, c, 1600, 1200);

    win.window->resize(1500, 950);
    QTest::qWait(20);
    shot = win.settled();
    const canvas::view::Point mid = c.picture_to_view_point(800, 600);
    EXPECT_NEAR(mid.x, a->width() / 2.0, 1e-6);
    EXPECT_NEAR(mid.y, a->height() / 2.0, 1e-6);
    EXPECT_NEAR(c.view.transform.zoom, zoom, 1e-9) << "a resize does not refit";
    expect_quadrants(shot, c, 1600, 1200);

    // The cursor follows the editor's tool and pan at the next frame.
    CanvasToolsTesting::tool_state(win.editor()).set_tool(Tool::hand);
    a->repaint();
    EXPECT_EQ(a->cursor().shape(), Qt::OpenHandCursor);
    CanvasToolsTesting::held(win.editor().canvas_tools()).middle_pan = true;
    a->repaint();
    EXPECT_EQ(a->cursor().shape(), Qt::ClosedHandCursor);
}

// A step over the pixels shown settles at the level shown: its full-size tiles are asked for on
// the turn after the paint that shows it whole (the longest wait set far off, so that only that
// paint can be the reason), and in a hidden window, which never paints, once the wait is over.
TEST(CanvasArea, ASettledStepGetsItsFullSizeTilesRightAfterThePaintThatShowsItWhole) {
    Window win;
    win.window->resize(1200, 800);
    QTest::qWait(20);
    win.editor().add_document_tab(ops_test::noisy_photo(3000, 2000), std::string("n.png"),
                                  std::nullopt);
    win.settled();
    const CanvasShowState& show = win.editor().canvas_show();
    ShowRoads roads;
    auto opacity = [&](float to) {
        Editor::Tab& tab = *win.editor().current_tab();
        raster::Document d = tab.document().shallow_clone();
        d.layers[0].opacity = to;
        tab.push_step("opacity", std::move(d), {tab.active_layer, tab.selection},
                      {tab.active_layer, tab.selection});
        tab.note_change(std::nullopt, {});
        win.editor().refresh_canvas(std::nullopt);
    };
    auto settles = [&] { return show.last_source && show.last_source->settles_at_shown_level(); };
    CanvasArea* a = win.area();

    roads.longest_settled_wait = std::chrono::hours(1);
    // The first paint is whole only with the first look's reductions at hand: the frame makes
    // them here rather than the workers at a moment of their own.
    roads.first_looks_on_workers = false;
    win.editor().canvas_refresh().set_roads(roads);
    opacity(0.5f);
    ASSERT_TRUE(settles());
    a->repaint();
    ASSERT_TRUE(a->canvas().last_frame_complete()) << "whole in its first paint";
    EXPECT_TRUE(settles()) << "nothing asked for within the paint";
    QCoreApplication::processEvents();
    EXPECT_FALSE(settles()) << "asked for on the turn after it";
    win.settled();

    win.window->hide();
    roads.longest_settled_wait = std::chrono::milliseconds(20);
    win.editor().canvas_refresh().set_roads(roads);
    const std::uint64_t paints = a->paint_count();
    opacity(0.3f);
    ASSERT_TRUE(settles());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settles(); }, 10000)) << "a hidden window";
    EXPECT_EQ(a->paint_count(), paints);
}

TEST(CanvasArea, SmallPictureShowsAtActualSizeOnCheckersAndBackdrop) {
    struct Case {
        bool dark;
        Rgb checker_a, checker_b, backdrop;
    };
    for (const Case& k : {Case{false, {255, 255, 255}, {230, 230, 234}, {228, 228, 232}},
                          Case{true, {58, 58, 63}, {44, 44, 48}, {17, 17, 19}}}) {
        Window win;
        ui::apply_theme(k.dark);
        win.window->resize(1000, 700);
        QTest::qWait(20);
        // Transparent: the checkerboard shows through.
        win.editor().add_document_tab(
            ops_test::document(200, 100, raster::ColourMode::rgb, raster::SampleDepth::u8),
            std::string("t.png"), std::nullopt);
        const QImage shot = win.settled();
        const canvas::view::TileCanvas& c = win.area()->canvas();
        EXPECT_EQ(c.view.transform.zoom, 1) << "a small picture is never enlarged";
        const canvas::view::Point o = c.picture_to_view_point(0, 0);
        // Squares of 8 view pixels from the picture's corner.
        expect_colour(shot, {o.x + 4, o.y + 4}, k.checker_a, "first square");
        expect_colour(shot, {o.x + 12, o.y + 4}, k.checker_b, "second square");
        expect_colour(shot, {o.x + 12, o.y + 12}, k.checker_a, "diagonal square");
        expect_colour(shot, {5, 5}, k.backdrop, "backdrop");
    }
    ui::apply_theme(false);
}

TEST(CanvasArea, NavigatorShowsTheWholePictureAndMovesTheView) {
    Window win;
    win.window->resize(1200, 800);
    QTest::qWait(20);
    CanvasArea* a = win.area();
    a->read_preferences = [] {
        OverlayPreferences o;
        o.navigator = true;
        return o;
    };
    win.editor().add_document_tab(quadrants(1600, 1200), std::string("pic.png"), std::nullopt);
    QWidget* nav = a->findChild<QWidget*>(QStringLiteral("navigator"));
    ASSERT_TRUE(nav);
    for (int i = 0; i < 300 && !nav->isVisible(); ++i) {
        a->repaint();
        QTest::qWait(10);
    }
    ASSERT_TRUE(nav->isVisible());
    EXPECT_EQ(a->navigator_picture().size(), QSize(180, 135)) << "180 px on the longer side";
    EXPECT_EQ(nav->geometry().bottomRight() + QPoint(1, 1),
              QPoint(a->width() - 12, a->height() - 12));
    // The picture in it: the top-left quadrant's colour near its top-left corner.
    const QColor tl = a->navigator_picture().pixelColor(20, 20);
    EXPECT_NEAR(tl.red(), 200, 1);

    // Fitted, the frame covers the whole picture; zoomed far in it stays at least 2 x 2.
    canvas::view::TileCanvas& c = a->canvas();
    c.view.transform = c.zoom_about_point(128, 600, 400);
    a->repaint();
    const QImage shot = nav->grab().toImage();
    const QColor accent = ui::to_qcolor(ui::current_ui_palette()[ui::pal::accent]);
    int framed = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) framed += shot.pixelColor(x, y) == accent;
    EXPECT_GE(framed, 4) << "the frame never shrinks below 2 x 2";

    // A click in the navigator's middle brings the picture's middle to the view's.
    QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(6 + 90, 6 + 67));
    const canvas::view::Point mid = c.view_to_picture_point(a->width() / 2.0, a->height() / 2.0);
    EXPECT_NEAR(mid.x, 800, 1600 / 180.0);
    EXPECT_NEAR(mid.y, 600, 1200 / 135.0);

    // A drag from the top-left corner out past the bottom-right edge keeps the view at the
    // picture's corner; the release ends it, so a later held move changes nothing.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), nav->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(nav, &e);
    };
    auto centre = [&] { return c.view_to_picture_point(a->width() / 2.0, a->height() / 2.0); };
    send(QEvent::MouseButtonPress, QPoint(6, 6), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(win.editor().handlers_part().navigator_dragging());
    EXPECT_NEAR(centre().x, 0, 1e-3);
    EXPECT_NEAR(centre().y, 0, 1e-3);
    send(QEvent::MouseMove, QPoint(400, 300), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(centre().x, 1600, 1e-3);
    EXPECT_NEAR(centre().y, 1200, 1e-3);
    send(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(win.editor().handlers_part().navigator_dragging());
    send(QEvent::MouseMove, QPoint(6, 6), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(centre().x, 1600, 1e-3) << "after the release a move does not pan";
}

// Files dropped on the canvas of the real window: a PNG is placed as a layer of the picture on
// show, a PSD opens as a picture of its own.
TEST(CanvasArea, ADroppedPngIsPlacedAndAPsdOpens) {
    // An opened file joins the desktop's recent files: the test's own, in its folder.
    QTemporaryDir dir;
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("share")).toUtf8());
    shell::set_app(shell::lumara_app_record());
    Window win;
    win.editor().add_document_tab(quadrants(400, 300), std::string("pic.png"), std::nullopt);
    const std::uint32_t first_tab = win.editor().tabs[0].id;
    const QString png = dir.filePath(QStringLiteral("sticker.png"));
    QImage sticker(40, 30, QImage::Format_ARGB32);
    sticker.fill(QColor(10, 200, 30));
    ASSERT_TRUE(sticker.save(png));
    const QString psd_path = dir.filePath(QStringLiteral("other.psd"));
    {
        raster::Document other = quadrants(64, 48);
        psd::PsdMemorySink sink;
        ASSERT_TRUE(psd::write_psd_document(other, sink, {}).ok());
        const std::vector<std::uint8_t> bytes = sink.take();
        QFile f(psd_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
                  qint64(bytes.size()));
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(psd_path)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.area(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.area(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    Editor& e = win.editor();
    auto placed = [&] {
        const Editor::Tab* t = e.tab_by_id(first_tab);
        return t && t->document().layers.size() == 2;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.tabs.size() == 2 && placed(); }, 20000));
    ASSERT_EQ(e.tabs.size(), 2u);
    const Editor::Tab* pic = e.tab_by_id(first_tab);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->document().layers.size(), 2u);
    const raster::Rect b = pic->document().layers.back().content_image()
                               ? pic->document().layers.back().content_image()->content_bounds()
                               : raster::Rect{};
    EXPECT_EQ(b.width(), 40);  // placed at its own size: it fits
    EXPECT_EQ(b.height(), 30);
    const Editor::Tab& opened = e.tabs[1].id == first_tab ? e.tabs[0] : e.tabs[1];
    EXPECT_EQ(opened.document().width, 64u);
    EXPECT_EQ(opened.document().height, 48u);
    if (data_home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", data_home);
}

}  // namespace
}  // namespace canvas_area_test
}  // namespace corvel_app::editor::qt
