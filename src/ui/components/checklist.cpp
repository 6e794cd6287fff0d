/*
 * Shows a guide's steps as a card that can float over another widget. New items throw away the old
 * rows and build new ones, with colours taken from the palette at that moment, and the card is
 * then measured and placed again. Clicks and keys on a row reach the step handler with the row's
 * index, while the close button and the Done button share the close handler. Once follow() has
 * named an area, place() alone decides position, size and visibility, driven by the area's events;
 * without an area the card sizes itself and is shown as asked.
 */
#include "ui/components/checklist.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "common/qt/qstring.h"
#include "l10n/ui_texts.h"
#include "ui/components/activation_key.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {
namespace {

// The function can share its name with the namespace pal, because a name before :: is looked up
// among namespaces and types only. The palette is read at each call, so paint handlers follow a
// new one at their next paint, while label colours set in rebuild() stay until the next rebuild.
QColor pal(int role) {
    return to_qcolor(current_ui_palette()[role]);
}
using common::qt::qs;

// The 28 x 28 close button: Enter or Space without a modifier closes, like a click.
class CloseButton : public QAbstractButton {
  public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("close"));
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(qs(l10n::ui().close_guide));
        // The text is fetched inside the callback, so it is in the language in use when the tip is
        // asked for.
        set_tip(this, [] { return Tip{std::string(l10n::ui().close_guide), {}, {}, {}}; });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            p.setPen(QPen(pal(pal::focus_ring), 2));
            // Inset by one pixel because the 2 pixel pen is centred on its path: it then covers
            // pixels 0 to 2 and is not cut at the widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal(pal::hover_overlay));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor c = underMouse() ? pal(pal::primary_text) : pal(pal::secondary_text);
        // 6 is (28 - 16) / 2, which centres the icon.
        p.drawPixmap(6, 6, icon_pixmap(QStringLiteral("icons/x.svg"), c, 16, devicePixelRatioF()));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (is_activation_key(e)) {
            e->accept();
            click();
            return;
        }
        e->ignore();
    }
    // The press has already acted, so the release goes to the parent and not to the base class.
    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }
};

// Makes the round badge in front of a step: a check mark for a finished one, otherwise its number
// counted from 1, so index 0 gives "step-1" and the text 1. The kind is also kept as a property,
// readable from outside without looking at the style.
QLabel* marker(QWidget* parent, ChecklistMarker kind, std::size_t index) {
    auto* m = new QLabel(parent);
    m->setObjectName(QStringLiteral("step-%1").arg(index + 1));
    m->setProperty("marker", int(kind));
    m->setFixedSize(20, 20);
    m->setAlignment(Qt::AlignCenter);
    m->setFont(ui_font({12, 16, 600}));
    const QColor fg =
        kind == ChecklistMarker::Current ? pal(pal::primary_text) : pal(pal::secondary_text);
    // A radius of 10 on a 20 pixel square makes a circle. The fill is written as HexArgb because
    // plain name() would drop its alpha.
    QString style = kind == ChecklistMarker::Current
                        ? QStringLiteral("border: 2px solid %1; border-radius: 10px; color: %1;")
                              .arg(pal(pal::primary_text).name())
                        : QStringLiteral("background: %1; border-radius: 10px; color: %2;")
                              .arg(pal(pal::sunken_fill).name(QColor::HexArgb), fg.name());
    m->setStyleSheet(style);
    if (kind == ChecklistMarker::Check)
        m->setPixmap(
            icon_pixmap(QStringLiteral("icons/check.svg"), fg, 12, parent->devicePixelRatioF()));
    else
        m->setText(QString::number(index + 1));
    return m;
}

// A step's row that leads to the step's work: a click, or Enter or Space while it has the
// focus, takes the road; hovered or focused it shows as a button does.
class StepRow : public QWidget {
  public:
    StepRow(QWidget* parent, std::function<void()> take) : QWidget(parent), take_(std::move(take)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // An idle row paints nothing, so the card's own surface shows through.
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(-4, 0, 4, 0);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal(pal::hover_overlay));
            p.drawRoundedRect(r, 6, 6);
        }
        if (hasFocus()) {
            p.setPen(QPen(pal(pal::focus_ring), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    // QWidget ignores a press by default, which would hand it to the parent, and the release with
    // it. Accepting it makes this row receive the release.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the row cancels the click. Nothing may follow take_() that relies on
        // this row still being shown, since the handler can replace the rows.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) take_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (is_activation_key(e)) {
            e->accept();
            take_();
            return;
        }
        QWidget::keyPressEvent(e);
    }

  private:
    std::function<void()> take_;
};

// The line under a step's label that names its road ("Soften"), with the road's icon.
QHBoxLayout* road_line(QWidget* row, const ChecklistItem& item) {
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    const QColor fg = pal(pal::secondary_text);
    if (!item.road_icon.empty()) {
        auto* icon = new QLabel(row);
        icon->setPixmap(icon_pixmap(qs(item.road_icon), fg, 12, row->devicePixelRatioF()));
        line->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* name = new QLabel(qs(item.road), row);
    name->setObjectName(row->objectName() + QStringLiteral("-road"));
    name->setFont(ui_font(type_styles::small));
    QPalette np = name->palette();
    np.setColor(QPalette::WindowText, fg);
    name->setPalette(np);
    line->addWidget(name, 1);
    return line;
}

}  // namespace

Checklist::Checklist(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setFixedWidth(int(checklist_width));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 14, 14, 14);
    column_->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(id + QStringLiteral("-title"));
    title_->setWordWrap(true);
    title_->setFont(ui_font(type_styles::title));
    header->addWidget(title_, 1);
    auto* close = new CloseButton(this);
    // Looked up at the click, so set_on_close() may come after construction.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (on_close_) on_close_();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column_->addLayout(header);
    // Comes last because it uses title_ and column_. The item list is still empty, so this makes
    // an empty rows_ widget and colours the title.
    rebuild();
}

void Checklist::set_title(const QString& title) {
    title_->setText(title);
}

void Checklist::set_items(std::vector<ChecklistItem> items) {
    items_ = std::move(items);
    rebuild();
}

void Checklist::rebuild() {
    // The rebuild may run inside a click on one of these rows or on the Done button, so they are
    // deleted later, from the event loop, not here. Hiding them at once takes them out of the
    // layout's height. Until they are gone, old and new rows can carry the same object names.
    if (rows_) {
        rows_->hide();
        rows_->deleteLater();
    }
    QPalette tp = title_->palette();
    tp.setColor(QPalette::WindowText, pal(pal::primary_text));
    title_->setPalette(tp);
    rows_ = new QWidget(this);
    auto* v = new QVBoxLayout(rows_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    const std::optional<std::size_t> current = checklist_current(items_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ChecklistItem& item = items_[i];
        QWidget* row = nullptr;
        if (item.road.empty()) {
            row = new QWidget(rows_);
        } else {
            // The handler may set new items, and so rebuild the rows, from inside the click.
            row = new StepRow(rows_, [this, i] {
                if (on_step_) on_step_(i);
            });
            // The road is copied because `item` refers into items_, which the next set_items()
            // replaces while the tip callback may still exist.
            set_tip(row, [road = item.road] { return Tip{road, {}, {}, {}}; });
        }
        // A step without a key is named by its position, so its name changes when steps are added
        // before it.
        row->setObjectName(objectName() + QStringLiteral("-step-") +
                           (item.key.empty() ? QString::number(i + 1) : qs(item.key)));
        row->setAccessibleName(qs(item.label));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 5, 0, 5);
        h->setSpacing(10);
        h->addWidget(marker(row, checklist_marker(items_, i), i), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setContentsMargins(0, 0, 0, 0);
        text->setSpacing(2);
        auto* label = new QLabel(qs(item.label), row);
        label->setWordWrap(true);
        label->setFont(ui_font(type_styles::body));
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText,
                    item.done ? pal(pal::secondary_text) : pal(pal::primary_text));
        label->setPalette(lp);
        text->addWidget(label);
        // The current step says where it is done, unless its label says it already: the one
        // way to a tool the rail does not show.
        if (!item.road.empty() && current == i && item.road != item.label)
            text->addLayout(road_line(row, item));
        h->addLayout(text, 1);
        v->addWidget(row);
    }
    // Done does just what the close button does.
    if (checklist_all_done(items_)) {
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(0, 6, 0, 0);
        footer->addStretch(1);
        auto* done = new Button(objectName() + QStringLiteral("-done"), ButtonVariant::Primary,
                                ButtonSize::Small, rows_);
        done->set_label([] { return qs(l10n::ui().done); });
        done->set_on_click([this] {
            if (on_close_) on_close_();
        });
        footer->addWidget(done);
        v->addLayout(footer);
    }
    column_->addWidget(rows_);
    rows_->show();  // now, not on the next turn of the event loop: place() measures it
    // With an area the card's size depends on it and on the wrapped text, so place() measures;
    // otherwise the layout's own hint is enough.
    if (area_)
        place();
    else
        adjustSize();
}

// Passing null stops the following and leaves the card where it is. area_ is a QPointer, so it
// also becomes null when the area is destroyed.
void Checklist::follow(QWidget* area) {
    if (area_) area_->removeEventFilter(this);
    area_ = area;
    if (!area) return;
    // The card must be a sibling of the area, because place() uses the area's x and y as its own
    // coordinates. Changing the parent hides a widget, and place() shows it again if it should be
    // seen.
    setParent(area->parentWidget());
    area->installEventFilter(this);
    place();
}

void Checklist::set_wanted(bool wanted) {
    wanted_ = wanted;
    if (area_)
        place();
    else
        setVisible(wanted);
}

void Checklist::place() {
    if (!area_) return;
    const std::optional<ChecklistPlace> at =
        checklist_place(float(area_->width()), float(area_->height()));
    // isHidden() is the area's own state: hiding a window above it does not set it, so the card is
    // not hidden in its own right then.
    if (!wanted_ || !at || area_->isHidden()) {
        hide();
        return;
    }
    const int w = int(at->width);
    // The width is fixed before measuring because the labels wrap: the height follows from the
    // width.
    setFixedWidth(w);
    // The wrapped rows decide the height; past the area's height the card is cut at its foot.
    const int content =
        layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : sizeHint().height();
    // The limit is capped before the cast, as turning an infinite or huge float into an int is
    // undefined. Content of 420 with a limit of 300 gives a card 300 high.
    const int h = std::min(content, int(std::min(at->max_height, 1.0e6f)));
    setFixedHeight(h);
    move(area_->x() + int(at->left), area_->y() + int(at->top));
    show();
    // Siblings are stacked in order, so without this the area could cover the card.
    raise();
}

bool Checklist::eventFilter(QObject* watched, QEvent* e) {
    if (watched == area_) {
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                // Qt sends these events once the geometry or the hidden state has changed, so
                // place() reads the new values. The filter is on the area alone, so moving the
                // card does not come back here.
                place();
                break;
            default:
                break;
        }
    }
    // The event is not consumed; the area still handles it.
    return QWidget::eventFilter(watched, e);
}

void Checklist::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = current_ui_palette().dark;
    p.setBrush(pal(pal::raised_surface));
    p.setPen(QPen(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
    // Half a pixel of inset puts the 1 pixel border on whole pixels, so it stays crisp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace ui::components
