/*
 * Shows one card per open document and reports selecting and closing by index. A click on a card,
 * a click on its close button or a navigation key calls the owner's callback and changes nothing
 * here; the owner answers with set_tabs, which sets the active index and updates the cards.
 * set_tabs matches widgets to documents by key, so a card survives a change of label, state or
 * position. Each card passes its state on to its close button, which just draws what it is told.
 */
#include "ui/components/tabs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/choice_keys.h"
#include "ui/core/palette.h"
#include "ui/core/tab_fitting.h"

namespace ui::components {
namespace {

QColor role(int r) {
    return to_qcolor(current_ui_palette()[r]);
}

// Key names as the keymap spells them.
std::string_view key_name(int key) {
    // A string_view must not be built from a null pointer, so an unknown key becomes an empty
    // name.
    const char* name = navigation_key_name(key);
    return name ? name : "";
}

}  // namespace

// The close button of a tab: the unsaved dot, or the cross while it is wanted.
class StripCloseButton : public QWidget {
  public:
    explicit StripCloseButton(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("close"));
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    // Filled in by the tab's refresh_button, which follows it with a repaint; this widget does not
    // work out the dot or cross itself.
    CloseButtonShows shows;
    std::function<void()> on_click;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = underMouse();
        if (hot) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            p.fillPath(path, role(pal::pressed_overlay));
        }
        // Only the cross takes the stronger ink under the pointer; the dot is the same colour in
        // both cases.
        const QColor ink = role(hot ? pal::primary_text : pal::secondary_text);
        if (shows.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(role(pal::secondary_text));
            // Both marks are centred in the 22 px button: 7 + 8 + 7 for the dot, 4 + 14 + 4 for
            // the cross.
            p.drawEllipse(QRectF(7, 7, 8, 8));
        }
        if (shows.cross) {
            const QPixmap x =
                icon_pixmap(QStringLiteral("icons/x.svg"), ink, 14, devicePixelRatioF());
            p.drawPixmap(4, 4, x);
        }
    }
    // Accepted so that the press does not travel up to the tab.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tab's own click must not follow: closing an inactive tab does not select it.
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && on_click)
            on_click();
    }
};

// One document's card. Its width limits, 64 to 220, appear again in sizeHint, and its row margins
// and spacing in the arithmetic of sizeHint and paintEvent; change them together.
class StripTabWidget : public QWidget {
  public:
    StripTabWidget(TabStrip* strip, const QString& name) : QWidget(strip), strip_(strip) {
        setObjectName(name);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
        setMinimumWidth(64);
        setMaximumWidth(220);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 4, 0);
        row->setSpacing(6);
        row->addStretch(1);
        close_ = new StripCloseButton(this);
        row->addWidget(close_);
        // The tip functions read the fields when they run, so show_tab need not register them
        // again after a change.
        set_tip(close_, [this] {
            return Tip{std::string(l10n::ui().close_tab),
                       dirty_ ? std::optional(std::string(l10n::ui().not_saved)) : std::nullopt,
                       {},
                       {}};
        });
        // A name cut to fit is named whole in the tab's tip.
        set_tip(
            this,
            [this] {
                return Tip{label_.toStdString(), {}, {}, {}};
            },
            [this] { return label_cut_; });
    }
    // Called for every tab on each set_tabs, since the index of a kept widget changes when tabs
    // before it come or go.
    void show_tab(std::size_t index, const StripTab& tab, bool active) {
        index_ = index;
        label_ = QString::fromStdString(tab.label);
        active_ = active;
        dirty_ = tab.dirty;
        setProperty("not-saved", dirty_);  // what the dot shows, for tests and scripts
        setAccessibleName(label_);
        close_->setAccessibleName(QString::fromStdString(std::string(l10n::ui().close_tab)) +
                                  QStringLiteral(": ") + label_);
        // Reads index_ at the time of the click, so it reports the tab's present position.
        close_->on_click = [s = strip_, this] {
            if (s->on_close_) s->on_close_(index_);
        };
        refresh_button();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(ui_font(active_ ? type_styles::body_medium : type_styles::body));
        // Left margin, gap, button and right margin add 44 to the text: a label 80 px wide gives
        // 124, while one of 10 px gives 54 and is raised to 64.
        return {std::clamp(int(std::ceil(m.horizontalAdvance(label_))) + 12 + 6 + 22 + 4, 64, 220),
                30};
    }

  protected:
    bool event(QEvent* e) override {
        // The button's marks depend on whether the pointer is over the tab, so they are worked out
        // again as it enters or leaves.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) refresh_button();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The card reaches 8 px below the widget, so its lower rounded corners are cut off and it
        // meets the strip with a flat edge.
        card.addRoundedRect(QRectF(0, 0, width(), height() + 8), 8, 8);
        if (active_)
            p.fillPath(card, role(pal::raised_surface));
        else if (underMouse())
            p.fillPath(card, role(pal::hover_overlay));
        p.setFont(ui_font(active_ ? type_styles::body_medium : type_styles::body));
        p.setPen(role(active_ || underMouse() ? pal::primary_text : pal::secondary_text));
        // From the left margin to 6 px before the button: in a tab 124 px wide the button starts
        // at 98, leaving 80 for the label, just what sizeHint allowed for.
        const QRect text(12, 0, close_->x() - 6 - 12, height());
        const QString shown = p.fontMetrics().elidedText(label_, Qt::ElideRight, text.width());
        // Read by the tab's tip, which has something to say only when the label was shortened.
        label_cut_ = shown != label_;
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) &&
            strip_->on_select_)
            strip_->on_select_(index_);
    }

  private:
    void refresh_button() {
        close_->shows = close_button_shows(active_, dirty_, underMouse());
        close_->update();
    }
    TabStrip* strip_;
    StripCloseButton* close_ = nullptr;
    std::size_t index_ = 0;
    QString label_;
    bool active_ = false, dirty_ = false;
    bool label_cut_ = false;  // at the last paint
};

TabStrip::TabStrip(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setFixedHeight(36);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(id);
    auto* row = new QHBoxLayout(this);
    // The 1 px at the bottom is kept free for the divider that paintEvent draws there.
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(2);
    row->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
}

// Keys must be unique within `tabs`, because the map holds one widget per key.
void TabStrip::set_tabs(std::vector<StripTab> tabs, std::size_t active) {
    tabs_ = std::move(tabs);
    active_ = active;
    auto* row = static_cast<QHBoxLayout*>(layout());
    std::map<std::string, StripTabWidget*> kept;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const StripTab& t = tabs_[i];
        StripTabWidget* w = nullptr;
        if (auto it = widgets_.find(t.key); it != widgets_.end()) {
            w = it->second;
            // Widgets still in use move from widgets_ to kept; what is left in widgets_ at the end
            // belongs to documents that are gone.
            widgets_.erase(it);
        } else {
            w = new StripTabWidget(
                this, objectName() + QStringLiteral("-") + QString::fromStdString(t.key));
        }
        // Taken out and inserted again at its index, so the row follows the order of `tabs` for
        // kept and new widgets alike.
        row->removeWidget(w);
        row->insertWidget(int(i), w, 0, Qt::AlignBottom);
        w->show_tab(i, t, i == active);
        w->show();
        kept[t.key] = w;
    }
    // Deletion waits for the event loop: an owner may call set_tabs from the close callback, while
    // the tab's button is still handling its click.
    for (auto& [key, w] : widgets_) w->deleteLater();
    widgets_ = std::move(kept);
    update();
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), role(pal::window_background));
    p.fillRect(QRect(0, height() - 1, width(), 1), role(pal::divider));
}

void TabStrip::keyPressEvent(QKeyEvent* e) {
    // Counts from active_, which stays put until the owner calls set_tabs, so a callback that
    // ignores the request leaves the strip unchanged.
    const auto next = nav_index_for_key(key_name(e->key()), active_, tabs_.size());
    if (next && on_select_) {
        e->accept();
        on_select_(*next);
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace ui::components
