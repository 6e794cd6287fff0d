/*
 * Shows a window-modal dialog whose logo, name and version labels are stacked in one centred
 * column. The constructor creates the labels and sets their fonts, then refresh() fills in what
 * depends on language, theme or screen scale; changeEvent runs it again when the language or
 * palette changes.
 */
#include "ui/logo/about_box.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "common/version.h"
#include "l10n/l10n.h"
#include "l10n/shell_texts.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/text_format.h"
#include "ui/logo/logo.h"

namespace ui::logo {

using common::qt::qs;

std::string about_version_line() {
    return l10n::fill_placeholders(l10n::shell().version, {{"version", common::program_version}});
}

AboutBox::AboutBox(std::string display_name, QWidget* parent)
    : QDialog(parent), display_name_(std::move(display_name)) {
    setObjectName(QStringLiteral("about-box"));
    setModal(true);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto* col = new QVBoxLayout(this);
    col->setAlignment(Qt::AlignHCenter);
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("about-logo"));
    logo_->setFixedSize(64, 64);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("about-name"));
    name_->setFont(ui::ui_font(ui::TypeStyle{17, 22, 600}));
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("about-version"));
    version_->setFont(ui::ui_font(ui::type_styles::small));
    for (QLabel* l : {logo_, name_, version_}) {
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l, 0, Qt::AlignHCenter);
    }
    refresh();
}

void AboutBox::refresh() {
    setWindowTitle(qs(l10n::fill_placeholders(l10n::shell().about_app, {{"app", display_name_}})));
    // On failure the label keeps its fixed 64 px square, so the rows below do not move.
    if (const auto logo = logo_image(64, devicePixelRatioF())) {
        QPixmap pm = QPixmap::fromImage(*logo);
        // At a ratio of 2 the image is 128 px wide; the ratio set here makes it cover 64 logical
        // px and not overflow the label.
        pm.setDevicePixelRatio(devicePixelRatioF());
        logo_->setPixmap(pm);
    }
    name_->setText(qs(display_name_));
    version_->setText(qs(about_version_line()));
    // The colours go into the labels' palettes, not the dialog's, so this does not send the dialog
    // another PaletteChange and loop.
    QPalette p = name_->palette();
    p.setColor(QPalette::WindowText, ui::theme_color(QStringLiteral("foreground")));
    name_->setPalette(p);
    p.setColor(QPalette::WindowText, ui::theme_color(QStringLiteral("muted.foreground")));
    version_->setPalette(p);
}

void AboutBox::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::PaletteChange) refresh();
    QDialog::changeEvent(e);
}

}  // namespace ui::logo
