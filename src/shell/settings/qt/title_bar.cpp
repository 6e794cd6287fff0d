// The settings window's title bar.
#include <QHBoxLayout>
#include <QLabel>

#include "l10n/shell_texts.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/settings_window.h"
#include "ui/components/theme.h"

namespace shell::settings::qt {

using pages::q;

QWidget* make_settings_title_bar(QWidget* window) {
    auto* bar = new QWidget(window);
    bar->setObjectName("settings-title-bar");
    bar->setFixedHeight(40);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, ui::theme_color("title_bar.background"));
    bar->setPalette(pal);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 0, 16, 0);
    auto* label = new QLabel(q(l10n::shell().settings), bar);
    label->setObjectName("settings-title");
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    h->addWidget(label);
    h->addStretch(1);
    return bar;
}

}  // namespace shell::settings::qt
