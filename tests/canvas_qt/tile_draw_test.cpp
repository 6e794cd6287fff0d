// Tiles drawn smaller than their images come from copies resampled once: the screen gets the
// pixels of the smooth scaled draw it replaces, at each size, place and scale factor. A coarser
// level standing in, drawn larger, takes the plain scaled draw. Opaque tiles at device size, and
// the copies, are drawn and resampled on the calling thread, never waiting for Qt's pool.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <random>

#include "canvas/qt/image_maker.h"
#include "canvas/qt/tile_draw.h"
#include "shell_qt/qt_app.h"
#include "support/qt_pool_held.h"

namespace canvas::qt {
namespace {

// A tile of noise with hard edges, half of it partly transparent (premultiplied).
view::SharedTileImage noisy_tile(std::uint32_t side, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(std::size_t(side) * side * 4);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* px = &b[(std::size_t(y) * side + x) * 4];
            const int a = x < side / 2 ? 255 : int(rng() % 256);
            for (int c = 0; c < 3; ++c) px[c] = std::uint8_t(int(rng() % 256) * a / 255);
            if ((x / 16 + y / 16) % 2) px[0] = px[1] = 0;
            px[3] = std::uint8_t(a);
        }
    return QtImageMaker().make_image(std::move(b), side, side);
}

// Two rows of two tiles from (x0, y0), each `shown` logical pixels wide; tile(row, column).
std::vector<view::TileDraw> two_by_two(double x0, double y0, double shown,
                                       const std::function<view::SharedTileImage(int, int)>& tile) {
    std::vector<view::TileDraw> draws;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k)
            draws.push_back(
                {{x0 + k * shown, y0 + r * shown, x0 + (k + 1) * shown, y0 + (r + 1) * shown},
                 tile(r, k)});
    return draws;
}

QImage screen(int w, int h, double dpr) {
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(QColor(228, 228, 232));
    return img;
}

// The draw the copies replace: every tile through the smooth scaled draw, but for a coarser
// level standing in, drawn larger than its image, which takes the plain scaled draw.
QImage drawn_scaled(const std::vector<view::TileDraw>& draws, int w, int h, double dpr) {
    QImage img = screen(w, h, dpr);
    QPainter p(&img);
    for (const view::TileDraw& d : draws) {
        const QRectF r(d.rect.left, d.rect.top, d.rect.right - d.rect.left,
                       d.rect.bottom - d.rect.top);
        const QImage& tile = *qimage_of(*d.image);
        p.setRenderHint(QPainter::SmoothPixmapTransform,
                        r.width() * dpr <= tile.width() && r.height() * dpr <= tile.height());
        p.drawImage(r, tile);
    }
    return img;
}

QImage drawn_from_copies(ScaledTiles& tiles, const std::vector<view::TileDraw>& draws, int w, int h,
                         double dpr) {
    QImage img = screen(w, h, dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    tiles.draw(p, draws, QRectF(0, 0, w, h), [](std::size_t n, const auto& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    });
    return img;
}

// The largest difference of a channel between two pictures of one size, and how many pixels
// differ.
std::pair<int, int> difference(const QImage& a, const QImage& b) {
    int most = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            most = std::max(most, d);
            count += d > 0;
        }
    return {most, count};
}

TEST(ScaledTiles, DrawTheSmoothScaledDrawsPixelsFromCopiesMadeOnce) {
    test_support::qt_app();
    struct Case {
        const char* what;
        double shown;  // logical pixels a 256-pixel tile spans
        double dpr;
        double x0, y0;       // the first tile's place
        std::size_t copies;  // made by the first frame
        int most = 0;        // the largest difference of a channel allowed
    };
    const Case cases[] = {
        {"at its own size", 256, 1, 10, 7, 0},
        {"just over half", 129, 1, 3, 5, 4},
        {"at fit of a photo", 184, 1, 40, 11, 4},
        // The scaled draw samples a tile cut by the view's left or top edge from where the cut
        // falls, so its pixels shift by a level or two as it crosses; a copy keeps the tile's
        // own.
        {"at fit, cut by the view's edges", 184, 1, -40, -9, 4, 2},
        {"a pixel smaller", 255, 1, 0, 0, 4},
        {"at scale factor 2", 92, 2, 4.5, 2, 4},
        {"at scale factor 2, its own device size", 128, 2, 6, 9.5, 0},
        {"larger (a coarser level standing in)", 400, 1, -30, -20, 0},
        {"twice its size at scale factor 2", 256, 2, 3, 4.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<view::TileDraw> draws = two_by_two(c.x0, c.y0, c.shown, [](int r, int k) {
            return noisy_tile(256, unsigned(r * 2 + k + 1));
        });
        const int w = 600, h = 500;
        const QImage want = drawn_scaled(draws, w, h, c.dpr);
        ScaledTiles tiles;
        const QImage got = drawn_from_copies(tiles, draws, w, h, c.dpr);
        EXPECT_LE(difference(got, want).first, c.most);
        if (c.most == 0) {
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(tiles.made_last(), c.copies);
        // The next frame draws the same from the copies it kept.
        EXPECT_EQ(drawn_from_copies(tiles, draws, w, h, c.dpr), got);
        EXPECT_EQ(tiles.made_last(), 0u);
        EXPECT_EQ(tiles.kept(), c.copies);
    }
}

// A tile of noise at full alpha everywhere.
view::SharedTileImage opaque_tile(std::uint32_t side, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(std::size_t(side) * side * 4);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = i % 4 == 3 ? 255 : std::uint8_t(rng() % 256);
    return QtImageMaker().make_image(std::move(b), side, side);
}

TEST(ScaledTiles, OpaqueTilesAreCopiedAndTheBackdropFillsOnlyWhatTheyLeave) {
    test_support::qt_app();
    EXPECT_TRUE(static_cast<const QtTileImage&>(*opaque_tile(256, 1)).opaque());
    EXPECT_FALSE(static_cast<const QtTileImage&>(*noisy_tile(256, 1)).opaque());
    struct Case {
        const char* what;
        double shown, dpr, x0, y0;
        QRectF asked;
        int most = 0;
    };
    const Case cases[] = {
        {"at its own size", 256, 1, 10, 7, {0, 0, 600, 500}},
        {"at its own size, a band asked", 256, 1, 10, 7, {0, 100, 600, 40}},
        {"from copies at fit", 184, 1, 40, 11, {0, 0, 600, 500}, 4},
        {"at scale factor 2, its own device size", 128, 2, 6, 9.5, {0, 0, 600, 500}},
        {"at scale factor 1.25", 204.8, 1.25, 8, 8, {0, 0, 600, 500}, 4},
        {"larger (a coarser level standing in)", 400, 1, -30, -20, {0, 0, 600, 500}},
        {"twice its size at scale factor 2", 256, 2, 3, 4.5, {0, 0, 600, 500}},
    };
    const QColor backdrop(228, 228, 232);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opaque tiles and one partly transparent, over which the backdrop shows.
        const std::vector<view::TileDraw> draws = two_by_two(c.x0, c.y0, c.shown, [](int r, int k) {
            return r == 1 && k == 1 ? noisy_tile(256, 5)
                                    : opaque_tile(256, unsigned(r * 2 + k + 1));
        });
        const int w = 600, h = 500;
        QImage want = drawn_scaled(draws, w, h, c.dpr);
        ScaledTiles tiles;
        // The screen starts black: every pixel the draw leaves out would show.
        QImage got(int(w * c.dpr), int(h * c.dpr), QImage::Format_RGB32);
        got.setDevicePixelRatio(c.dpr);
        got.fill(Qt::black);
        {
            QPainter p(&got);
            p.setClipRect(c.asked);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            tiles.draw(
                p, draws, c.asked,
                [](std::size_t n, const auto& job) {
                    for (std::size_t i = 0; i < n; ++i) job(i);
                },
                &backdrop);
        }
        // Outside the band asked the screen stays black.
        QImage band = want;
        {
            QPainter q(&band);
            QRegion outside(QRect(0, 0, w, h));
            outside -= c.asked.toAlignedRect();
            for (const QRect& r : outside) q.fillRect(r, Qt::black);
        }
        EXPECT_LE(difference(got, band).first, c.most);
        if (c.most == 0) {
            EXPECT_EQ(got, band);
        }
    }
}

// A paint as Qt makes it for a window: the painter on the window's image (its backing store),
// the paint's region as the engine's system clip.
TEST(ScaledTiles, OpaqueTilesCopiesAndStandInsAreDrawnWithoutWaitingForQtsThreadPool) {
    test_support::qt_app();
    struct Case {
        const char* what;
        QImage::Format screen;
        double shown, dpr;
        QRegion region;  // logical pixels of the widget; empty: the whole widget
        int most = 0;
    };
    const QRegion two_bands = QRegion(0, 0, 600, 120) + QRegion(0, 300, 250, 200);
    const QColor backdrop(228, 228, 232);
    const Case cases[] = {
        {"at its own size", QImage::Format_RGB32, 256, 1, {}},
        {"at its own size, the paint's region of two bands", QImage::Format_RGB32, 256, 1,
         two_bands},
        {"at its own size on a screen with alpha", QImage::Format_ARGB32_Premultiplied, 256, 1,
         two_bands},
        {"from copies at fit", QImage::Format_RGB32, 184, 1, {}, 4},
        {"from copies at fit, two bands", QImage::Format_RGB32, 184, 1, two_bands, 4},
        {"at scale factor 2, its own device size", QImage::Format_RGB32, 128, 2, two_bands},
        {"from copies at scale factor 2", QImage::Format_RGB32, 92, 2, {}, 4},
        {"larger (a coarser level standing in)", QImage::Format_RGB32, 400, 1, {}},
        {"larger, two bands", QImage::Format_RGB32, 333.5, 1, two_bands},
        {"larger on a screen with alpha", QImage::Format_ARGB32_Premultiplied, 400, 1, two_bands},
        {"larger at scale factor 2", QImage::Format_RGB32, 190, 2, two_bands},
    };
    const int w = 600, h = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<view::TileDraw> draws = two_by_two(
            7, 5, c.shown, [](int r, int k) { return opaque_tile(256, unsigned(r * 2 + k + 1)); });
        // Every pixel the paint leaves out stays black.
        QImage window(int(w * c.dpr), int(h * c.dpr), c.screen);
        window.setDevicePixelRatio(c.dpr);
        window.fill(Qt::black);
        const QRegion logical = c.region.isEmpty() ? QRegion(0, 0, w, h) : c.region;
        QRegion device;
        for (const QRect& r : logical)
            device += QRect(int(r.x() * c.dpr), int(r.y() * c.dpr), int(r.width() * c.dpr),
                            int(r.height() * c.dpr));
        window.paintEngine()->setSystemClip(device);
        ScaledTiles tiles;
        ::test_support::QtPoolHeld held;
        {
            QPainter p(&window);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            tiles.draw(
                p, draws, QRectF(0, 0, w, h),
                [](std::size_t n, const auto& job) {
                    for (std::size_t i = 0; i < n; ++i) job(i);
                },
                &backdrop);
        }
        EXPECT_TRUE(held.nothing_waited()) << "a draw waited for Qt's thread pool";
        window.paintEngine()->setSystemClip(QRegion());
        // The same tiles drawn by Qt's own scaled draw, within the same region.
        QImage want = drawn_scaled(draws, w, h, c.dpr);
        {
            QPainter q(&want);
            QRegion outside(QRect(0, 0, w, h));
            outside -= logical;
            for (const QRect& r : outside) q.fillRect(r, Qt::black);
        }
        const QImage got = window.convertToFormat(want.format());
        EXPECT_LE(difference(got, want).first, c.most);
        if (c.most == 0) {
            EXPECT_EQ(difference(got, want).second, 0);
        }
    }
}

TEST(ScaledTiles, KeepOnlyTheCopiesOfTheLastFrameAndRemakeOneForANewSize) {
    test_support::qt_app();
    const view::SharedTileImage a = noisy_tile(256, 1), b = noisy_tile(256, 2);
    ScaledTiles tiles;
    std::vector<view::TileDraw> frame{{{0, 0, 200, 200}, a}, {{200, 0, 400, 200}, b}};
    drawn_from_copies(tiles, frame, 400, 200, 1);
    EXPECT_EQ(tiles.kept(), 2u);
    // The view zooms: the same images at another size.
    frame = {{{0, 0, 180, 180}, a}, {{180, 0, 360, 180}, b}};
    EXPECT_EQ(drawn_from_copies(tiles, frame, 400, 200, 1), drawn_scaled(frame, 400, 200, 1));
    EXPECT_EQ(tiles.made_last(), 2u);
    // A tile replaced: its old image's copy goes.
    const view::SharedTileImage c = noisy_tile(256, 3);
    frame = {{{0, 0, 180, 180}, a}, {{180, 0, 360, 180}, c}};
    EXPECT_EQ(drawn_from_copies(tiles, frame, 400, 200, 1), drawn_scaled(frame, 400, 200, 1));
    EXPECT_EQ(tiles.made_last(), 1u);
    EXPECT_EQ(tiles.kept(), 2u);
}

}  // namespace
}  // namespace canvas::qt
