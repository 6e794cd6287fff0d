/*
 * Checks the asset lookup and the steps that turn SVG into icon and logo pixels. Assets are tested
 * by path: which table answers, what an empty or unknown path gives, and the order of a listing.
 * The logo's resampling weights and three-tap blur are tested as plain arithmetic on small inputs,
 * without a Qt application. The tests that use QSvgRenderer or render a logo call qt_app() first,
 * then judge the result by its alpha values.
 */
#include <gtest/gtest.h>

#include <QSvgRenderer>
#include <cmath>
#include <set>

#include "qt_app.h"
#include "shell/qt/app_assets.h"
#include "shell/qt/embedded_icons.h"
#include "shell/qt/logo.h"

using namespace shell::qt;

// Compares the addresses of the bytes, not their contents, so it shows which table an icon came
// from even if two tables held equal data. There are three outcomes: bytes, success without a
// value for the empty path, and an error for an unknown one. The lookup is case-sensitive, so
// "Search.svg" is not found.
TEST(AppAssets, LoadsOwnIconsBeforeThePack) {
    auto own = app_assets_load("icons/search.svg");
    ASSERT_TRUE(own.ok() && *own);
    const char* own_bytes = (*own)->data();
    bool in_own_table = false;
    for (const auto& e : detail::own_icons()) in_own_table |= e.bytes.data() == own_bytes;
    EXPECT_TRUE(in_own_table);
    // With a backslash only the pack matches, and it has its own search icon.
    auto pack = app_assets_load("icons\\search.svg");
    ASSERT_TRUE(pack.ok() && *pack);
    EXPECT_NE((*pack)->data(), own_bytes);
    auto empty = app_assets_load("");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(*empty);
    auto missing = app_assets_load("icons/Search.svg");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "could not find asset at path \"icons/Search.svg\"");
}

TEST(AppAssets, ListsPackThenShellThenApplication) {
    // The argument is a prefix. "lock-keyhole" appears twice because the lists are joined without
    // removing duplicates, which is also why the full listing below has the sum of the three
    // sizes.
    EXPECT_EQ(app_assets_list("icons/lock"),
              (std::vector<std::string>{"icons/lock.svg", "icons/lock-keyhole.svg",
                                        "icons/lock-open.svg", "icons/lock-keyhole.svg"}));
    // circle is in both lists: listed once from each; the pack has none of that name.
    auto circles = app_assets_list("icons/circle.svg");
    EXPECT_EQ(circles.size(), 2u);
    const auto all = app_assets_list("");
    EXPECT_EQ(all.size(),
              detail::pack_icons().size() + shell_icon_names().size() + app_icon_names().size());
    // Every own icon of the design is embedded and loads as a 24-unit line icon.
    std::set<std::string> distinct;
    // The set merges names that are in both lists, so each icon is counted and loaded once.
    for (const auto& name : shell_icon_names()) distinct.insert(std::string(name));
    for (const auto& name : app_icon_names()) distinct.insert(std::string(name));
    EXPECT_EQ(distinct.size(), 103u);
    EXPECT_EQ(detail::own_icons().size(), 103u);
    test_support::qt_app();
    for (const auto& name : distinct) {
        auto b = app_assets_load("icons/" + name + ".svg");
        ASSERT_TRUE(b.ok() && *b) << name;
        QSvgRenderer r(QByteArray((*b)->data(), qsizetype((*b)->size())));
        EXPECT_TRUE(r.isValid()) << name;
        EXPECT_EQ(r.viewBoxF(), QRectF(0, 0, 24, 24)) << name;
        if (!detail::icons_are_placeholders()) {
            EXPECT_NE(std::string_view(**b).find("stroke=\"currentColor\""), std::string_view::npos)
                << name;
        }
    }
}

// Each output pixel has a list of source index and weight pairs. At scale 1 the Lanczos kernel is
// 1 at distance 0 and 0 at other whole distances; float rounding leaves tiny values at distances 1
// and 2, hence the tolerance.
TEST(LogoWeights, IdentityScale) {
    const auto w = logo_lanczos3_weights(1024, 1.0f, 0.0f);
    ASSERT_EQ(w.size(), 1024u);
    for (std::size_t i : {std::size_t(0), std::size_t(500), std::size_t(1023)}) {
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

// At half size the kernel reaches 3 / 0.5 = 6 source pixels. Output pixel 0 is centred at source
// index 0.5, so it spans -5.5 to 6.5, of which 0 to 6 exist. The weights for -5 to -1 are dropped
// without rescaling the rest, which leaves a sum near 0.946 instead of 1.
TEST(LogoWeights, HalvingKeepsTheBorderShareTransparent) {
    const auto w = logo_lanczos3_weights(512, 0.5f, 0.0f);
    ASSERT_FALSE(w[0].empty());
    EXPECT_EQ(w[0].front().first, 0);
    EXPECT_EQ(w[0].back().first, 6);
    float sum = 0;
    for (const auto& [k, v] : w[0]) sum += v;
    EXPECT_NEAR(sum, 0.946f, 0.002f);
    // Inside, the weights are a partition of one.
    float mid = 0;
    for (const auto& [k, v] : w[256]) mid += v;
    EXPECT_NEAR(mid, 1.0f, 1e-5f);
}

TEST(LogoThreeTap, CopyAndBlurAcrossColumns) {
    const std::size_t n = 5;
    // A 5 x 5 RGBA image, row by row, with column 2 set to 1 in all four channels.
    std::vector<float> src(n * n * 4, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < 4; ++ch) src[(i * n + 2) * 4 + ch] = 1.0f;
    EXPECT_EQ(logo_three_tap_filter(n, 0, 1, 0, src, 1, 0), src);
    // The last two arguments give the direction, here across columns. The pixels beside the line
    // take 0.25 of it, the line keeps 0.5, and column 0 is two steps away and gets nothing.
    const auto out = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, src, 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(out[(i * n + 1) * 4], 0.25f);
        EXPECT_FLOAT_EQ(out[(i * n + 2) * 4], 0.5f);
        EXPECT_FLOAT_EQ(out[(i * n + 3) * 4], 0.25f);
        EXPECT_FLOAT_EQ(out[(i * n + 0) * 4], 0.0f);
    }
    // A vertical pass of a vertical line changes nothing but the clamped edges: none here.
    EXPECT_EQ(logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, src, 0, 1), src);
}

TEST(IconRender, FitsAndCentres) {
    test_support::qt_app();
    QSvgRenderer wide(QByteArray(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
        "<rect width='200' height='100' fill='#ff0000'/></svg>"));
    auto px = icon_render(wide, 64);
    ASSERT_TRUE(px.ok());
    // Pixels are four bytes each, row by row, with alpha as the fourth.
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
    // Sizes other than zero, such as max_icon_size + 1, are refused with the same message.
    for (std::uint32_t bad : {0u, 536870912u, max_icon_size + 1}) {
        auto r = icon_render(wide, bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "icon size must not be zero");
    }
}

// The circle's own 80 x 80 box is scaled to the square, not the 100 x 100 viewBox. Coverage is
// therefore pi / 4, about 0.785; fitting the viewBox would give about 0.503, well outside the
// tolerance.
TEST(RenderLogo, SmallSizesKeepTheShapeAndCoverage) {
    test_support::qt_app();
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<circle cx='50' cy='50' r='40' fill='#d70a0f'/></svg>";
    for (int size : {16, 32, 64}) {
        auto img = render_logo(svg, size);
        ASSERT_TRUE(img.ok()) << size;
        ASSERT_EQ(img->size(), QSize(size, size));
        // The content box fills the square: centre opaque, corners clear, edges half covered.
        EXPECT_EQ(qAlpha(img->pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(img->pixel(0, 0)), 0) << size;
        double coverage = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) coverage += qAlpha(img->pixel(x, y)) / 255.0;
        EXPECT_NEAR(coverage / (size * size), M_PI / 4, 0.04) << size;
    }
    // An SVG that draws nothing has no content box to scale, and is an error just like text that
    // is not SVG.
    EXPECT_FALSE(
        render_logo("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", 16).ok());
    EXPECT_FALSE(render_logo("not svg", 16).ok());
}
