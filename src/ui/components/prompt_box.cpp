#include "ui/components/prompt_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "ui/components/assets.h"
#include "ui/components/program_style.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace ui::components {

namespace {

QString icon_path(PromptKind k) {
    switch (k) {
        case PromptKind::warning:
            return QStringLiteral("icons/circle-alert.svg");
        case PromptKind::info:
            return QStringLiteral("icons/info.svg");
        case PromptKind::download:
            return QStringLiteral("icons/download.svg");
    }
    return {};
}

int icon_colour(PromptKind k) {
    switch (k) {
        case PromptKind::warning:
            return pal::warning;
        case PromptKind::info:
            return pal::info;
        case PromptKind::download:
            return pal::accent;
    }
    return pal::primary_text;
}

QMessageBox::Icon fallback_icon(PromptKind k) {
    return k == PromptKind::warning ? QMessageBox::Warning : QMessageBox::Information;
}

// The longest line of `text` in `font`, in px.
int text_width(const QString& text, const QFont& font) {
    // Fractional advances, rounded up and a pixel to spare: the label lays its line out with
    // them, and a column a pixel short would send the last word to a line of its own.
    const QFontMetricsF fm(font);
    qreal w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return int(std::ceil(w)) + 1;
}

}  // namespace

PromptBox::PromptBox(QWidget* window, PromptKind kind) : QMessageBox(window), kind_(kind) {
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (!QApplication::applicationDisplayName().isEmpty())
        setWindowTitle(QApplication::applicationDisplayName());
    restyle();
}

void PromptBox::restyle() {
    if (restyling_) return;
    restyling_ = true;
    const UiPalette& ui = current_ui_palette();
    QPalette p = palette();
    const QColor surface = to_qcolor(ui[pal::raised_surface]);
    const QColor text = to_qcolor(ui[pal::primary_text]);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, surface);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    setPalette(p);
    setAutoFillBackground(true);

    const QPixmap icon =
        icon_pixmap(icon_path(kind_), to_qcolor(ui[icon_colour(kind_)]), 32, devicePixelRatioF());
    if (!icon.isNull())
        setIconPixmap(icon);
    else
        setIcon(fallback_icon(kind_));

    if (auto* l = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        l->setFont(ui_font(type_styles::heading));
    }
    if (auto* l = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        l->setFont(ui_font(type_styles::body));
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, to_qcolor(ui[pal::secondary_text]));
        l->setPalette(lp);
    }
    // The default answer is the filled one; the rest stand back. Escape's answer never fills.
    QAbstractButton* chosen = defaultButton();
    if (!chosen)
        for (QAbstractButton* b : buttons())
            if (buttonRole(b) == AcceptRole || buttonRole(b) == YesRole) {
                chosen = b;
                break;
            }
    for (QAbstractButton* b : buttons())
        if (auto* pb = qobject_cast<QPushButton*>(b)) {
            set_button_variant(pb, b == chosen && b != escapeButton() ? ButtonVariant::Primary
                                                                      : ButtonVariant::Secondary);
            // The box sizes itself from its layout's least sizes, where the toolkit would let
            // an answer shrink below its label and ring: the least is the button's own height.
            pb->setMinimumHeight(pb->sizeHint().height());
        }
    restyling_ = false;
}

void PromptBox::showEvent(QShowEvent* e) {
    restyle();
    // A text column as wide as the longer text, within bounds: the box itself would size a
    // wrapped detail to its narrowest, one word a line.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* detail = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    int wanted = 0;
    if (label) wanted = std::max(wanted, text_width(label->text(), label->font()));
    if (detail && !detail->text().isEmpty())
        wanted = std::max(wanted, text_width(detail->text(), detail->font()));
    const int column = std::clamp(wanted, min_text_width, max_text_width);
    if (detail && !detail->text().isEmpty()) detail->setMinimumWidth(column);
    if (label) {
        label->setWordWrap(true);
        label->setMinimumWidth(column);
    }
    QMessageBox::showEvent(e);
    // The box sizes itself to its text and lets the buttons shrink below their labels: widen it
    // until every answer shows whole.
    if (auto* row = findChild<QDialogButtonBox*>()) {
        int needed = 0, shown = 0;
        for (QAbstractButton* b : row->buttons()) {
            if (!b->isVisibleTo(this)) continue;
            needed += b->sizeHint().width();
            ++shown;
        }
        const int spacing = row->layout() ? std::max(0, row->layout()->spacing()) : 6;
        needed += spacing * std::max(0, shown - 1);
        if (const int short_by = needed - row->contentsRect().width(); short_by > 0) {
            const int w = width() + short_by;
            layout()->activate();
            const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                        : layout()->totalMinimumSize().height();
            setFixedSize(w, h);
        }
    }
    // The toolkit measures a wrapped detail's height before the text column is widened: grow
    // the box until its answers stand inside it.
    if (layout()) {
        layout()->activate();
        const int need =
            std::max(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : 0,
                     layout()->totalMinimumSize().height());
        if (need > height()) setFixedSize(width(), need);
    }
    centre_on_window();
}

void PromptBox::resizeEvent(QResizeEvent* e) {
    QMessageBox::resizeEvent(e);
    // The box settles its height once its labels are laid out: keep it centred meanwhile.
    if (isVisible()) centre_on_window();
}

void PromptBox::paintEvent(QPaintEvent* e) {
    QMessageBox::paintEvent(e);
    // The box's own edge: where no window manager frames it (or frames it in the surface's
    // colour) it would melt into a white window under it.
    QPainter p(this);
    p.setPen(QPen(to_qcolor(current_ui_palette()[pal::strong_border]), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PromptBox::changeEvent(QEvent* e) {
    QMessageBox::changeEvent(e);
    if (e->type() == QEvent::ApplicationPaletteChange) restyle();
}

void PromptBox::centre_on_window() {
    QWidget* w = parentWidget() ? parentWidget()->window() : nullptr;
    if (!w) return;
    const QRect over = w->frameGeometry();
    QRect box(QPoint(0, 0), frameGeometry().size());
    box.moveCenter(over.center());
    if (QScreen* s = w->screen()) {
        const QRect screen = s->availableGeometry();
        box.moveLeft(std::clamp(box.left(), screen.left(),
                                std::max(screen.left(), screen.right() - box.width() + 1)));
        box.moveTop(std::clamp(box.top(), screen.top(),
                               std::max(screen.top(), screen.bottom() - box.height() + 1)));
    }
    move(box.topLeft());
    // Scripts that drive the real window check the place from this line.
    common::log_debug("ui::components",
                      "prompt " + objectName().toStdString() + " " + std::to_string(box.x()) + " " +
                          std::to_string(box.y()) + " " + std::to_string(box.width()) + " " +
                          std::to_string(box.height()));
}

PromptBox* make_prompt(QWidget* window, PromptKind kind) {
    return new PromptBox(window, kind);
}

}  // namespace ui::components
