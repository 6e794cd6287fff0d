// The canvas's Qt pieces, probed in the pixels they paint: tile images, the canvas widget, the
// rulers, the histogram and the curve editor.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "canvas/qt/canvas_widget.h"
#include "canvas/qt/image_maker.h"
#include "canvas/qt/paint.h"
#include "shell_qt/qt_app.h"
#include "support/qt_pool_held.h"

namespace canvas::qt {
namespace {

QImage blank(int w, int h, QColor c = Qt::white) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

TEST(TileImage, WrapsTheRenderersBytesAsPremultipliedArgb) {
    // One opaque orange pixel and one half-transparent blue one, as the renderer writes them:
    // premultiplied B, G, R, A.
    std::vector<std::uint8_t> bytes{0, 128, 255, 255, 100, 0, 0, 128};
    const view::SharedTileImage img = QtImageMaker().make_image(bytes, 2, 1);
    const QImage& q = *qimage_of(*img);
    EXPECT_EQ(q.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(q.pixelColor(0, 0), QColor(255, 128, 0));
    const QColor half = q.pixelColor(1, 0);
    EXPECT_EQ(half.alpha(), 128);
    EXPECT_NEAR(half.blue(), 199, 1) << "un-premultiplied 100 / (128 / 255)";
    EXPECT_EQ(static_cast<const void*>(q.constBits()), static_cast<const void*>(q.constBits()));
    EXPECT_FALSE(qimage_of(*view::rgba8_to_image_buffer(bytes, 2, 1))) << "not a Qt image";
}

// A source whose tiles show their column: red for even columns, blue for odd.
class StripeSource final : public view::TileSource {
  public:
    std::optional<view::TileBuffer> render_tile(const view::TileRequest& r,
                                                const std::function<bool()>&) const override {
        const std::size_t n = r.tile_side;
        std::vector<std::uint8_t> b(n * n * 4);
        const bool even = r.key.col % 2 == 0;
        for (std::size_t i = 0; i < n * n; ++i) {
            b[i * 4 + 0] = even ? 0 : 255;
            b[i * 4 + 1] = 0;
            b[i * 4 + 2] = even ? 255 : 0;
            b[i * 4 + 3] = 255;
        }
        return view::TileBuffer{std::move(b), r.tile_side, r.tile_side};
    }
};

TEST(CanvasWidget, PaintsTilesFromThePoolAtTheirPlaces) {
    test_support::qt_app();
    CanvasWidget w(nullptr, true);
    w.canvas().view.view_width = 600;  // the size it gets: the first frame moves no pan
    w.canvas().view.view_height = 300;
    w.resize(600, 300);
    w.canvas().set_source({0, 0, 600, 300}, std::make_shared<StripeSource>(), 2, std::nullopt);
    w.set_backdrop(QColor(10, 20, 30));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 300 && !(w.canvas().last_frame_complete() && w.canvas().pending.empty());
         ++i) {
        w.repaint();
        QTest::qWait(5);
    }
    w.repaint();
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(255, 10), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(256, 10), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(520, 290), QColor(255, 0, 0));
    // Left of the picture area (the picture grown by 4096) nothing is requested.
    w.canvas().view.transform.pan_x = 5000;
    w.repaint();
    EXPECT_EQ(w.grab().toImage().pixelColor(10, 10), QColor(10, 20, 30));
}

TEST(CanvasWidget, TilesShownSmallerComeWithTheirCopiesFromThePool) {
    test_support::qt_app();
    for (const bool pool : {true, false}) {
        SCOPED_TRACE(pool ? "on the pool" : "without one");
        CanvasWidget w(nullptr, pool);
        w.canvas().view.view_width = 600;
        w.canvas().view.view_height = 300;
        // 72 %: level -1 tiles of 256 pixels drawn 184 wide.
        w.canvas().view.transform = {0, 0, 0.72, 0};
        w.resize(600, 300);
        w.canvas().set_source({0, 0, 1200, 600}, std::make_shared<StripeSource>(), 2, std::nullopt);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        for (int i = 0;
             i < 300 && !(w.canvas().last_frame_complete() && w.canvas().pending.empty()); ++i) {
            w.repaint();
            QTest::qWait(5);
        }
        w.repaint();
        EXPECT_GE(w.scaled_tiles().kept(), 6u) << "the view's tiles drawn from copies";
        EXPECT_EQ(w.scaled_tiles().made_total(), 0u) << "resampled on the UI thread";
        const QImage shot = w.grab().toImage();
        EXPECT_EQ(shot.pixelColor(90, 100), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(270, 100), QColor(0, 0, 255));
    }
}

// The stripes at half alpha (premultiplied), as a stroke's live tiles are where it has not
// covered them.
class SeeThroughStripes final : public view::TileSource {
  public:
    std::optional<view::TileBuffer> render_tile(const view::TileRequest& r,
                                                const std::function<bool()>& c) const override {
        std::optional<view::TileBuffer> b = StripeSource().render_tile(r, c);
        for (std::uint8_t& v : b->bytes) v = std::uint8_t(v / 2);
        return b;
    }
};

// Qt's raster engine would hand each tile's draw, and each copy's resampling on the render
// threads, in pieces to its thread pool and wait: the canvas fills in and paints, at its own size
// and shown smaller, opaque and partly transparent, inside a window at a place of its own,
// without waiting for that pool once.
TEST(CanvasWidget, FillsInAndPaintsWithoutWaitingForQtsThreadPool) {
    test_support::qt_app();
    struct Case {
        const char* what;
        double zoom;
        bool see_through;
    };
    for (const Case& c : {Case{"at its own size", 1.0, false}, Case{"shown smaller", 0.72, false},
                          Case{"partly transparent", 1.0, true},
                          Case{"partly transparent, shown smaller", 0.72, true}}) {
        SCOPED_TRACE(c.what);
        const double zoom = c.zoom;
        QWidget window;
        window.resize(700, 420);
        CanvasWidget w(&window, true);
        w.setGeometry(37, 51, 600, 300);
        w.canvas().view.view_width = 600;
        w.canvas().view.view_height = 300;
        w.canvas().view.transform = {0, 0, zoom, 0};
        w.set_backdrop(QColor(10, 20, 30));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        w.repaint();
        ::test_support::QtPoolHeld held;
        std::shared_ptr<view::TileSource> source;
        if (c.see_through)
            source = std::make_shared<SeeThroughStripes>();
        else
            source = std::make_shared<StripeSource>();
        w.canvas().set_source({0, 0, 1200, 600}, source, 2, std::nullopt);
        for (int i = 0;
             i < 300 && !(w.canvas().last_frame_complete() && w.canvas().pending.empty()); ++i) {
            w.repaint();
            QTest::qWait(5);
        }
        // Repaints of a part too, as a stroke asks for them.
        w.repaint(QRegion(0, 0, 600, 40) + QRegion(100, 200, 300, 60));
        w.repaint();
        EXPECT_TRUE(held.nothing_waited()) << "a paint waited for Qt's thread pool";
        EXPECT_TRUE(w.canvas().last_frame_complete());
        const QImage shot = w.grab().toImage();
        const double column = 256 * zoom;
        // Half of each stripe over half of the backdrop.
        const QColor red = c.see_through ? QColor(128 + 5, 10, 15) : QColor(255, 0, 0);
        const QColor blue = c.see_through ? QColor(5, 10, 127 + 15) : QColor(0, 0, 255);
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
                   std::abs(a.blue() - b.blue()) <= 1;
        };
        EXPECT_TRUE(near(shot.pixelColor(int(column / 2), 100), red));
        EXPECT_TRUE(near(shot.pixelColor(int(column * 1.5), 100), blue));
        EXPECT_TRUE(near(shot.pixelColor(int(column * 1.5), 220), blue));
    }
}

TEST(Rulers, BandsOfTwentyPixelsWithTicksHangingFromTheInnerEdge) {
    test_support::qt_app();
    view::TileCanvas c;
    c.view.view_width = 300;
    c.view.view_height = 200;
    c.view.transform = {37.5, 37.5, 1, 0};
    QImage img = blank(300, 200);
    {
        QPainter p(&img);
        paint_rulers(p, c, 300, 200, {QColor(246, 246, 247), QColor(107, 107, 116)});
    }
    EXPECT_EQ(img.pixelColor(150, 0), QColor(246, 246, 247));
    EXPECT_EQ(img.pixelColor(150, 20), QColor(Qt::white)) << "the band is 20 high";
    EXPECT_EQ(img.pixelColor(0, 150), QColor(246, 246, 247));
    EXPECT_EQ(img.pixelColor(20, 150), QColor(Qt::white));
    // Major tick at 137.5 (label 100) reaches 12 px up, a minor at 147.5 only 6.
    const int major = std::lround(137.5);
    EXPECT_EQ(img.pixelColor(major, 19), QColor(107, 107, 116));
    EXPECT_EQ(img.pixelColor(major, 8), QColor(107, 107, 116));
    EXPECT_EQ(img.pixelColor(major, 7), QColor(246, 246, 247));
    const int minor = std::lround(147.5);
    EXPECT_EQ(img.pixelColor(minor, 14), QColor(107, 107, 116));
    EXPECT_EQ(img.pixelColor(minor, 13), QColor(246, 246, 247));
}

// Pixels of `r` that are not the ruler's background: ticks or label ink.
int ink(const QImage& img, const QRect& r, QColor background) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y) != background;
    return n;
}

TEST(Rulers, EachMajorTickCarriesItsNumberBesideItAndTheCornerStaysEmpty) {
    test_support::qt_app();
    view::TileCanvas c;
    c.view.view_width = 300;
    c.view.view_height = 300;
    c.view.transform = {37.5, 37.5, 1, 0};  // majors at 37.5 (0), 137.5 (100), 237.5 (200)
    const QColor bg(246, 246, 247);
    QImage img = blank(300, 300);
    {
        QPainter p(&img);
        paint_rulers(p, c, 300, 300, {bg, QColor(40, 40, 48)});
    }
    EXPECT_EQ(ink(img, {0, 0, 20, 20}, bg), 0) << "the corner square";
    struct Case {
        const char* what;
        QRect zero, hundred, between;
    };
    // Above the major ticks (the top band's first 8 rows), and left of them in the left band.
    const Case cases[] = {
        {"top", {40, 0, 16, 8}, {140, 0, 30, 8}, {70, 0, 60, 8}},
        {"left", {0, 40, 8, 16}, {0, 140, 8, 30}, {0, 70, 8, 60}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int zero = ink(img, k.zero, bg), hundred = ink(img, k.hundred, bg);
        EXPECT_GT(zero, 0) << "the label 0 past its tick";
        EXPECT_GT(hundred, zero) << "three digits take more ink than one";
        EXPECT_EQ(ink(img, k.between, bg), 0) << "no text between the labels";
    }
    // Nothing is written over the ticks' own run: the label starts past its tick.
    EXPECT_EQ(ink(img, {36, 0, 2, 8}, bg), 0);
}

TEST(OverlayPrimitives, QuadsSnapToDevicePixelsAndPensMiterToFour) {
    struct Case {
        QRectF in;
        double dpr;
        QRectF out;
    };
    for (const Case& k :
         {Case{{10.3, 4.6, 1, 1}, 1, {10, 5, 1, 1}}, Case{{10.3, 4.6, 0.2, 0.2}, 1, {10, 5, 1, 1}},
          Case{{10.3, 4.6, 1, 1}, 2, {10.5, 4.5, 1, 1}}})
        EXPECT_EQ(snap_to_device(k.in, k.dpr), k.out) << k.in.x() << " at " << k.dpr;
    const QPen pen = outline_pen(Qt::black, 1.5);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(pen.miterLimit(), 4);
    // A polyline of one point has no length and paints nothing.
    QImage img = blank(20, 20);
    {
        QPainter p(&img);
        paint_overlay_polyline(p, {0, 0}, {{10, 10}}, true, 1, Qt::black);
        paint_overlay_polyline(p, {0, 0}, {}, false, 1, Qt::black);
    }
    EXPECT_EQ(img, blank(20, 20));
}

TEST(Histogram, SquareRootHeightsAndAtMostThreeChannels) {
    test_support::qt_app();
    std::array<std::uint64_t, 256> ch{};
    ch[0] = 1000;
    ch[128] = 500;  // half the largest: sqrt(0.5) = 0.71 of the height
    std::array<std::uint64_t, 256> flat{}, full{};
    full.fill(7);
    QImage img = blank(256, 200);
    {
        QPainter p(&img);
        paint_histogram(p, QRectF(0, 0, 255, 200), {ch, flat, flat, full},
                        {Qt::black, Qt::red, Qt::green, Qt::blue});
    }
    auto top_of = [&](int x) {
        for (int y = 0; y < 200; ++y)
            if (img.pixelColor(x, y) != QColor(Qt::white)) return y;
        return 200;
    };
    EXPECT_NEAR(200 - top_of(128), 200 * std::sqrt(0.5), 2);
    EXPECT_LE(top_of(0), 1);
    EXPECT_EQ(img.pixelColor(200, 100), QColor(Qt::white)) << "the fourth channel is not drawn";
    EXPECT_EQ(img.pixelColor(200, 199), QColor(Qt::white)) << "an all-zero channel stays flat";
}

TEST(CurveEditor, DrawsTheSplineTheAdjustmentApplies) {
    // Two points: a straight line, not a smoothstep S.
    const auto straight = curve_samples({{0, 0}, {1, 1}});
    for (int k = 0; k <= 64; ++k) EXPECT_NEAR(straight[std::size_t(k)], k / 64.0, 1e-4) << k;
    EXPECT_EQ(curve_samples({}), straight) << "fewer than two points: the default pair";
    // Flat beyond the end points; through the middle point.
    const auto lifted = curve_samples({{0.75f, 1}, {0.25f, 0}, {0.5f, 0.7f}});
    EXPECT_EQ(lifted[0], 0);
    EXPECT_EQ(lifted[64], 1);
    EXPECT_NEAR(lifted[32], 0.7, 1e-4);
    test_support::qt_app();
    QImage img = blank(101, 101);
    {
        QPainter p(&img);
        paint_curve_editor(p, QRectF(0, 0, 100, 100), {{0, 0}, {1, 1}}, Qt::gray, Qt::black,
                           Qt::red);
    }
    const QColor grid = img.pixelColor(25, 50);
    EXPECT_LT(grid.lightness(), 250) << "a grid line";
    EXPECT_EQ(grid.red(), grid.green());
    EXPECT_EQ(img.pixelColor(2, 98), QColor(Qt::red)) << "a point square";
    const QColor on_line = img.pixelColor(30, 70);
    EXPECT_LT(on_line.lightness(), 100) << "the curve passes the diagonal at (30, 70)";
}

}  // namespace
}  // namespace canvas::qt
