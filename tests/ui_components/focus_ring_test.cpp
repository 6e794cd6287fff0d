// The spread shadows, focus rings and scrims drawn by hand, as a window's paint draws them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "support/qt_pool_held.h"
#include "support/widgets_test_app.h"
#include "ui/components/band_fill.h"
#include "ui/components/focus_ring.h"
#include "ui/components/layers.h"
#include "ui/components/program_style.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"

using namespace ui::components;

namespace {

// The largest difference of a channel, and how many pixels differ by more than `by`.
std::pair<int, int> difference(const QImage& a, const QImage& b, int by) {
    int most = 0, over = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                          std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            most = std::max(most, d);
            over += d > by ? 1 : 0;
        }
    return {most, over};
}

// Qt's raster engine hands an antialiased fill of many spans in pieces to its global thread pool
// and waits for them: under load, a wait for a processor in every paint of a focused slider or
// a button. The bands are drawn on the painting thread alone, their pixels as Qt's to within a
// level or two on the straight edges and a few in the corners, where the eye sees none of it.
TEST(FocusRing, SpreadsAndRingsAreDrawnWithoutWaitingForQtsThreadPool) {
    test_app();
    struct Case {
        const char* what;
        double dpr;
        QRectF box;
        qreal radius, spread;
        QColor colour;
        QRegion region;  // the paint's, logical pixels; empty: the whole image
    };
    const QColor ring(60, 120, 230), faint = QColor::fromRgbF(0, 0, 0, 0.05f);
    const QColor glass = QColor::fromRgbF(0.2f, 0.45f, 0.9f, 0.6f);
    const QRegion two_bands = QRegion(0, 0, 400, 30) + QRegion(0, 44, 150, 40);
    const Case cases[] = {
        {"a button's shadow", 1, QRectF(20, 12, 340, 60), 6, 1, faint, {}},
        {"a focus ring's outer band", 1, QRectF(20, 12, 340, 60), 6, 4, ring, {}},
        {"a translucent band", 1, QRectF(20, 12, 340, 60), 6, 4, glass, {}},
        {"a translucent band on half pixels", 1, QRectF(20.5, 12.5, 340, 60), 6, 2, glass, {}},
        {"a translucent band within the paint's region of two bands", 1, QRectF(20, 12, 340, 60), 6,
         4, glass, two_bands},
        {"a translucent band at scale factor 2", 2, QRectF(20, 12, 340, 60), 6, 4, glass,
         two_bands},
        {"a shadow at scale factor 2", 2, QRectF(20, 12, 340, 60), 6, 1, faint, {}},
        {"a ring at scale factor 2", 2, QRectF(20, 12, 340, 60), 6, 4, ring, two_bands},
    };
    const int w = 400, h = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = [&](QImage& image) {
            image = QImage(int(w * c.dpr), int(h * c.dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(QColor(245, 244, 240));
            QRegion device;
            for (const QRect& r : c.region.isEmpty() ? QRegion(0, 0, w, h) : c.region)
                device += QRect(int(r.x() * c.dpr), int(r.y() * c.dpr), int(r.width() * c.dpr),
                                int(r.height() * c.dpr));
            image.paintEngine()->setSystemClip(device);
        };
        QImage got, want;
        start(got);
        start(want);
        {
            ::test_support::QtPoolHeld held;
            {
                QPainter p(&got);
                paint_spread(p, c.box, c.radius, c.spread, c.colour);
            }
            EXPECT_TRUE(held.nothing_waited()) << "the fill waited for Qt's thread pool";
        }
        {
            QPainter q(&want);
            paint_spread_by_qt(q, c.box, c.radius, c.spread, c.colour);
        }
        got.paintEngine()->setSystemClip(QRegion());
        want.paintEngine()->setSystemClip(QRegion());
        const auto [most, over] = difference(got, want, 3);
        EXPECT_LE(most, 24) << over;
        // Only corner pixels differ by more than rounding.
        EXPECT_LE(over, int(8 * c.dpr * (c.radius + c.spread)));
    }
}

// A sheet's scrim over the window, painted again in every frame of its preview: a translucent
// fill of the window but for what it keeps clear, Qt's own pixels drawn without a wait for Qt's
// thread pool.
TEST(BandFill, ATranslucentFillOfManyRowsIsQtsOwnWithoutWaitingForItsThreadPool) {
    test_app();
    const QColor scrim = QColor::fromRgbF(0.1f, 0.1f, 0.12f, 0.35f);
    for (const double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const int w = 640, h = 480;
        QRegion dim(0, 0, w, h);
        dim -= QRegion(120, 80, 300, 260);
        const QRegion paint = QRegion(0, 0, w, 200) + QRegion(40, 300, 500, 180);
        const auto start = [&] {
            QImage image(int(w * dpr), int(h * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(200, 210, 220));
            QRegion device;
            for (const QRect& r : paint)
                device += QRect(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr),
                                int(r.height() * dpr));
            image.paintEngine()->setSystemClip(device);
            return image;
        };
        QImage got = start(), want = start();
        {
            ::test_support::QtPoolHeld held;
            {
                QPainter p(&got);
                fill_on_this_thread(p, dim, scrim);
            }
            EXPECT_TRUE(held.nothing_waited()) << "the fill waited for Qt's thread pool";
        }
        {
            QPainter q(&want);
            q.setClipRegion(dim);
            q.fillRect(QRect(0, 0, w, h), scrim);
        }
        got.paintEngine()->setSystemClip(QRegion());
        want.paintEngine()->setSystemClip(QRegion());
        EXPECT_EQ(got, want);
    }
}

// The translucent antialiased shapes the widgets draw in every paint (a sheet's card and its
// shadow, a layer row's tint and picture box, a scroll bar's pill, the zoom chip), drawn without
// a wait for Qt's thread pool: Qt's own pixels, as its engine draws them, to within a level,
// within the paint's region and the painter's own clip, at scale factors 1 and 2.
TEST(BandFill, TranslucentShapesAreQtsOwnWithoutWaitingForItsThreadPool) {
    test_app();
    struct Case {
        const char* what;
        double dpr;
        QPen pen;
        QBrush brush;
        std::function<void(QPainter&)> shape;
        QRectF reach;
        QRegion region;  // the paint's, logical pixels; empty: the whole image
        QRect own_clip;  // the painter's own, logical pixels; empty: none
        qreal opacity = 1;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        // Pixels that may differ by more than a level: the engine blends a translucent
        // hairline's joins twice, here once, a few levels apart.
        int joins = 0;
    };
    const auto rounded = [](QRectF r, qreal radius) {
        return [r, radius](QPainter& p) { p.drawRoundedRect(r, radius, radius); };
    };
    const QRectF card(40.5, 30.5, 420, 380), row(20, 430, 300, 40), box(30.5, 436.5, 27, 27);
    const QRectF pill(480, 20, 6, 400), chip(360, 440, 64, 22);
    QPainterPath box_path;
    box_path.addRoundedRect(box, 4, 4);
    const QColor shadow(0, 0, 0, 26), edge(255, 255, 255, 20), surface(250, 250, 248);
    const QColor tint = QColor::fromRgbF(0.2f, 0.45f, 0.9f, 0.12f), divider(228, 228, 231);
    const QColor bar = QColor::fromRgbF(0.4f, 0.4f, 0.45f, 0.45f), sunken(0, 0, 0, 15);
    const QRegion two_bands = QRegion(0, 0, 500, 120) + QRegion(30, 300, 300, 190);
    const Case cases[] = {
        {"a sheet's shadow layer",
         1,
         Qt::NoPen,
         shadow,
         rounded(card.adjusted(-8, 2, 8, 20), 20),
         card.adjusted(-8, 2, 8, 20),
         {},
         {}},
        {"a sheet's card, a translucent edge round an opaque face",
         1,
         QPen(edge, 1),
         surface,
         rounded(card, 11.5),
         card,
         {},
         {}},
        {"a sheet's card, all translucent, at scale factor 2",
         2,
         QPen(edge, 1),
         tint,
         rounded(card, 11.5),
         card,
         two_bands,
         {}},
        {"a layer row's tint", 1, Qt::NoPen, tint, rounded(row, 6), row, {}, {}},
        {"a layer row's picture box and its edge",
         1,
         QPen(divider, 1),
         sunken,
         [box_path](QPainter& p) { p.drawPath(box_path); },
         box_path.controlPointRect(),
         {},
         {}},
        {"a translucent hairline round a layer row",
         1,
         QPen(QColor(0, 0, 0, 40), 1),
         Qt::NoBrush,
         rounded(row, 6),
         row,
         {},
         {},
         1,
         QImage::Format_ARGB32_Premultiplied,
         24},
        {"a scroll bar's pill", 1, Qt::NoPen, bar, rounded(pill, 3), pill, {}, {}},
        {"a scroll bar's pill at scale factor 2",
         2,
         Qt::NoPen,
         bar,
         rounded(pill, 3),
         pill,
         {},
         {}},
        {"the zoom chip", 1, Qt::NoPen, sunken, rounded(chip, 11), chip, {}, {}},
        {"a sheet's shadow within the paint's region of two bands",
         1,
         Qt::NoPen,
         shadow,
         rounded(card, 20),
         card,
         two_bands,
         {}},
        {"a sheet's card within the painter's own clip", 1, QPen(edge, 1), tint,
         rounded(card, 11.5), card, two_bands, QRect(100, 60, 300, 400)},
        {"a translucent painter's opaque pill",
         1,
         Qt::NoPen,
         surface,
         rounded(pill, 3),
         pill,
         {},
         {},
         0.6},
        {"a layer row's tint on an opaque window",
         2,
         QPen(divider, 1),
         tint,
         rounded(row, 6),
         row,
         {},
         {},
         1,
         QImage::Format_RGB32},
    };
    const int w = 520, h = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = [&](QImage& image) {
            image = QImage(int(w * c.dpr), int(h * c.dpr), c.format);
            image.setDevicePixelRatio(c.dpr);
            image.fill(QColor(235, 236, 232));
            QRegion device;
            for (const QRect& r : c.region.isEmpty() ? QRegion(0, 0, w, h) : c.region)
                device += QRect(int(r.x() * c.dpr), int(r.y() * c.dpr), int(r.width() * c.dpr),
                                int(r.height() * c.dpr));
            image.paintEngine()->setSystemClip(device);
        };
        const auto prepare = [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(c.pen);
            p.setBrush(c.brush);
            p.setOpacity(c.opacity);
            if (!c.own_clip.isEmpty()) p.setClipRect(c.own_clip);
        };
        QImage got, want;
        start(got);
        start(want);
        {
            ::test_support::QtPoolHeld held;
            {
                QPainter p(&got);
                prepare(p);
                draw_on_this_thread(p, c.reach, c.shape);
            }
            EXPECT_TRUE(held.nothing_waited()) << "the shape waited for Qt's thread pool";
        }
        {
            QPainter q(&want);
            prepare(q);
            c.shape(q);
        }
        got.paintEngine()->setSystemClip(QRegion());
        want.paintEngine()->setSystemClip(QRegion());
        const auto [most, over] = difference(got, want, 1);
        EXPECT_LE(most, c.joins ? 8 : 1) << over << " pixels differ by more";
        EXPECT_LE(over, c.joins);
        // Something was drawn: the shape is not lost on the way.
        EXPECT_NE(want, QImage(want.size(), want.format()));
    }
}

// The shapes' own entry points draw as QPainter's do.
TEST(BandFill, RoundedRectanglesAndPathsFilledAndStrokedAsQPaintersOwn) {
    test_app();
    const QColor tint = QColor::fromRgbF(0.2f, 0.45f, 0.9f, 0.2f), edge(0, 0, 0, 40);
    QPainterPath path;
    path.addRoundedRect(QRectF(10.5, 10.5, 200, 150), 6, 6);
    const std::pair<const char*, std::function<void(QPainter&, bool)>> cases[] = {
        {"a rounded rectangle",
         [](QPainter& p, bool here) {
             p.setPen(QPen(QColor(255, 255, 255, 30), 1.5));
             p.setBrush(QColor(0, 0, 0, 20));
             const QRectF r(20, 20, 180, 140);
             here ? draw_rounded_rect_on_this_thread(p, r, 8, 8) : p.drawRoundedRect(r, 8, 8);
         }},
        {"a filled path",
         [&](QPainter& p, bool here) {
             here ? fill_path_on_this_thread(p, path, tint) : p.fillPath(path, tint);
         }},
        {"a stroked path", [&](QPainter& p, bool here) {
             here ? stroke_path_on_this_thread(p, path, QPen(edge, 2))
                  : p.strokePath(path, QPen(edge, 2));
         }}};
    for (const auto& [what, draw] : cases) {
        SCOPED_TRACE(what);
        QImage got(240, 200, QImage::Format_ARGB32_Premultiplied);
        got.fill(QColor(200, 205, 210));
        QImage want = got;
        {
            ::test_support::QtPoolHeld held;
            {
                QPainter p(&got);
                p.setRenderHint(QPainter::Antialiasing);
                draw(p, true);
            }
            EXPECT_TRUE(held.nothing_waited()) << "the shape waited for Qt's thread pool";
        }
        {
            QPainter q(&want);
            q.setRenderHint(QPainter::Antialiasing);
            draw(q, false);
        }
        const auto [most, over] = difference(got, want, 1);
        EXPECT_LE(most, 1) << over << " pixels differ by more";
    }
}

// The widgets' own translucent paints, as the window paints them onto its image: a selected
// layer row, an overlay scroll bar's pill the height of its view, a sheet's card with its
// shadow. None waits for Qt's thread pool, and each is drawn.
TEST(BandFill, TheWidgetsTranslucentPaintsDoNotWaitForQtsThreadPool) {
    test_app();
    install_program_style();
    ui::apply_theme(false);
    QWidget layers_window;
    auto* list = new LayerList(QStringLiteral("pool-layers"), &layers_window);
    LayerRow row;
    row.key = "1";
    row.name = "Background";
    row.marker = ui::Hsla{0.6f, 0.8f, 0.5f, 0.5f};
    list->set_rows({row}, std::string("1"));
    list->resize(320, 120);
    layers_window.resize(320, 120);
    layers_window.show();
    QScrollArea area;
    area.resize(300, 600);
    auto* tall = new QWidget;
    tall->setMinimumSize(280, 900);
    area.setWidget(tall);
    area.setWidgetResizable(true);
    use_overlay_scrollbars(&area);
    area.show();
    QApplication::processEvents();
    QWidget* layer = list->findChild<QWidget*>(QStringLiteral("pool-layers-1"));
    ASSERT_TRUE(layer);
    const QColor grey(120, 130, 140);
    const auto widget = [grey](QWidget* w) {
        return [w, grey](QImage& image) {
            image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(grey);
            w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        };
    };
    struct Case {
        const char* what;
        std::function<void(QImage&)> paint;
        QPoint inside;  // a pixel the paint covers
        QColor under;   // what the image held before
    };
    const Case cases[] = {
        {"a selected layer row", widget(layer), QPoint(layer->width() - 10, layer->height() / 2),
         grey},
        {"an overlay scroll bar", widget(area.verticalScrollBar()),
         QPoint(area.verticalScrollBar()->width() - 2, 40), grey},
        {"a sheet's card and its shadow",
         [](QImage& image) {
             image = QImage(560, 700, QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::transparent);
             QPainter p(&image);
             paint_sheet_card(p, QRectF(28, 28, 500, 620), true);
         },
         QPoint(280, 660), Qt::transparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage painted;
        {
            ::test_support::QtPoolHeld held;
            c.paint(painted);
            EXPECT_TRUE(held.nothing_waited()) << "the paint waited for Qt's thread pool";
        }
        EXPECT_NE(painted.pixel(c.inside), c.under.rgba()) << "nothing drawn there";
    }
}

}  // namespace
