/*
 * Converts colours between 8-bit sRGB and HSL, measures their contrast and builds the palette of
 * each mode. Hex text is parsed to bytes and then to HSL, the form in which lightness and alpha
 * are adjusted; contrast goes back through hsl_to_rgb() to unrounded channels. build_ui_palette()
 * takes the accent from a table, copies the fixed entries and derives the accent text, tint and
 * focus ring, in an order that matters because later entries read earlier ones. ui_palette() keeps
 * one finished palette per mode.
 */
#include "ui/core/palette.h"

#include <algorithm>
#include <cmath>

#include "common/hue.h"
#include "common/luma.h"

namespace ui {

Hsla hsla_from_rgba8(Rgba8 c) {
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsla o;
    o.a = c.a / 255.0f;
    o.l = (mx + mn) / 2;
    // Greys, black and white leave here with hue and saturation 0. Past this line d is above zero,
    // and neither divisor of the saturation can be zero.
    if (mx == mn) return o;
    const float d = mx - mn;
    o.s = o.l < 0.5f ? d / (2 * o.l) : d / (2 - 2 * o.l);
    // When red leads and green is below blue, adding 6 keeps the hue positive: #ff0080 gives 6 -
    // 0.502 = 5.498, a hue of 0.916.
    float h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    o.h = h / 6;
    return o;
}

namespace {
void hsl_to_rgb(const Hsla& c, double& r, double& g, double& b) {
    const double chroma = (1 - std::fabs(2 * double(c.l) - 1)) * c.s;
    double hp = double(c.h) * 6;
    // Wraps the hue into one turn, so 1 counts as 0 and -0.25 as 0.75, before the sector is taken
    // from it.
    hp = hp - 6 * std::floor(hp / 6);
    const double x = chroma * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    const auto [r1, g1, b1] = common::hue_sector_rgb(int(std::floor(hp)), chroma, x);
    const double m = c.l - chroma / 2;
    r = std::clamp(r1 + m, 0.0, 1.0);
    g = std::clamp(g1 + m, 0.0, 1.0);
    b = std::clamp(b1 + m, 0.0, 1.0);
}
std::uint8_t to8(double v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}
}  // namespace

Rgba8 rgba8_from_hsla(const Hsla& c) {
    double r, g, b;
    hsl_to_rgb(c, r, g, b);
    return {to8(r), to8(g), to8(b), to8(c.a)};
}

std::string hex_text(Rgba8 c) {
    static const char* d = "0123456789abcdef";
    std::string s = "#";
    auto put = [&](std::uint8_t v) {
        s += d[v >> 4];
        s += d[v & 15];
    };
    put(c.r), put(c.g), put(c.b);
    if (c.a != 255) put(c.a);
    return s;
}

std::optional<Rgba8> parse_hex_color(std::string_view t) {
    if (t.empty() || t[0] != '#' || (t.size() != 7 && t.size() != 9)) return std::nullopt;
    // Eight digits fill the 32 bits exactly, so the length test above also rules out overflow. Red
    // starts at bit 16 with six digits and at bit 24 with eight, hence the two unpackings below.
    std::uint32_t v = 0;
    for (char ch : t.substr(1)) {
        int n;
        if (ch >= '0' && ch <= '9')
            n = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            n = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            n = ch - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + std::uint32_t(n);
    }
    if (t.size() == 7)
        return Rgba8{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255};
    return Rgba8{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                 std::uint8_t(v)};
}

const AccentTable& default_accent_colors(bool dark) {
    static const AccentTable dark_table = {{{"primary.active.background", "#c42d31"},
                                            {"primary.background", "#cf3236"},
                                            {"primary.foreground", "#ffffff"},
                                            {"primary.hover.background", "#d93a3e"},
                                            {"ring", "#e0474b99"},
                                            {"selection.background", "#cf32364d"}}};
    static const AccentTable light_table = {{{"primary.active.background", "#ad080c"},
                                             {"primary.background", "#d70a0f"},
                                             {"primary.foreground", "#ffffff"},
                                             {"primary.hover.background", "#c2090d"},
                                             {"ring", "#d70a0f80"},
                                             {"selection.background", "#d70a0f29"}}};
    return dark ? dark_table : light_table;
}

// The first entry with the key decides: if its text is no colour the result is none, even when a
// later duplicate would parse.
std::optional<Hsla> accent_table_color(const std::vector<ColorPair>& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) {
            auto c = parse_hex_color(v);
            if (!c) return std::nullopt;
            return hsla_from_rgba8(*c);
        }
    return std::nullopt;
}

// Channels are turned from sRGB encoding into linear light before they are weighted: 0.5 counts as
// about 0.214. Alpha plays no part.
double relative_luminance(const Hsla& c) {
    double rgb[3];
    hsl_to_rgb(c, rgb[0], rgb[1], rgb[2]);
    for (double& v : rgb) v = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    return common::rec709_luma(rgb[0], rgb[1], rgb[2]);
}

double contrast_ratio(const Hsla& a, const Hsla& b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background alone decides the direction. At the turning point of 0.18, black gives 0.23 /
// 0.05 = 4.6 and white 1.05 / 0.23 = 4.57, so the chosen end of the lightness range is far enough
// away to reach 4.5. A colour that already has enough contrast comes back unchanged.
Hsla raise_contrast(Hsla color, const Hsla& background) {
    const float step = relative_luminance(background) > 0.18 ? -0.01f : 0.01f;
    for (int i = 0; i < 100; ++i) {
        if (contrast_ratio(color, background) >= 4.5) break;
        color.l = std::clamp(color.l + step, 0.0f, 1.0f);
    }
    return color;
}

namespace {
// Fixed entries 7..42 of each mode, as 8-bit sRGB with alpha. The greys of text and control
// edges keep the contrast the views need on every surface (see contrast_needs).
constexpr const char* fixed_dark[] = {
    "#4b8dff",   "#141416",   "#222225",   "#1b1b1e",   "#2a2a2e",   "#111113",
    "#00000047", "#ffffff12", "#ffffff1f", "#2e2e33",   "#74747c",   "#f4f4f5",
    "#b4b4bc",   "#94949d",   "#5c5c63",   "#3ecf7a",   "#f0b429",   "#ff6b62",
    "#6aa5ff",   "#3ecf7a24", "#f0b42924", "#6aa5ff24", "#0000007a", "#2f2f33",
    "#f4f4f5",   "#ffffff1a", "#ffffff2e", "#ff6b62",   "#ffffff",   "#ffffff21",
    "#ffffff",   "#0000002e", "#00000040", "#3a3a3f",   "#2c2c30",   "#00000040"};
constexpr const char* fixed_light[] = {
    "#2f7bf6",   "#ececef",   "#f6f6f7",   "#fbfbfc",   "#ffffff",   "#e4e4e8",
    "#0000000d", "#18181b0f", "#18181b1c", "#e4e4e7",   "#85858d",   "#18181b",
    "#52525b",   "#66666f",   "#a1a1aa",   "#117b37",   "#9c5800",   "#c4231b",
    "#2457d6",   "#16803c1a", "#e08c0024", "#2457d61a", "#0000005c", "#1f1f22",
    "#f4f4f5",   "#ffffff1a", "#ffffff2e", "#ff6b62",   "#ffffff",   "#ffffff",
    "#ffffff",   "#0000002e", "#00000040", "#ffffff",   "#e6e6ea",   "#0000000d"};
// Position is the only link to a role: string i becomes entry 7 + i, so index 3 is
// panel_background (10). A role added or moved in the enum needs the same change in both arrays;
// this check notices a wrong count but not a wrong order.
static_assert(std::size(fixed_dark) == 36 && std::size(fixed_light) == 36);

// Contrast of `top` blended over `bottom` against `bottom`, in unrounded sRGB.
double blended_contrast(const Hsla& top, const Hsla& bottom) {
    double t[3], b[3];
    hsl_to_rgb(top, t[0], t[1], t[2]);
    hsl_to_rgb(bottom, b[0], b[1], b[2]);
    auto lum = [](const double* c) {
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = c[i] <= 0.03928 ? c[i] / 12.92 : std::pow((c[i] + 0.055) / 1.055, 2.4);
        return common::rec709_luma(v[0], v[1], v[2]);
    };
    // The blend is made on the encoded sRGB channels, and only its result is turned into light. An
    // opaque top gives the same figure as contrast_ratio(), a fully transparent one gives 1. The
    // bottom's own alpha is ignored.
    double m[3];
    for (int i = 0; i < 3; ++i) m[i] = b[i] * (1 - top.a) + t[i] * top.a;
    const double lm = lum(m), lb = lum(b);
    return (std::max(lm, lb) + 0.05) / (std::min(lm, lb) + 0.05);
}
}  // namespace

double over_contrast(const Hsla& top, const Hsla& bottom) {
    return blended_contrast(top, bottom);
}

const std::vector<ContrastNeed>& contrast_needs() {
    static const std::vector<ContrastNeed> needs = [] {
        std::vector<ContrastNeed> v;
        const int surfaces[] = {pal::deepest_background, pal::window_background,
                                pal::panel_background, pal::raised_surface};
        // Text in every weight of grey on every surface, and on the sunken wells of panels.
        for (int text : {pal::primary_text, pal::secondary_text, pal::tertiary_text}) {
            for (int s : surfaces) v.push_back({text, s, text_contrast});
            v.push_back({text, pal::sunken_fill, text_contrast});
        }
        for (int s : {pal::window_background, pal::panel_background, pal::raised_surface})
            v.push_back({pal::accent_text, s, text_contrast});
        v.push_back({pal::toast_text, pal::toast_background, text_contrast});
        v.push_back({pal::text_on_accent, pal::accent, text_contrast});
        // Status words on the panels and on their own tints.
        for (auto [status, tint] :
             {std::pair{pal::success, pal::success_tint},
              std::pair{pal::warning, pal::warning_tint}, std::pair{pal::info, pal::info_tint}}) {
            v.push_back({status, pal::panel_background, text_contrast});
            v.push_back({status, tint, text_contrast});
        }
        v.push_back({pal::danger, pal::panel_background, text_contrast});
        // Control edges and tracks: an off switch, a check box, a field's border.
        for (int s : surfaces) v.push_back({pal::strong_border, s, control_contrast});
        // A swatch's edge on the sheets and popovers (raised) and the panels it sits in.
        for (int s : {pal::raised_surface, pal::panel_background})
            v.push_back({pal::swatch_edge, s, control_contrast});
        return v;
    }();
    return needs;
}

UiPalette build_ui_palette(bool dark, const std::vector<ColorPair>& table) {
    UiPalette p;
    p.dark = dark;
    const Hsla fallback =
        dark ? hsla_from_rgba8({0xcf, 0x32, 0x36, 255}) : hsla_from_rgba8({0xd7, 0x0a, 0x0f, 255});
    const Hsla accent = accent_table_color(table, "primary.background").value_or(fallback);
    // Used where the table gives no hover or pressed colour: an accent of lightness 0.50 yields
    // 0.54 and 0.47 in dark mode, 0.44 and 0.38 in light mode.
    auto shifted = [&](float d) {
        Hsla c = accent;
        c.l = std::clamp(c.l + d, 0.0f, 1.0f);
        return c;
    };
    p.entries[pal::accent] = accent;
    p.entries[pal::accent_hover] = accent_table_color(table, "primary.hover.background")
                                       .value_or(shifted(dark ? 0.04f : -0.06f));
    p.entries[pal::accent_pressed] = accent_table_color(table, "primary.active.background")
                                         .value_or(shifted(dark ? -0.03f : -0.12f));
    const Hsla white{0, 0, 1, 1};
    const Hsla near_black = hsla_from_rgba8({0x11, 0x11, 0x13, 255});
    // White wins whenever it reaches 4.5, even if the near-black would contrast more. Near-black
    // is taken only when white falls short and is also the weaker of the two.
    const double w = contrast_ratio(white, accent);
    p.entries[pal::text_on_accent] =
        (w >= 4.5 || w >= contrast_ratio(near_black, accent)) ? white : near_black;
    const auto& fixed = dark ? fixed_dark : fixed_light;
    // The parse result is used unchecked, so every string in the fixed arrays must be a valid hex
    // colour. This loop runs before the accent text and the ring are derived, because both read
    // surfaces written here.
    for (int i = 0; i < 36; ++i)
        p.entries[std::size_t(7 + i)] = hsla_from_rgba8(*parse_hex_color(fixed[i]));
    // The second call starts from the first one's result. Panel and raised surface are both dark
    // or both light, so the two calls move the lightness the same way and the second does not undo
    // the first.
    p.entries[pal::accent_text] =
        raise_contrast(raise_contrast(accent, p[pal::panel_background]), p[pal::raised_surface]);
    Hsla tint = accent;
    tint.a *= dark ? 0.24f : 0.12f;
    p.entries[pal::accent_tint] = tint;
    Hsla ring = p[pal::accent_text];
    ring.a = 0.55f * ring.a;
    // Raises the ring's opacity by 0.05 at a time, from 0.55 for an opaque accent, until it
    // reaches 3:1 on all three surfaces. Full opacity ends the loop too, since nothing is left to
    // raise.
    while (true) {
        bool all = true;
        for (int bg : {pal::window_background, pal::panel_background, pal::raised_surface})
            if (blended_contrast(ring, p[bg]) < 3) {
                all = false;
                break;
            }
        if (all || ring.a >= 1.0f) break;
        ring.a = std::min(1.0f, ring.a + 0.05f);
    }
    p.entries[pal::focus_ring] = ring;
    return p;
}

const UiPalette& ui_palette(bool dark) {
    auto make = [](bool d) {
        const auto& t = default_accent_colors(d);
        return build_ui_palette(d, std::vector<ColorPair>(t.begin(), t.end()));
    };
    // The first call builds both palettes, whichever mode it asks for; the returned references
    // stay valid until the program ends.
    static const UiPalette dark_palette = make(true);
    static const UiPalette light_palette = make(false);
    return dark ? dark_palette : light_palette;
}

}  // namespace ui

namespace ui {

const CanvasOverlayColours& canvas_overlay_colours(bool dark) {
    // Each row is hue, saturation, lightness and alpha, in the field order of the struct, so
    // reordering the fields means reordering the rows of both sets.
    static const CanvasOverlayColours dark_set{{0.605556f, 1.0f, 0.647059f, 1},
                                               {2.0f / 3, 0.0333333f, 0.470588f, 1},
                                               {2.0f / 3, 0.0422535f, 0.139216f, 1},
                                               {2.0f / 3, 0.0418605f, 0.578431f, 1}};
    static const CanvasOverlayColours light_set{{0.603015f, 0.917051f, 0.574510f, 1},
                                                {2.0f / 3, 0.0366972f, 0.572549f, 1},
                                                {2.0f / 3, 0.0588236f, 0.966667f, 1},
                                                {2.0f / 3, 0.0403587f, 0.437255f, 1}};
    return dark ? dark_set : light_set;
}

}  // namespace ui
