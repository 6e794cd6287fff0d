#pragma once
// The toolkit theme on Qt: our own base colour tokens of each mode with the program's
// overrides on top, applied to the application's QPalette. Views read named colours
// ("foreground", "title_bar.background") and the widget palette of the current mode.
#include <QColor>
#include <QHash>
#include <QString>

#include "ui/core/palette.h"

class QApplication;

namespace ui {

struct ThemeConfig {
    QString name;
    bool dark = false;
    QHash<QString, QColor> colors;
    QColor color(const QString& key) const { return colors.value(key, QColor(Qt::magenta)); }
};

// The base configuration of a mode, before any override.
ThemeConfig default_theme(bool dark);
// `base` with each (key, "#rrggbb[aa]") pair applied in order; malformed colours are skipped.
ThemeConfig with_overrides(ThemeConfig base, const std::vector<ColorPair>& overrides,
                           const QString& name);

// The registry's two configurations. Installed once at start; until then the defaults.
void install_themes(ThemeConfig light, ThemeConfig dark);
const ThemeConfig& theme_config(bool dark);

// Applies a mode's configuration to the application's palette and makes it current.
void apply_theme(bool dark);
const ThemeConfig& current_theme();
bool theme_is_dark();
inline QColor theme_color(const QString& key) {
    return current_theme().color(key);
}

// The widget library's palette of the current mode.
const UiPalette& current_ui_palette();
QColor to_qcolor(const Hsla& c);

}  // namespace ui
