/*
 * Keeps a light and a dark colour configuration and a flag for the current mode, and hands both to
 * the rest of the interface. Each configuration starts from a base table; with_overrides lays the
 * program's colours over it and install_themes stores the result. apply_theme sets the flag and
 * builds the application's QPalette from the named colours. Code that paints for itself reads
 * current_theme or current_ui_palette, which follow the same flag, so it has to repaint after a
 * switch.
 */
#include "ui/components/theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "common/qt/qstring.h"
#include "ui/components/program_style.h"

namespace ui {

namespace {
struct Registry {
    ThemeConfig light = default_theme(false);
    ThemeConfig dark = default_theme(true);
    bool current_dark = false;
};
// Built on first use with both default themes, so colour lookups work before install_themes has
// run.
Registry& registry() {
    static Registry r;
    return r;
}

// Neutral zinc greys with a dark accent; the program's overrides replace most of what shows.
const char* const light_base[][2] = {
    {"background", "#ffffff"},
    {"foreground", "#09090b"},
    {"muted.background", "#f4f4f5"},
    {"muted.foreground", "#71717a"},
    {"border", "#e4e4e7"},
    {"input.border", "#e4e4e7"},
    {"popover.background", "#ffffff"},
    {"popover.foreground", "#09090b"},
    {"accent.background", "#f4f4f5"},
    {"accent.foreground", "#18181b"},
    {"secondary.background", "#f4f4f5"},
    {"secondary.foreground", "#18181b"},
    {"title_bar.background", "#ffffff"},
    {"title_bar.border", "#e4e4e7"},
    {"sidebar.background", "#fafafa"},
    {"sidebar.border", "#e4e4e7"},
    {"sidebar.accent.background", "#f4f4f5"},
    {"primary.background", "#18181b"},
    {"primary.foreground", "#fafafa"},
    {"primary.hover.background", "#27272a"},
    {"primary.active.background", "#3f3f46"},
    {"danger.background", "#ef4444"},
    {"danger.foreground", "#ffffff"},
    {"danger.hover.background", "#f05252"},
    {"danger.active.background", "#dc2626"},
    {"button.danger.background", "#ef4444"},
    {"button.danger.foreground", "#ffffff"},
    {"button.danger.hover.background", "#f05252"},
    {"button.danger.active.background", "#dc2626"},
    {"success.background", "#22c55e"},
    {"ring", "#18181b"},
    {"selection.background", "#3b82f640"},
    {"caret", "#09090b"},
    {"overlay", "#00000030"},
};
// Holds the same keys as the light table. A key present in one table alone would come out magenta
// in the other mode, the fallback of ThemeConfig::color.
const char* const dark_base[][2] = {
    {"background", "#09090b"},
    {"foreground", "#fafafa"},
    {"muted.background", "#27272a"},
    {"muted.foreground", "#a1a1aa"},
    {"border", "#27272a"},
    {"input.border", "#27272a"},
    {"popover.background", "#18181b"},
    {"popover.foreground", "#fafafa"},
    {"accent.background", "#27272a"},
    {"accent.foreground", "#fafafa"},
    {"secondary.background", "#27272a"},
    {"secondary.foreground", "#fafafa"},
    {"title_bar.background", "#09090b"},
    {"title_bar.border", "#27272a"},
    {"sidebar.background", "#18181b"},
    {"sidebar.border", "#27272a"},
    {"sidebar.accent.background", "#27272a"},
    {"primary.background", "#fafafa"},
    {"primary.foreground", "#18181b"},
    {"primary.hover.background", "#e4e4e7"},
    {"primary.active.background", "#d4d4d8"},
    {"danger.background", "#dc2626"},
    {"danger.foreground", "#ffffff"},
    {"danger.hover.background", "#ef4444"},
    {"danger.active.background", "#b91c1c"},
    {"button.danger.background", "#dc2626"},
    {"button.danger.foreground", "#ffffff"},
    {"button.danger.hover.background", "#ef4444"},
    {"button.danger.active.background", "#b91c1c"},
    {"success.background", "#16a34a"},
    {"ring", "#d4d4d8"},
    {"selection.background", "#3b82f660"},
    {"caret", "#fafafa"},
    {"overlay", "#00000060"},
};

// Text that does not parse gives an invalid QColor, which with_overrides tests for.
QColor parse(std::string_view text) {
    auto c = parse_hex_color(text);
    if (!c) return {};
    return QColor(c->r, c->g, c->b, c->a);
}
}  // namespace

QColor to_qcolor(const Hsla& h) {
    const Rgba8 c = rgba8_from_hsla(h);
    return QColor(c.r, c.g, c.b, c.a);
}

ThemeConfig default_theme(bool dark) {
    ThemeConfig t;
    t.dark = dark;
    t.name = dark ? QStringLiteral("Default Dark") : QStringLiteral("Default Light");
    if (dark)
        for (const auto& kv : dark_base) t.colors.insert(kv[0], parse(kv[1]));
    else
        for (const auto& kv : light_base) t.colors.insert(kv[0], parse(kv[1]));
    return t;
}

// Takes the base by value and returns the changed copy, so the caller's configuration stays as it
// was. The mode flag is carried over from the base.
ThemeConfig with_overrides(ThemeConfig base, const std::vector<ColorPair>& overrides,
                           const QString& name) {
    base.name = name;
    for (const auto& [key, text] : overrides) {
        QColor c = parse(text);
        // A malformed value leaves the colour set so far in place rather than replacing it with an
        // invalid one.
        if (!c.isValid()) continue;
        // A later pair with the same key wins, and a key the base lacks is added.
        base.colors.insert(common::qt::qs(key), c);
    }
    return base;
}

// Replaces the stored configurations but not the application's palette, so an apply_theme call
// must follow for the new colours to reach it.
void install_themes(ThemeConfig light, ThemeConfig dark) {
    registry().light = std::move(light);
    registry().dark = std::move(dark);
}

// The reference points into the registry: after install_themes it shows the new contents. Copy the
// configuration to keep the old one.
const ThemeConfig& theme_config(bool dark) {
    return dark ? registry().dark : registry().light;
}
const ThemeConfig& current_theme() {
    return theme_config(registry().current_dark);
}
bool theme_is_dark() {
    return registry().current_dark;
}
const UiPalette& current_ui_palette() {
    return ui_palette(registry().current_dark);
}

// The flag is set first because current_theme picks its configuration by it.
void apply_theme(bool dark) {
    registry().current_dark = dark;
    const ThemeConfig& t = current_theme();
    // Starts from a fresh palette, so nothing set for the previous mode carries over.
    QPalette p;
    auto set = [&](QPalette::ColorRole role, const char* key) {
        p.setColor(QPalette::All, role, t.color(key));
    };
    set(QPalette::Window, "background");
    set(QPalette::WindowText, "foreground");
    set(QPalette::Base, "background");
    set(QPalette::AlternateBase, "muted.background");
    set(QPalette::Text, "foreground");
    set(QPalette::Button, "secondary.background");
    set(QPalette::ButtonText, "secondary.foreground");
    set(QPalette::Highlight, "primary.background");
    set(QPalette::HighlightedText, "primary.foreground");
    set(QPalette::ToolTipBase, "popover.background");
    set(QPalette::ToolTipText, "popover.foreground");
    set(QPalette::PlaceholderText, "muted.foreground");
    set(QPalette::Link, "primary.background");
    set(QPalette::Mid, "border");
    set(QPalette::Dark, "border");
    // These come after the loop-like run of `set` calls, which write all colour groups; placed
    // earlier, the disabled colours would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.color("muted.foreground"));
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.color("muted.foreground"));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.color("muted.foreground"));
    // Without an application object the mode is still recorded, but there is no palette or window
    // to update.
    if (qApp) {
        // The style first: installing one hands the application's palette to it.
        components::install_program_style();
        QApplication::setPalette(p);
        // Widgets that paint from current_ui_palette do not take their colours from QPalette, so a
        // repaint is requested for the windows as well.
        for (QWidget* w : QApplication::topLevelWidgets()) w->update();
    }
}

}  // namespace ui
