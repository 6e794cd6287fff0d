#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/core/appearance.h"
#include "ui/core/palette.h"

using namespace ui;

namespace {
std::string hex(const Hsla& c) {
    return hex_text(rgba8_from_hsla(c));
}
}  // namespace

// The palette derived from the built-in accent tables, against the values of the design.
TEST(UiPalette, DerivedAndFixedEntries) {
    struct Row {
        int entry;
        const char* dark;
        const char* light;
    } rows[] = {
        {pal::accent, "#cf3236", "#d70a0f"},         {pal::accent_hover, "#d93a3e", "#c2090d"},
        {pal::accent_pressed, "#c42d31", "#ad080c"}, {pal::text_on_accent, "#ffffff", "#ffffff"},
        {pal::accent_text, "#de7073", "#d70a0f"},    {pal::accent_tint, "#cf32363d", "#d70a0f1f"},
        {pal::focus_ring, "#de7073bf", "#d70a0fa6"}, {pal::raised_surface, "#2a2a2e", "#ffffff"},
        {pal::primary_text, "#f4f4f5", "#18181b"},   {pal::toast_background, "#2f2f33", "#1f1f22"},
        {pal::shadow, "#00000040", "#0000000d"},     {pal::divider, "#2e2e33", "#e4e4e7"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(hex(ui_palette(true)[r.entry]), r.dark) << r.entry;
        EXPECT_EQ(hex(ui_palette(false)[r.entry]), r.light) << r.entry;
    }
    EXPECT_TRUE(ui_palette(true).dark);
    EXPECT_FALSE(ui_palette(false).dark);
    EXPECT_NEAR(ui_palette(true)[pal::focus_ring].a, 0.75, 1e-4);
    EXPECT_NEAR(ui_palette(false)[pal::focus_ring].a, 0.65, 1e-4);
}

TEST(UiPalette, MissingOrMalformedAccentKeys) {
    // Without hover and pressed the accent's lightness is shifted.
    std::vector<ColorPair> only_accent = {{"primary.background", "#3b82f6"}};
    const Hsla a = hsla_from_rgba8({0x3b, 0x82, 0xf6, 255});
    auto d = build_ui_palette(true, only_accent);
    EXPECT_NEAR(d[pal::accent_hover].l, a.l + 0.04f, 1e-6);
    EXPECT_NEAR(d[pal::accent_pressed].l, a.l - 0.03f, 1e-6);
    auto l = build_ui_palette(false, only_accent);
    EXPECT_NEAR(l[pal::accent_hover].l, a.l - 0.06f, 1e-6);
    EXPECT_NEAR(l[pal::accent_pressed].l, a.l - 0.12f, 1e-6);
    for (const char* bad : {"#cf323", "cf3236", "#cf32x6", "#cf3236f", ""}) {
        std::vector<ColorPair> t = {{"primary.background", bad}};
        EXPECT_EQ(hex(build_ui_palette(true, t)[pal::accent]), "#cf3236") << bad;
        EXPECT_EQ(hex(build_ui_palette(false, t)[pal::accent]), "#d70a0f") << bad;
    }
}

TEST(UiPalette, TextOnAccentByContrast) {
    auto text_on = [](const char* accent) {
        std::vector<ColorPair> t = {{"primary.background", accent}};
        return hex(build_ui_palette(false, t)[pal::text_on_accent]);
    };
    EXPECT_EQ(text_on("#1d4ed8"), "#ffffff");  // dark blue: white passes 4.5
    EXPECT_EQ(text_on("#787878"), "#ffffff");  // white 4.4:1, still better than near-black
    EXPECT_EQ(text_on("#fde68a"), "#111113");  // pale yellow: near-black wins
}

TEST(Contrast, WcagRatiosAndRaising) {
    const Hsla white{0, 0, 1, 1}, black{0, 0, 0, 1};
    EXPECT_NEAR(contrast_ratio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(white, white), 1.0, 1e-9);
    const Hsla accent = hsla_from_rgba8({0xd7, 0x0a, 0x0f, 255});
    const Hsla bg = hsla_from_rgba8({0xfb, 0xfb, 0xfc, 255});
    EXPECT_EQ(raise_contrast(accent, bg), accent);
    const Hsla grey{0, 0, 0.5f, 0.7f};
    const Hsla raised = raise_contrast(grey, black);
    EXPECT_GE(contrast_ratio(raised, black), 4.5);
    EXPECT_EQ(raised.a, 0.7f);
    EXPECT_EQ(raised.h, grey.h);
}

TEST(ThemeOverrides, ListsEndWithTheCaret) {
    auto light = theme_overrides(false), dark = theme_overrides(true);
    ASSERT_EQ(light.size(), 14u);
    ASSERT_EQ(dark.size(), 29u);
    EXPECT_EQ(light.back(), (ColorPair{"caret", "#d70a0f"}));
    EXPECT_EQ(dark.back(), (ColorPair{"caret", "#cf3236"}));
    AccentTable no_primary = default_accent_colors(false);
    no_primary[1] = {"primary.other", "#000000"};
    EXPECT_EQ(append_accent_overrides({}, no_primary).size(), 6u);
}

TEST(AccentPresets, ColoursWithAlphaOne) {
    EXPECT_EQ(hex(accent_preset_color(0)), "#3b82f6");
    EXPECT_EQ(hex(accent_preset_color(6)), "#13a8a0");
    EXPECT_EQ(accent_preset_color(6).a, 1.0f);
    EXPECT_EQ(accent_preset(7).name, "slate");
}

namespace {
// WCAG 2 contrast computed from the 8-bit colours, independently of the palette's own code: a
// translucent background is laid over the panel background, a translucent foreground over
// that.
double wcag(Rgba8 fg, Rgba8 bg, Rgba8 panel) {
    auto over = [](Rgba8 top, Rgba8 bottom) {
        const double a = top.a / 255.0;
        auto mix = [&](std::uint8_t t, std::uint8_t b) { return t * a + b * (1 - a); };
        return std::array<double, 3>{mix(top.r, bottom.r), mix(top.g, bottom.g),
                                     mix(top.b, bottom.b)};
    };
    auto luminance = [](std::array<double, 3> c) {
        double v[3];
        for (int i = 0; i < 3; ++i) {
            const double s = c[i] / 255.0;
            v[i] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    };
    const auto b = over(bg, panel);
    const Rgba8 b8{std::uint8_t(std::lround(b[0])), std::uint8_t(std::lround(b[1])),
                   std::uint8_t(std::lround(b[2])), 255};
    const double lf = luminance(over(fg, b8)), lb = luminance(b);
    return (std::max(lf, lb) + 0.05) / (std::min(lf, lb) + 0.05);
}
}  // namespace

// Every pair of entries the views draw one on the other keeps its floor in both modes: text at
// 4.5:1 and control edges at 3:1, the greys that were short of it included.
TEST(UiPalette, EveryPairTheViewsUseKeepsItsContrast) {
    const auto& needs = contrast_needs();
    ASSERT_GE(needs.size(), 20u);
    for (bool dark : {false, true}) {
        const UiPalette& p = ui_palette(dark);
        const Rgba8 panel = rgba8_from_hsla(p[pal::panel_background]);
        for (const ContrastNeed& n : needs) {
            const double r =
                wcag(rgba8_from_hsla(p[n.foreground]), rgba8_from_hsla(p[n.background]), panel);
            EXPECT_GE(r, n.minimum) << (dark ? "dark " : "light ") << n.foreground << " on "
                                    << n.background << ": " << r;
        }
    }
    // The pairs named in reports of faint text: grey labels on raised cards and on the
    // deepest background, the off switch's track on a card.
    const auto has = [&](int fg, int bg, double m) {
        return std::any_of(needs.begin(), needs.end(), [&](const ContrastNeed& n) {
            return n.foreground == fg && n.background == bg && n.minimum >= m;
        });
    };
    EXPECT_TRUE(has(pal::tertiary_text, pal::raised_surface, text_contrast));
    EXPECT_TRUE(has(pal::tertiary_text, pal::deepest_background, text_contrast));
    EXPECT_TRUE(has(pal::strong_border, pal::raised_surface, control_contrast));
    EXPECT_TRUE(has(pal::strong_border, pal::deepest_background, control_contrast));
    // A white swatch on the white colour sheet, a black one on the dark sheet.
    EXPECT_TRUE(has(pal::swatch_edge, pal::raised_surface, control_contrast));
    EXPECT_TRUE(has(pal::swatch_edge, pal::panel_background, control_contrast));
}

// The blend used by the palette for translucent colours agrees with the 8-bit oracle.
TEST(Contrast, OverContrastCountsAlpha) {
    const Hsla black_half = hsla_from_rgba8({0, 0, 0, 128});
    const Hsla white{0, 0, 1, 1};
    const double expected = wcag({0, 0, 0, 128}, {255, 255, 255, 255}, {255, 255, 255, 255});
    EXPECT_NEAR(over_contrast(black_half, white), expected, 0.02);
    EXPECT_NEAR(over_contrast(hsla_from_rgba8({0, 0, 0, 255}), white), 21.0, 1e-6);
}

// The theme's muted text (field labels, descriptions, hints) reads at 4.5:1 on every surface of
// its mode, the grey bars and side lists included.
TEST(ThemeOverrides, MutedTextKeepsItsContrast) {
    for (bool dark : {false, true}) {
        std::optional<Rgba8> muted;
        for (const auto& [key, value] : theme_overrides(dark))
            if (key == "muted.foreground") muted = parse_hex_color(value);
        ASSERT_TRUE(muted) << dark;
        const UiPalette& p = ui_palette(dark);
        const Rgba8 panel = rgba8_from_hsla(p[pal::panel_background]);
        for (int bg : {pal::deepest_background, pal::window_background, pal::panel_background,
                       pal::raised_surface})
            EXPECT_GE(wcag(*muted, rgba8_from_hsla(p[bg]), panel), text_contrast)
                << dark << " on " << bg;
        for (const auto& [key, value] : theme_overrides(dark)) {
            if (key != "background" && key != "sidebar.background" && key != "title_bar.background")
                continue;
            EXPECT_GE(wcag(*muted, *parse_hex_color(value), panel), text_contrast)
                << dark << " on " << key;
        }
    }
}
