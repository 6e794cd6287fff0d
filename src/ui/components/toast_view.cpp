/*
 * Shows short messages on a card near the bottom of a window. A ToastState holds the current
 * message and calls back when it changes; each ToastLayer then rereads the state in refresh and
 * shows, updates or hides its card. Layers share one application-wide state unless built with
 * their own, which show_toast_in does for a window that has no layer for shared messages. A
 * message may be bound to a marked view, and it is then hidden while that view is out of sight.
 */
#include "ui/components/toast_view.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <vector>

#include "common/qt/qstring.h"
#include "l10n/ui_texts.h"
#include "ui/components/activation_key.h"
#include "ui/components/assets.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {

namespace {
std::vector<QPointer<ToastLayer>>& layers() {
    static std::vector<QPointer<ToastLayer>> v;
    return v;
}
void refresh_layers() {
    // Layers hold themselves weakly here: a window that is gone is skipped.
    for (auto& l : layers())
        if (l) l->refresh();
}
ToastState::Scheduler qt_scheduler() {
    return [](std::chrono::milliseconds d, std::function<void()> f) {
        // With qApp as context, a timer still pending when the application object goes does not
        // fire.
        QTimer::singleShot(d, qApp, std::move(f));
    };
}
std::unique_ptr<ToastState>& state_slot() {
    static std::unique_ptr<ToastState> s;
    return s;
}
bool g_reduced_motion = false;

const char* const scope_property = "lumara-toast-scope";

// A view that toasts belong to coming into sight or leaving it shows or hides their toast.
class ScopeWatcher final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) refresh_layers();
        return QObject::eventFilter(watched, e);
    }
};
ScopeWatcher& scope_watcher() {
    static ScopeWatcher* w = new ScopeWatcher;  // watches views for the application's life
    return *w;
}
}  // namespace

// Created on first use with Qt timers, unless set_toast_scheduler has already put a state in the
// slot.
ToastState& toasts() {
    auto& s = state_slot();
    if (!s) s = std::make_unique<ToastState>(qt_scheduler(), refresh_layers);
    return *s;
}
// Discards the whole shared state along with its message, so references taken earlier from
// toasts() no longer hold. The layers are refreshed to match the new state.
void set_toast_scheduler(ToastState::Scheduler sch) {
    state_slot() = std::make_unique<ToastState>(std::move(sch), refresh_layers);
    refresh_layers();
}
std::uint64_t show_toast(Toast t) {
    return toasts().show(std::move(t));
}
void dismiss_toast() {
    toasts().dismiss();
}
void close_toast(std::uint64_t id) {
    toasts().close(id);
}
// Picks the state by window: a window with a layer for the shared toast uses that one, any other
// gets a layer of its own, reused on later calls. A null widget goes to the shared toast.
void show_toast_in(QWidget* widget, Toast t) {
    QWidget* window = widget ? widget->window() : nullptr;
    bool application = !window;
    ToastLayer* own = nullptr;
    for (auto& l : layers()) {
        if (!l || !window || l->window() != window) continue;
        if (l->shows_application_toast())
            application = true;
        else
            own = l;
    }
    if (application) {
        show_toast(std::move(t));
        return;
    }
    // The window is the new layer's parent and so deletes it.
    if (!own) own = new ToastLayer(window, true);
    own->state().show(std::move(t));
}
void set_toast_scope(QWidget* view) {
    if (!view) return;
    view->setProperty(scope_property, true);
    // One watcher serves all views, and marking a view twice does not install it twice.
    view->installEventFilter(&scope_watcher());
}
void set_reduced_motion(bool on) {
    g_reduced_motion = on;
}
bool reduced_motion() {
    return g_reduced_motion;
}

// Empty text marks the close button, a 28 px square; a labelled button is its text plus 20 px.
QSize ToastButton::sizeHint() const {
    if (text().isEmpty()) return QSize(28, 28);
    return QSize(qCeil(fontMetrics().horizontalAdvance(text())) + 20, 28);
}

void ToastButton::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(Qt::NoPen);
        // The ring is two filled shapes, the second 1 px further in and in the panel colour, which
        // leaves a 1 px line around the button.
        p.setBrush(to_qcolor(pal[pal::focus_ring]));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setBrush(to_qcolor(pal[pal::panel_background]));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
    p.setPen(Qt::NoPen);
    const bool action = !text().isEmpty();
    // The labelled button has a fill at all times, the cross only under the pointer.
    if (underMouse() || action)
        p.setBrush(to_qcolor(pal[underMouse() ? pal::toast_button_hover : pal::toast_button]));
    else
        p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 6, 6);
    if (action) {
        p.setPen(to_qcolor(pal[pal::toast_text]));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    } else {
        const QPixmap pm = icon_pixmap(QStringLiteral("icons/x.svg"),
                                       to_qcolor(pal[pal::toast_text]), 14, devicePixelRatioF());
        if (!pm.isNull()) p.drawPixmap(QPointF((width() - 14) / 2.0, (height() - 14) / 2.0), pm);
    }
}

// The click happens on the press. keyReleaseEvent ignores the release, so QAbstractButton's own
// key handling adds no second click.
void ToastButton::keyPressEvent(QKeyEvent* e) {
    if (is_activation_key(e)) {
        e->accept();
        click();
        return;
    }
    e->ignore();
}

void ToastButton::keyReleaseEvent(QKeyEvent* e) {
    e->ignore();
}

// The delegated constructor has already refreshed from the shared state, since own_ was still
// empty. The refresh at the end switches the layer over to its own state.
ToastLayer::ToastLayer(QWidget* parent, bool own_state) : ToastLayer(parent) {
    if (!own_state) return;
    QPointer<ToastLayer> self(this);
    own_ = std::make_unique<ToastState>(qt_scheduler(), [self] {
        if (self) self->refresh();
    });
    refresh();
}

ToastState& ToastLayer::state() {
    return own_ ? *own_ : toasts();
}

// `parent` must not be null: its resize events are watched to keep the card in place.
ToastLayer::ToastLayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toast-layer"));
    setAttribute(Qt::WA_TranslucentBackground);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("toast-card"));
    card_->setAttribute(Qt::WA_StyledBackground, false);
    // The card is a plain widget; its background and border are painted in eventFilter.
    card_->installEventFilter(this);
    row_ = new QHBoxLayout(card_);
    row_->setSpacing(12);
    icon_ = new QLabel(card_);
    icon_->setObjectName(QStringLiteral("toast-alert"));
    icon_->setFixedSize(16, 16);
    text_ = new QLabel(card_);
    text_->setObjectName(QStringLiteral("toast-text"));
    text_->setWordWrap(true);
    text_->setFont(ui_font(type_styles::body));
    text_->setContentsMargins(0, 4, 0, 4);
    action_ = new ToastButton(card_);
    action_->setObjectName(QStringLiteral("toast-action"));
    action_->setFont(ui_font(type_styles::body_medium));
    action_->setFocusPolicy(Qt::TabFocus);
    close_ = new ToastButton(card_);
    close_->setObjectName(QStringLiteral("toast-close"));
    close_->setFixedSize(28, 28);
    close_->setFocusPolicy(Qt::TabFocus);
    row_->addWidget(icon_, 0);
    row_->addWidget(text_, 1);
    row_->addWidget(action_, 0);
    row_->addWidget(close_, 0);
    // Both buttons go through state(), so they act on whichever state this layer shows.
    connect(close_, &QAbstractButton::clicked, this, [this] { state().dismiss(); });
    set_tip(close_, [] {
        return Tip{std::string(l10n::ui().dismiss), std::nullopt, std::nullopt, std::nullopt};
    });
    connect(action_, &QAbstractButton::clicked, this, [this] { state().activate_action(); });
    fade_ = new QGraphicsOpacityEffect(card_);
    card_->setGraphicsEffect(fade_);
    // Each step of the entrance sets the opacity and moves the card, because place() works out the
    // rise from eased_.
    connect(&entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        eased_ = toast_ease(v.toDouble());
        fade_->setOpacity(eased_);
        place();
    });
    entrance_.setStartValue(0.0);
    entrance_.setEndValue(1.0);
    parent->installEventFilter(this);
    layers().push_back(this);
    refresh();
}

// May run at any time and any number of times: the entrance starts only for an id not shown yet,
// and other calls just bring the card up to date.
void ToastLayer::refresh() {
    const auto& cur = state().current();
    if (!cur) {
        // With the id cleared, a queued scope check for the ended toast finds no match and does
        // nothing.
        shown_id_ = 0;
        entrance_.stop();
        hide();
        return;
    }
    const bool is_new = state().last_id() != shown_id_;
    if (is_new) {
        scope_ = showing_scope();
        scoped_ = bool(scope_);
        // Raised in the same turn as a switch of views (an opened picture replacing the start
        // screen), the toast belongs to the view the switch shows.
        const std::uint64_t id = state().last_id();
        // By the time this runs shown_id_ is set, so the refresh inside does not count the toast
        // as new and the entrance is not restarted.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (shown_id_ != id) return;
                scope_ = showing_scope();
                scoped_ = bool(scope_);
                refresh();
            },
            Qt::QueuedConnection);
    }
    // scoped_ is separate from scope_ so that a toast which had a view stays hidden when scope_ is
    // empty, instead of passing for one without a view.
    if (!is_new && scoped_ && !(scope_ && scope_->isVisible())) {
        // Kept for its view: it shows again when the view does, unless it ended meanwhile.
        hide();
        return;
    }
    const UiPalette& pal = current_ui_palette();
    shown_id_ = state().last_id();
    sticky_ = cur->sticky;
    row_->setContentsMargins(sticky_ ? 12 : 14, 8, 8, 8);
    icon_->setVisible(sticky_);
    if (sticky_)
        icon_->setPixmap(icon_pixmap(QStringLiteral("icons/circle-alert.svg"),
                                     to_qcolor(pal[pal::toast_alert]), 16, devicePixelRatioF()));
    QPalette tp = text_->palette();
    tp.setColor(QPalette::WindowText, to_qcolor(pal[pal::toast_text]));
    text_->setPalette(tp);
    text_->setText(QString::fromStdString(cur->text));
    action_->setVisible(bool(cur->action));
    if (cur->action) {
        action_->setText(QString::fromStdString(cur->action->label));
        action_->setAccessibleName(action_->text());
    }
    const QString dismiss = common::qt::qs(l10n::ui().dismiss);
    close_->setAccessibleName(dismiss);
    show();
    raise();
    if (is_new) {
        entrance_.stop();
        entrance_.setDuration(int(toast_entrance(reduced_motion()).count()));
        // Transparent and at the bottom of its rise before the animation starts, so the card does
        // not flash up at its resting place.
        eased_ = 0;
        fade_->setOpacity(0);
        entrance_.start();
    }
    // Comes after texts, margins and visibility are set, since the width is worked out from them.
    place();
    update();
}

// Returns the first marked view that is visible, or null, in which case the toast is not tied to a
// view.
QWidget* ToastLayer::showing_scope() const {
    QWidget* w = window();
    if (!w) return nullptr;
    for (QWidget* v : w->findChildren<QWidget*>())
        if (v->property(scope_property).toBool() && v->isVisible()) return v;
    return nullptr;
}

// In a window of 800 by 600, a card 300 wide and 44 high gets x = 250 and y = 600 - 20 - 44 = 536,
// and the layer is 56 high. The lift falls from 12 to 0 as eased_ goes from 0 to 1.
void ToastLayer::place() {
    QWidget* p = parentWidget();
    if (!p) return;
    const int max_w = qMin(560, qMax(0, p->width() - 32));
    card_->setMaximumWidth(max_w);
    card_->setMinimumWidth(0);
    const QSize hint = card_->sizeHint();
    const int w = qMin(max_w, natural_width());
    // heightForWidth gives a negative number when height does not depend on width; the size hint
    // is used then.
    const int h = card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : hint.height();
    const int lift = reduced_motion() ? 0 : qRound((1 - eased_) * 12);
    // The layer is the card's column and reaches 12 px below its resting place, room for the
    // rise; only the card blocks the pointer, the rest of the window stays reachable.
    const int layer_h = h + 12;
    setGeometry((p->width() - w) / 2, p->height() - 20 - h, w, layer_h);
    card_->setGeometry(0, lift, w, h);
    card_->update();
}

int ToastLayer::natural_width() const {
    // A wrapping label's own size hint breaks lines well short of the card's limit; the card is
    // as wide as its text in one line, and only a longer text wraps at the limit.
    const QMargins m = row_->contentsMargins();
    const QMargins tm = text_->contentsMargins();
    // Without icon and action: margins 14 + 8, text 150 + 1, close button 28 and one gap of 12
    // make 213.
    int w = m.left() + m.right();
    int parts = 0;
    auto add = [&](int part) {
        w += part;
        ++parts;
    };
    // isHidden tells what refresh chose for this part; isVisible would also be false whenever the
    // layer itself is hidden.
    if (!icon_->isHidden()) add(icon_->width());
    add(text_->fontMetrics().size(0, text_->text()).width() + tm.left() + tm.right() + 1);
    if (!action_->isHidden()) add(action_->sizeHint().width());
    add(close_->width());
    return w + row_->spacing() * (parts - 1);
}

bool ToastLayer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) place();
    if (watched == card_ && e->type() == QEvent::Paint) {
        const UiPalette& pal = current_ui_palette();
        QPainter p(card_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(sticky_ ? QPen(to_qcolor(pal[pal::toast_alert]), 1)
                         : QPen(pal.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
        p.setBrush(to_qcolor(pal[pal::toast_background]));
        p.drawRoundedRect(QRectF(card_->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Ends the card's own paint event here; the labels and buttons on it get theirs
        // separately.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// The layer draws nothing itself, so the strip kept for the rise stays see-through.
void ToastLayer::paintEvent(QPaintEvent*) {}

}  // namespace ui::components
