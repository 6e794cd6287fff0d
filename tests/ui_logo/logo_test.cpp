// The logo at icon sizes: the Lanczos weights, the three-tap filter, the SVG raster, the crop
// and sharpening rules and the per-size cache.
#include "ui/logo/logo.h"

#include <gtest/gtest.h>

#include <QSvgRenderer>
#include <cmath>

#include "support/widgets_test_app.h"

using namespace ui::logo;

// At scale 1 each output pixel must take its own source pixel and practically nothing else. The
// two ends are checked as well as the middle, since the kernel hangs over the border there.
TEST(LogoWeights, IdentityScale) {
    const auto w = logo_lanczos3_weights(1024, 1.0f, 0.0f);
    ASSERT_EQ(w.size(), 1024u);
    for (std::size_t i : {std::size_t(0), std::size_t(500), std::size_t(1023)}) {
        // Starts at zero, so a list without its own index fails the check after the loop.
        float at_i = 0;
        for (const auto& [k, v] : w[i]) {
            EXPECT_LE(std::llabs(k - std::int64_t(i)), 2) << i;  // i±3 have weight 0: dropped
            if (k == std::int64_t(i))
                at_i = v;
            else
                EXPECT_LT(std::fabs(v), 1e-7f);
        }
        EXPECT_NEAR(at_i, 1.0f, 1e-6f);
    }
}

TEST(LogoWeights, HalvingKeepsTheBorderShareTransparent) {
    // Halving stretches the kernel to 6 source pixels on each side. Output 0 is centred at source
    // 0.5 / 0.5 - 0.5 = 0.5 and reaches from -5.5 to 6.5; the indexes below 0 are dropped, which
    // leaves 0 to 6.
    const auto w = logo_lanczos3_weights(512, 0.5f, 0.0f);
    ASSERT_FALSE(w[0].empty());
    EXPECT_EQ(w[0].front().first, 0);
    EXPECT_EQ(w[0].back().first, 6);
    float sum = 0;
    for (const auto& [k, v] : w[0]) sum += v;
    // The weights are not scaled back up to one at the border. Indexes 1 to 6 give half of the
    // total and index 0 about 0.446, hence 0.946; the rest belongs to pixels outside the picture.
    EXPECT_NEAR(sum, 0.946f, 0.002f);
    // Inside, the weights are a partition of one.
    float mid = 0;
    for (const auto& [k, v] : w[256]) mid += v;
    EXPECT_NEAR(mid, 1.0f, 1e-5f);
}

TEST(LogoThreeTap, CopyAndBlurAcrossColumns) {
    const std::size_t n = 5;
    std::vector<float> src(n * n * 4, 0.0f);
    // Draws a vertical line: column 2 is 1 in all four channels of every row.
    for (std::size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < 4; ++ch) src[(i * n + 2) * 4 + ch] = 1.0f;
    // Weights 0, 1, 0 must return the input exactly, not just nearly.
    EXPECT_EQ(logo_three_tap_filter(n, 0, 1, 0, src, 1, 0), src);
    const auto out = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, src, 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Column 1 gets a quarter from the line on its right, column 3 a quarter from its left.
        // Column 0 is two away, out of reach of three taps.
        EXPECT_FLOAT_EQ(out[(i * n + 1) * 4], 0.25f);
        EXPECT_FLOAT_EQ(out[(i * n + 2) * 4], 0.5f);
        EXPECT_FLOAT_EQ(out[(i * n + 3) * 4], 0.25f);
        EXPECT_FLOAT_EQ(out[(i * n + 0) * 4], 0.0f);
    }
    // A vertical pass of a vertical line changes nothing but the clamped edges: none here.
    EXPECT_EQ(logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, src, 0, 1), src);
}

TEST(IconRender, FitsAndCentres) {
    test_app();
    QSvgRenderer wide(QByteArray(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
        "<rect width='200' height='100' fill='#ff0000'/></svg>"));
    auto px = icon_render(wide, 64);
    ASSERT_TRUE(px.ok());
    // Reads the fourth byte of a pixel, with rows stored one after another, 64 pixels of four
    // bytes each.
    auto alpha = [&](int x, int y) {
        return (*px)[(std::size_t(y) * 64 + std::size_t(x)) * 4 + 3];
    };
    // 64 x 32 starting 16 px from the top (edge pixels may lose a step to antialiasing).
    EXPECT_EQ(alpha(32, 15), 0);
    EXPECT_GE(alpha(32, 16), 250);
    EXPECT_GE(alpha(32, 47), 250);
    EXPECT_EQ(alpha(32, 48), 0);
    EXPECT_GE(alpha(0, 30), 250);
    EXPECT_GE(alpha(63, 30), 250);
    auto zero = icon_render(wide, 0);
    ASSERT_FALSE(zero.ok());
    EXPECT_EQ(zero.error(), "icon size must not be zero");
    // Too large is not "zero": the refusal names the limit.
    for (std::uint32_t bad : {536870912u, max_icon_size + 1}) {
        // The second value, 16385, is the smallest one refused, which pins the limit itself.
        auto r = icon_render(wide, bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "icon size " + std::to_string(bad) + " is above the limit of 16384");
    }
}

TEST(RenderLogo, ARoundLogoKeepsItsMarginsAndProportions) {
    test_app();
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<circle cx='50' cy='50' r='40' fill='#d70a0f'/></svg>";
    for (std::uint32_t size : {16u, 32u, 64u}) {
        const int s = int(size);
        auto img = render_logo(svg, size);
        ASSERT_TRUE(img.ok()) << size;
        ASSERT_EQ(img->size(), QSize(s, s));
        EXPECT_EQ(img->format(), QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(img->pixel(s / 2, s / 2)), 255) << size;
        EXPECT_EQ(qAlpha(img->pixel(0, 0)), 0) << size;
        // Straight colour: the opaque centre keeps the fill's red.
        EXPECT_NEAR(qRed(img->pixel(s / 2, s / 2)), 0xd7, 3) << size;
        // Sums the opacity as a share of the icon's area. A radius of 40 in 100 covers pi * 0.4 *
        // 0.4, about 0.50; cropping the margins away would raise it to about 0.79, well outside
        // the tolerance.
        double coverage = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) coverage += qAlpha(img->pixel(x, y)) / 255.0;
        EXPECT_NEAR(coverage / (s * s), M_PI * 0.4 * 0.4, 0.04) << size;
    }
    // A valid SVG that draws nothing is refused as well.
    EXPECT_FALSE(
        render_logo("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", 16).ok());
    auto bad = render_logo("not svg", 16);
    ASSERT_FALSE(bad.ok());
    // Finding the prefix at position 0 means the message starts with it; the wording after it is
    // left open.
    EXPECT_EQ(bad.error().rfind("logo.svg: ", 0), 0u);
    auto no_size =
        render_logo("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>", 16);
    ASSERT_FALSE(no_size.ok());
}

TEST(RenderLogo, AnOpaqueTileWithAThinMarginFillsTheIcon) {
    test_app();
    // A square tile covering 95 % of the canvas, centred.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
        "<rect x='25' y='25' width='950' height='950' fill='#2050f0'/></svg>";
    // Without the crop the 2.5 % margin would be 0.4 px at size 16, and a corner pixel would be
    // covered only 0.6 * 0.6 = 36 %, far below alpha 200. Size 33 is above the sharpening limit,
    // so there the crop has to do it alone.
    for (std::uint32_t size : {16u, 33u}) {
        auto img = render_logo(svg, size);
        ASSERT_TRUE(img.ok());
        const int s = int(size);
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{s - 1, 0}, std::pair{0, s - 1}, std::pair{s - 1, s - 1}})
            EXPECT_GE(qAlpha(img->pixel(x, y)), 200) << size << " at " << x << "," << y;
    }
}

TEST(RenderLogo, SharpeningOnlyUpTo32Pixels) {
    test_app();
    // A hard vertical edge: sharpening overshoots beside it far more than resampling rings.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1024' height='1024'>"
        "<rect width='1024' height='1024' fill='#000000'/>"
        "<rect x='512' width='512' height='1024' fill='#808080'/></svg>";
    // The brightest grey along a row, over the flat grey level.
    auto overshoot = [&](std::uint32_t n) {
        auto img = render_logo(svg, n);
        // EXPECT, because ASSERT returns without a value and would not compile in a lambda that
        // returns an int.
        EXPECT_TRUE(img.ok());
        int top = 0;
        // Only the middle row is read, and red stands for the grey level since all three channels
        // are equal.
        for (int x = 0; x < int(n); ++x) top = std::max(top, qRed(img->pixel(x, int(n) / 2)));
        return top - 0x80;
    };
    // Even sizes, so the edge falls between two pixels every time.
    const int at20 = overshoot(20), at32 = overshoot(32), at34 = overshoot(34);
    // The sizes lie on both sides of each change of amount, so moving either boundary past one of
    // them breaks an ordering.
    EXPECT_GT(at20, at32) << "amount 0.6 below 21 px, 0.4 up to 32";
    EXPECT_GT(at32, at34) << "no sharpening above 32 px";
}

TEST(LogoImage, OneImagePerPixelSize) {
    test_app();
    struct Case {
        float size;
        double scale;
        std::uint32_t px;
    };
    // The pixel size is the size times the scale, such as 16 * 1.25 = 20, and at least 1 even for
    // size 0.
    for (const Case& c : {Case{16, 1.25, 20}, Case{16, 1.5, 24}, Case{16, 2, 32}, Case{16, 1, 16},
                          Case{0.2f, 1, 1}, Case{0, 2, 1}, Case{33, 1, 33}})
        EXPECT_EQ(logo_pixel_size(c.size, c.scale), c.px) << c.size << " at " << c.scale;
    const auto a = logo_image(16, 1.25);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), QSize(20, 20));
    // Comparing pointers shows that the cache goes by the resulting pixels: 10 * 2 and 20 * 1
    // share one image.
    EXPECT_EQ(logo_image(10, 2).get(), logo_image(20, 1).get()) << "the same pixel size, one image";
    EXPECT_EQ(logo_image(16, 1.25).get(), a.get());
    // Size 0 still yields a usable image of one pixel, not a null pointer.
    const auto one = logo_image(0, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), QSize(1, 1));
    ui::logo::BrandLogo widget(16);
    EXPECT_EQ(widget.sizeHint(), QSize(16, 16));
}
