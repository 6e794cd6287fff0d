/*
 * Shows a document's name and status in two labels, with a badge painted into the space the layout
 * leaves free on the left. The setters for the texts write straight to the labels, while the
 * badge's colour and icon are stored and drawn at the next paint.
 */
#include "ui/chrome/doc_title.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/components/assets.h"
#include "ui/components/fit_label.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace ui::chrome {

namespace {
constexpr int badge_size = 18;
}

DocTitle::DocTitle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("doc-title-row"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The left margin is 4 + 18 + 8 = 30 px: the inset, the badge and the gap before the name. The
    // 4 must match the box's x in paintEvent.
    row->setContentsMargins(4 + badge_size + 8, 0, 0, 0);  // the badge is painted
    row->setSpacing(8);
    name_ = new ui::components::FitLabel(QStringLiteral("doc-title"), this);
    name_->setFont(ui_font(type_styles::title));
    name_->setMaximumWidth(260);
    name_->setMinimumWidth(0);
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(name_, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("doc-status"));
    status_->setFont(ui_font(type_styles::small));
    // A hidden label takes neither width nor spacing in the row.
    status_->hide();
    row->addWidget(status_, 0);
    setMinimumHeight(badge_size);
    badge_ = to_qcolor(current_ui_palette()[pal::accent]);
}

void DocTitle::set_name(const QString& name) {
    name_->set_text(name);
}

QString DocTitle::name() const {
    return name_->text();
}

void DocTitle::set_status(std::optional<QString> status, const QString& key) {
    // No value hides the label and clears its text; an empty string is still a value and leaves it
    // visible.
    status_->setVisible(status.has_value());
    status_->setText(status.value_or(QString()));
    // Kept on the label so that changeEvent can hand the same key back.
    status_->setProperty("state-key", key);
    QPalette p = status_->palette();
    p.setColor(QPalette::WindowText, to_qcolor(current_ui_palette()[pal::secondary_text]));
    status_->setPalette(p);
}

void DocTitle::set_badge(const QColor& colour, const QString& icon_path) {
    badge_ = colour;
    icon_ = icon_path;
    update();
}

void DocTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Halved as a real number, so a 21 px high row puts the badge at 1.5, not 1.
    const QRectF box(4, (height() - badge_size) / 2.0, badge_size, badge_size);
    p.setPen(Qt::NoPen);
    p.setBrush(badge_);
    p.drawRoundedRect(box, 4, 4);
    if (!icon_.isEmpty()) {
        const QPixmap pm = icon_pixmap(icon_, to_qcolor(current_ui_palette()[pal::white]), 12,
                                       devicePixelRatioF());
        // The 12 px icon in the 18 px badge leaves 3 px on each side.
        p.drawPixmap(QPointF(box.x() + 3, box.y() + 3), pm);
    }
}

// The status label holds a colour copied from the palette, so a palette change goes back through
// set_status to fetch the new one. That sets the palette of the child label, not of this widget,
// so it does not lead back here.
void DocTitle::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        set_status(status_->isVisible() ? std::optional(status_->text()) : std::nullopt,
                   status_->property("state-key").toString());
    QWidget::changeEvent(e);
}

}  // namespace ui::chrome
