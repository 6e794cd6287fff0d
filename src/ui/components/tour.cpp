/*
 * Runs a guided tour as an overlay that covers its parent widget, with a hole over the control
 * being explained. TourState keeps the steps and the position. Buttons and keys lead to next(),
 * back() or end(), and the first two go on to show_step(), which finds the anchor, fills the card
 * and calls place() for the geometry and the mask that paintEvent relies on. Event filters on the
 * root, the anchor and the scrolled content keep the hole on its control, and one on the
 * application catches the tour's keys. end() undoes what start() and show_step() set up, apart
 * from the root's filter.
 */
#include "ui/components/tour.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "ui/components/button.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/text_format.h"

namespace ui::components {
namespace {

// Shares its name with the namespace of the roles; pal(pal::scrim) still works because a name
// before :: is not looked up among functions.
QColor pal(int role) {
    return to_qcolor(current_ui_palette()[role]);
}
using common::qt::qs;

// The hyphenated property wins; the other spelling is read only when the first is not set.
QString anchor_name(const QWidget* w) {
    QVariant v = w->property("tour-anchor");
    if (!v.isValid()) v = w->property("tour_anchor");
    return v.isValid() ? v.toString() : QString();
}

QLabel* card_label(QWidget* parent, const TypeStyle& style, int role) {
    auto* l = new QLabel(parent);
    l->setFont(ui_font(style));
    l->setWordWrap(true);
    // Plain text, so that markup characters in a step's texts show as they are.
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, pal(role));
    l->setPalette(p);
    return l;
}

}  // namespace

// The root itself is not tested, only what lies under it. Hidden or zero-sized widgets are passed
// over, so several may carry one name and the first that shows is taken.
QWidget* find_tour_anchor(QWidget* root, const QString& name) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && anchor_name(w) == name && w->width() > 0 && w->height() > 0) return w;
    return nullptr;
}

Tour::Tour(QWidget* root) : QWidget(root) {
    setObjectName(QStringLiteral("tour"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Needs a root that is not null. This filter stays for the tour's whole life, but its resizes
    // are acted on only while a step is on screen.
    root->installEventFilter(this);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("coach"));
    // With the width fixed, the wrapped texts decide the height when place() calls adjustSize().
    card_->setFixedWidth(int(tour_card_width));
    auto* v = new QVBoxLayout(card_);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(0);
    counter_ = card_label(card_, type_styles::small_heading, pal::tertiary_text);
    title_ = card_label(card_, type_styles::heading, pal::primary_text);
    body_ = card_label(card_, type_styles::body, pal::secondary_text);
    v->addWidget(counter_);
    v->addSpacing(4);
    v->addWidget(title_);
    v->addSpacing(6);
    v->addWidget(body_);
    v->addSpacing(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    skip_ = new Button(QStringLiteral("tour-skip"), ButtonVariant::Ghost, ButtonSize::Small, card_);
    skip_->set_label([] { return qs(l10n::ui().skip_tour); });
    skip_->set_on_click([this] { end(TourEvent::Skipped); });
    back_ = new Button(QStringLiteral("tour-back"), ButtonVariant::Ghost, ButtonSize::Small, card_);
    back_->set_label([] { return qs(l10n::ui().back); });
    back_->set_on_click([this] { back(); });
    next_ =
        new Button(QStringLiteral("tour-next"), ButtonVariant::Primary, ButtonSize::Small, card_);
    next_->set_on_click([this] { next(); });
    row->addWidget(skip_);
    row->addStretch(1);
    row->addWidget(back_);
    row->addWidget(next_);
    v->addLayout(row);

    // Each tick is a single shot: show_step() arms the timer again for as long as the anchor is
    // missing and the step is not given up.
    retry_.setInterval(16);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { show_step(); });
}

Tour::~Tour() {
    // qApp is null when the application object went first.
    if (qApp) qApp->removeEventFilter(this);
}

void Tour::start(std::vector<TourStep> steps) {
    if (!state_.start(std::move(steps))) return;
    // Qt runs the filter installed last first, so removing and adding it again moves it to the
    // front on a restart too.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    QWidget* focus = QApplication::focusWidget();
    // A focus already inside the tour is not remembered, as end() hides that widget.
    restore_focus_ = focus && focus != this && !isAncestorOf(focus) ? focus : nullptr;
    show_step();
}

void Tour::next() {
    // A value means that the state has just ended the tour; only the clean-up is left to do.
    if (std::optional<TourEvent> ended = state_.next()) {
        end(*ended);
        return;
    }
    show_step();
}

void Tour::back() {
    if (state_.back()) show_step();
}

void Tour::end(TourEvent why) {
    // TourState::end ignores an idle tour, and next() has already ended a finished one.
    const bool was_running = state_.running();
    // Skipping an idle tour therefore returns without calling on_end, while Finished passes even
    // though the state has already stopped.
    state_.end(why);
    if (!was_running && why != TourEvent::Finished) return;
    retry_.stop();
    qApp->removeEventFilter(this);
    // The pointers are QPointers, so a widget destroyed during the tour reads as null here.
    if (anchor_) anchor_->removeEventFilter(this);
    anchor_ = nullptr;
    if (scrolled_) scrolled_->removeEventFilter(this);
    scrolled_ = nullptr;
    hide();
    if (restore_focus_) restore_focus_->setFocus(Qt::OtherFocusReason);
    restore_focus_ = nullptr;
    // Called last, so the callback finds the tour hidden and its fields reset.
    if (on_end) on_end(why);
}

// Reached from start(), next(), back(), the retry timer and the anchor's hiding, so it starts by
// letting go of the anchor of the time before.
void Tour::show_step() {
    const TourStep* step = state_.current();
    if (!step) return;
    if (anchor_) anchor_->removeEventFilter(this);
    anchor_ = find_tour_anchor(parentWidget(), qs(step->anchor));
    if (!anchor_) {
        hide();
        // missed_anchor() counts the failed searches and says when to give up; until then the
        // overlay stays hidden and the timer searches again.
        if (state_.missed_anchor()) {
            next();
        } else {
            retry_.start();
        }
        return;
    }
    anchor_->installEventFilter(this);
    // An anchor below the fold of a scrolled page comes into view first, with some room
    // around it for the outline and the card.
    if (scrolled_) scrolled_->removeEventFilter(this);
    scrolled_ = nullptr;
    // Only the nearest scroll area above the anchor is scrolled and watched; the margin of 48 px
    // is vertical.
    for (QWidget* w = anchor_->parentWidget(); w && w != parentWidget(); w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            area->ensureWidgetVisible(anchor_, 0, 48);
            scrolled_ = area->widget();
            scrolled_->installEventFilter(this);
            break;
        }
    const l10n::UiTexts& t = l10n::ui();
    // step() counts from zero: at 0 of 5 steps the card says 1 and 5.
    counter_->setText(qs(
        l10n::fill_placeholders(t.tour_step, {{"current", std::to_string(state_.step() + 1)},
                                              {"total", std::to_string(state_.steps().size())}})));
    title_->setText(qs(step->title));
    body_->setText(qs(step->body));
    back_->setVisible(state_.step() > 0);
    const bool last = state_.on_last_step();
    // `last` is captured by value because the button calls this function later, whenever it
    // refreshes its label.
    next_->set_label([last] { return qs(last ? l10n::ui().done : l10n::ui().next); });
    skip_->refresh();
    back_->refresh();
    next_->refresh();
    place();
    show();
    raise();
    // The key handling in eventFilter() asks for events sent to the tour itself, hence the focus.
    setFocus(Qt::OtherFocusReason);
}

void Tour::place() {
    QWidget* root = parentWidget();
    if (!root || !anchor_) return;
    // The overlay covers the root from its origin, so positions mapped to the root are also the
    // tour's own coordinates.
    setGeometry(root->rect());
    const QRect a(anchor_->mapTo(root, QPoint(0, 0)), anchor_->size());
    // A control at (100, 50) of 80 x 30 gives a hole at (96, 46) of 88 x 38.
    hole_ = a.adjusted(-4, -4, 4, 4);
    const TourPoint p =
        place_tour_card({float(a.x()), float(a.y()), float(a.width()), float(a.height())},
                        float(width()), float(height()));
    card_->adjustSize();
    card_->move(int(p.left), int(p.top));
    // Everything but the hole takes the mouse; the outline is painted on the hole's edge.
    QRegion region(rect());
    // The cut starts 2 px inside the hole, in the example at (98, 48) with 84 x 34. What is cut
    // neither paints nor takes clicks; the ring left over carries the outline.
    region -= QRegion(hole_.adjusted(2, 2, -2, -2));
    setMask(region);
    update();
}

void Tour::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes the 4 px off again, as the panels are worked out from the control's own box.
    const QRect a = hole_.adjusted(4, 4, -4, -4);
    const std::array<TourRect, 4> panels =
        tour_dimming_panels({float(a.x()), float(a.y()), float(a.width()), float(a.height())},
                            float(width()), float(height()));
    const QColor dim = pal(pal::scrim);
    for (const TourRect& r : panels) p.fillRect(QRectF(r.x, r.y, r.w, r.h), dim);
    p.setPen(QPen(pal(pal::accent), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 2 px pen, the line fills exactly the ring the mask leaves.
    p.drawRoundedRect(QRectF(hole_).adjusted(1, 1, -1, -1), outline_radius, outline_radius);
    // The card's surface, drawn under its child widgets.
    const QRectF card = QRectF(card_->geometry());
    const bool dark = current_ui_palette().dark;
    // Three overlapping layers, the widest first, make the shadow darkest near the card. Layer 3
    // reaches 3 px out at the sides, starts 1 px below the card's top and ends 7 px below its
    // bottom.
    for (int i = 3; i >= 1; --i) {
        QColor s(0, 0, 0, dark ? 40 : 14);
        p.setPen(Qt::NoPen);
        p.setBrush(s);
        p.drawRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), 12 + i, 12 + i);
    }
    p.setBrush(pal(pal::raised_surface));
    p.setPen(QPen(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
    p.drawRoundedRect(card, 12, 12);
}

void Tour::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left:
            back();
            break;
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            next();
            break;
        case Qt::Key_Escape:
            end(TourEvent::Skipped);
            break;
        default:
            // An ignored key travels on to the parent widget.
            e->ignore();
            return;
    }
    e->accept();
}

bool Tour::eventFilter(QObject* watched, QEvent* e) {
    // Installed on the application last, this filter sees the tour's keys before any window
    // shortcut does, while the tour has the focus.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
        watched == this && isVisible()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        switch (ke->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                // One press arrives first as ShortcutOverride, then as KeyPress. Accepting the
                // first keeps shortcuts from taking the key; acting only on the second moves the
                // tour one step, not two.
                if (e->type() == QEvent::KeyPress) keyPressEvent(ke);
                e->accept();
                return true;
            default:
                break;
        }
    }
    if (state_.running() && isVisible()) {
        const auto type = e->type();
        if (watched == parentWidget() && type == QEvent::Resize) place();
        // The scrolled content is watched as well because scrolling moves it while the anchor
        // keeps its place in its parent and gets no Move event. The application's filter can bring
        // the same event here twice; place() just computes the same result again.
        if ((watched == anchor_ || watched == scrolled_) &&
            (type == QEvent::Move || type == QEvent::Resize))
            place();
        // Searches anew, since another visible widget may carry the name; otherwise the retries
        // begin.
        if (watched == anchor_ && type == QEvent::Hide) show_step();
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace ui::components
