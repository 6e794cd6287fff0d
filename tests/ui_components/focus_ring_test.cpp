// The spread shadows, focus rings and scrims drawn by hand, as a window's paint draws them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

#include "support/qt_pool_held.h"
#include "support/widgets_test_app.h"
#include "ui/components/band_fill.h"
#include "ui/components/focus_ring.h"

using namespace ui::components;

namespace {

// Qt's own antialiased fill of the band between the two rounded rectangles.
void qt_spread(QPainter& p, const QRectF& box, qreal radius, qreal spread, const QColor& c) {
    QPainterPath outer, inner;
    outer.addRoundedRect(box.adjusted(-spread, -spread, spread, spread), radius + spread,
                         radius + spread);
    inner.addRoundedRect(box, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(outer.subtracted(inner));
    p.restore();
}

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
            qt_spread(q, c.box, c.radius, c.spread, c.colour);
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

}  // namespace
