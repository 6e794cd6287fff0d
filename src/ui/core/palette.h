#pragma once
// The widget library's design tokens: the type scale and the 43-colour palette of each mode.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// Hue, saturation, lightness, alpha, each 0..1 (hue in turns).
struct Hsla {
    float h = 0, s = 0, l = 0, a = 1;
    bool operator==(const Hsla&) const = default;
};

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

Hsla hsla_from_rgba8(Rgba8 c);
Rgba8 rgba8_from_hsla(const Hsla& c);
// "#rrggbb" or "#rrggbbaa"; lower case, alpha only when below 255.
std::string hex_text(Rgba8 c);
// "#" and six or eight hex digits of either case; anything else is none.
std::optional<Rgba8> parse_hex_color(std::string_view text);

struct TypeStyle {
    float size;
    float line_height;
    float weight;
    bool mono = false;
};

namespace type_styles {
inline constexpr TypeStyle small{12, 16, 400};
inline constexpr TypeStyle small_heading{12, 16, 600};
inline constexpr TypeStyle body{13, 18, 400};
inline constexpr TypeStyle body_medium{13, 18, 500};
inline constexpr TypeStyle title{13, 18, 600};
inline constexpr TypeStyle section{14, 19, 600};
inline constexpr TypeStyle reading{14, 20, 400};
inline constexpr TypeStyle heading{15, 20, 600};
inline constexpr TypeStyle large{18, 24, 600};
inline constexpr TypeStyle larger{22, 28, 650};
inline constexpr TypeStyle largest{30, 36, 700};
}  // namespace type_styles

// Theme key and colour text ("#rrggbb" or "#rrggbbaa").
using ColorPair = std::pair<std::string_view, std::string_view>;
using AccentTable = std::array<ColorPair, 6>;

// The built-in accent tables.
const AccentTable& default_accent_colors(bool dark);

// The colour of `key` in `table`, none when absent or not a hex colour.
std::optional<Hsla> accent_table_color(const std::vector<ColorPair>& table, std::string_view key);

inline constexpr int palette_size = 43;

struct UiPalette {
    std::array<Hsla, palette_size> entries;
    bool dark = false;
    const Hsla& operator[](int i) const { return entries[std::size_t(i)]; }
};

// Entry numbers by role.
namespace pal {
enum : int {
    accent = 0,
    accent_hover,
    accent_pressed,
    text_on_accent,
    accent_text,
    accent_tint,
    focus_ring,
    highlight_blue,
    deepest_background,
    window_background,
    panel_background,
    raised_surface,
    canvas_backdrop,
    sunken_fill,
    hover_overlay,
    pressed_overlay,
    divider,
    strong_border,
    primary_text,
    secondary_text,
    tertiary_text,
    faint_text,
    success,
    warning,
    danger,
    info,
    success_tint,
    warning_tint,
    info_tint,
    scrim,
    toast_background,
    toast_text,
    toast_button,
    toast_button_hover,
    toast_alert,
    white,
    selected_segment,
    white_2,
    black_18,
    black_25,
    swatch_outline,
    swatch_inner_outline,
    shadow
};
// The edge around a colour swatch (grids, recent colours, the picker's preview and trigger, the
// colour sheet's chip): a white or a black swatch keeps its outline on a sheet of either mode.
inline constexpr int swatch_edge = strong_border;
}  // namespace pal

// A pair of palette entries the views draw one on the other, and the least contrast the pair
// must keep: 4.5:1 for text, 3:1 for a control's edge or track. A translucent background counts
// as laid over the window background.
struct ContrastNeed {
    int foreground, background;
    double minimum;
};
inline constexpr double text_contrast = 4.5;
inline constexpr double control_contrast = 3.0;
const std::vector<ContrastNeed>& contrast_needs();
// The contrast of `top` laid over `bottom` against `bottom`, alpha counted.
double over_contrast(const Hsla& top, const Hsla& bottom);

// The canvas overlays' own colours, beside the palette: the blue of tool outlines and handles,
// the pixel grid, and the rulers' band and ticks.
struct CanvasOverlayColours {
    Hsla overlay_blue, pixel_grid, ruler_background, ruler_ticks;
};
const CanvasOverlayColours& canvas_overlay_colours(bool dark);

// WCAG 2 contrast of two colours, alpha ignored: 1..21.
double contrast_ratio(const Hsla& a, const Hsla& b);
double relative_luminance(const Hsla& c);
// Moves the lightness in 0.01 steps (at most 100) until 4.5:1 against `background`.
Hsla raise_contrast(Hsla color, const Hsla& background);

UiPalette build_ui_palette(bool dark, const std::vector<ColorPair>& accent_table);
// The palette of a mode with its built-in accent table, built once.
const UiPalette& ui_palette(bool dark);

}  // namespace ui
