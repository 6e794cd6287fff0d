// The settings window's title bar: the program's own, as on the editor's window, with the
// caption buttons and the caption area that moves the window, and "Settings" in its middle.
#include <QLabel>

#include "l10n/shell_texts.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/settings_window.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/theme.h"

namespace shell::settings::qt {

using pages::qs;

QWidget* make_settings_title_bar(QWidget* window) {
    auto* bar = new ui::chrome::TitleBar({}, window);
    bar->setObjectName("settings-title-bar");
    auto* label = new QLabel(qs(l10n::shell().settings));
    label->setObjectName("settings-title");
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    bar->set_title(label);
    return bar;
}

}  // namespace shell::settings::qt
