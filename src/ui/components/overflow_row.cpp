/*
 * Lays out a row of items by hand and puts those that do not fit behind a button. Resizes, layout
 * requests and most setters lead to relayout, which measures the items, asks overflow_layout which
 * to hide, narrows the rest if they still overflow and sets the geometry. It leaves its choice in
 * hidden_, parallel to items_, and build_more_content reads that when the button is clicked to
 * make a menu or a panel. The items and the button live in an inner group widget, the trailing
 * widget beside it.
 */
#include "ui/components/overflow_row.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/overflow_rules.h"

namespace ui::components {

namespace {

class MoreButton : public QAbstractButton {
  public:
    MoreButton(const QString& id, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(id);
        setFixedSize(int(overflow_more_width), int(overflow_more_width));
        // A click on the button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        set_tip(this, [] { return Tip{std::string(l10n::ui().more), {}, {}, {}}; });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const UiPalette& pal = current_ui_palette();
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(pal[isDown() ? pal::pressed_overlay : pal::hover_overlay]));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QPixmap pm =
            icon_pixmap(QStringLiteral("icons/ellipsis.svg"), to_qcolor(pal[pal::secondary_text]),
                        16, devicePixelRatioF());
        p.drawPixmap(QPoint((width() - 16) / 2, (height() - 16) / 2), pm);
    }
    // paintEvent reads underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The group that holds the items: it tells the row when an item's preferred size changes.
class Group : public QWidget {
  public:
    Group(const QString& id, OverflowRow* row) : QWidget(row), row_(row) { setObjectName(id); }

  protected:
    bool event(QEvent* e) override {
        // The group has no layout object, so Qt posts this request to the group itself when a
        // visible child's size hint changes.
        if (e->type() == QEvent::LayoutRequest) row_->relayout();
        return QWidget::event(e);
    }

  private:
    OverflowRow* row_;
};

}  // namespace

OverflowRow::OverflowRow(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    group_ = new Group(id + QStringLiteral("-group"), this);
    more_ = new MoreButton(id + QStringLiteral("-more-button"), group_);
    more_->hide();
    connect(static_cast<QAbstractButton*>(more_), &QAbstractButton::clicked, this,
            [this] { open_more(); });
}

void OverflowRow::set_items(std::vector<OverflowItem> items) {
    // Elements are matched by pointer and compared before items_ is replaced: going from A, B to
    // B, C deletes A alone.
    for (auto& it : items_)
        if (std::none_of(items.begin(), items.end(),
                         [&](const OverflowItem& n) { return n.element == it.element; }))
            delete it.element;
    items_ = std::move(items);
    for (auto& it : items_) {
        it.element->setParent(group_);
        // setParent hides a widget, so each has to be shown again; relayout then hides those that
        // do not fit.
        it.element->show();
    }
    // Newly parented children stack above older ones, so the button is lifted back on top.
    more_->raise();
    relayout();
}

void OverflowRow::set_gap(int px) {
    gap_ = px;
    relayout();
}

void OverflowRow::set_pack_start(bool on) {
    pack_start_ = on;
    relayout();
}

void OverflowRow::set_occlude(bool on) {
    group_->setAttribute(Qt::WA_NoMousePropagation, on);
}

void OverflowRow::set_trailing_yields(bool on) {
    trailing_yields_ = on;
    relayout();
}

void OverflowRow::set_trailing(QWidget* w) {
    // The row owns its trailing widget: the one set before is deleted, and null leaves the row
    // without one.
    delete trailing_;
    trailing_ = w;
    if (w) {
        w->setParent(this);
        w->show();
    }
    relayout();
}

QSize OverflowRow::sizeHint() const {
    int w = 0, h = 0, shown = 0;
    // Hidden items count too, so the row keeps asking for the width that would bring them back.
    // Widths 60, 40 and 50 with a gap of 4 make 158.
    for (const auto& it : items_) {
        const QSize s = it.element->sizeHint();
        w += s.width();
        h = std::max(h, s.height());
        ++shown;
    }
    if (shown > 1) w += gap_ * (shown - 1);
    if (trailing_) w += gap_ + trailing_->sizeHint().width();
    return QSize(w, std::max(h, int(overflow_more_width)));
}

QSize OverflowRow::minimumSizeHint() const {
    // With no minimum, a parent layout can make the row narrower than its items, which is what
    // sets off the hiding.
    return QSize(0, 0);
}

void OverflowRow::resizeEvent(QResizeEvent*) {
    relayout();
}

bool OverflowRow::event(QEvent* e) {
    // The trailing widget is a child of the row and not of the group, so its size changes are
    // heard here.
    if (e->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(e);
}

void OverflowRow::relayout() {
    // Moving, showing and hiding children below can lead back here; the flag ends such a nested
    // call.
    if (in_layout_) return;
    in_layout_ = true;
    OverflowRules rules;
    rules.gap = float(gap_);
    rules.hide_from_end = bool(rebuild_) || pack_start_;
    std::vector<int> widths;
    for (const auto& it : items_) {
        const int w = it.element->sizeHint().width();
        widths.push_back(w);
        rules.widths.push_back(float(w));
        // Without a rebuild callback an item lacking a menu entry must stay in the row, as nothing
        // in the menu would stand for it.
        rules.hideable.push_back(bool(rebuild_) || it.menu_item.has_value());
    }
    float available = float(width());
    // The limit can only narrow the row, and a negative one counts as 0: a width of 500 with a
    // limit of 320 gives 320.
    if (max_width_) available = std::min(available, std::max(0.0f, max_width_()));
    rules.available = available;
    const OverflowLayout layout = overflow_layout(rules);
    hidden_ = layout.hidden;

    // Shown items keep their widths unless nothing else helps; then the room left is shared
    // out, no item below its own minimum.
    std::vector<int> shown;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!hidden_[i]) shown.push_back(int(i));
    const bool more = layout.more_button();
    std::vector<int> w(items_.size(), 0);
    for (int i : shown) w[std::size_t(i)] = widths[std::size_t(i)];
    if (layout.overflows) {
        // Each item gives up width in proportion to what it has above its minimum. Items of 100
        // and 60 with minimums of 40 have a slack of 60 + 20 = 80; an excess of 40 takes 30 and
        // 10, leaving 70 and 50. An excess beyond the slack brings each down to its minimum.
        float excess = overflow_total_width(rules.widths, hidden_, rules.gap) - available;
        float slack = 0;
        for (int i : shown)
            slack += float(w[std::size_t(i)] -
                           std::min(w[std::size_t(i)],
                                    items_[std::size_t(i)].element->minimumSizeHint().width()));
        // No slack means nothing to give, and the division below would be by zero.
        if (slack > 0)
            for (int i : shown) {
                const int mn = std::min(w[std::size_t(i)],
                                        items_[std::size_t(i)].element->minimumSizeHint().width());
                const float give = float(w[std::size_t(i)] - mn) / slack * std::min(excess, slack);
                // Rounded down, so that fractions never add up to more than the room.
                w[std::size_t(i)] = std::max(mn, int(std::floor(float(w[std::size_t(i)]) - give)));
            }
    }
    int total = 0;
    for (int i : shown) total += w[std::size_t(i)];
    if (shown.size() > 1) total += gap_ * int(shown.size() - 1);
    if (more) total += (shown.empty() ? 0 : gap_) + int(overflow_more_width);

    const int h = height();
    // Packed at the end, the group is pushed right by the free width: a total of 200 in a row of
    // 300 starts at 100. A trailing widget needs that space, so the group then starts at 0.
    const int x0 = (pack_start_ || trailing_) ? 0 : std::max(0, width() - total);
    group_->setGeometry(x0, 0, std::min(total, width()), h);
    int x = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QWidget* e = items_[i].element;
        if (hidden_[i]) {
            e->hide();
            continue;
        }
        // An item gets its preferred height, cut to the row's, and is centred: 28 in a row of 40
        // sits at y 6.
        const int eh = std::min(h, std::max(e->sizeHint().height(), e->minimumSizeHint().height()));
        e->setGeometry(x, (h - eh) / 2, w[i], eh);
        e->show();
        x += w[i] + gap_;
    }
    more_->setVisible(more);
    // After the loop x already stands one gap past the last shown item, in the group's
    // coordinates.
    if (more) more_->move(shown.empty() ? 0 : x, (h - more_->height()) / 2);
    if (trailing_) {
        const int tx = x0 + total + (total > 0 ? gap_ : 0);
        const bool yields = trailing_yields_ && more;
        trailing_->setGeometry(tx, 0, yields ? 0 : std::max(0, width() - tx), h);
    }
    in_layout_ = false;
}

QWidget* OverflowRow::build_more_content() {
    // The entries' callbacks hold a guarded pointer, so one that runs after the row is gone does
    // nothing.
    QPointer<OverflowRow> self(this);
    if (!rebuild_) {
        std::vector<MenuEntry> entries;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (hidden_[i] && items_[i].menu_item)
                entries.push_back(dismiss_then(*items_[i].menu_item, [self] {
                    if (self) self->close_more();
                }));
        return new Menu(std::move(entries));
    }
    // The hidden children in row order, wrapping onto further lines at the panel's width.
    auto* panel = new QWidget;
    panel->setObjectName(objectName() + QStringLiteral("-panel"));
    const QWidget* top = window();
    const int max_w = int(overflow_panel_max_width(top ? float(top->width()) : NAN));
    panel->setMaximumWidth(max_w);
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(8, 8, 8, 8);
    lines->setSpacing(8);
    // The callback must return its widgets in the order of items_, as they are matched to hidden_
    // by index; a null keeps the place of an item that has no copy.
    std::vector<QWidget*> children = rebuild_();
    std::vector<bool> present;
    for (QWidget* c : children) present.push_back(c != nullptr);
    const std::vector<bool> keep = overflow_panel_keeps(hidden_, present);
    QHBoxLayout* line = nullptr;
    int used = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!keep[i]) {
            delete children[i];
            continue;
        }
        const int w = children[i]->sizeHint().width();
        // The 16 is the panel's left and right margins. At a maximum of 300 a line holds 284: with
        // 200 used, a child of 80 needs 288 and starts a new line. The first child of a line is
        // placed even if it is too wide.
        if (!line || (used > 0 && used + 8 + w > max_w - 16)) {
            line = new QHBoxLayout;
            line->setSpacing(8);
            line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            lines->addLayout(line);
            used = 0;
        }
        // Adding it to the line also makes the panel its parent, which then owns it.
        line->addWidget(children[i]);
        used += (used > 0 ? 8 : 0) + w;
    }
    return panel;
}

void OverflowRow::open_more() {
    // The popover is made at the first opening and reused; its content is built anew each time,
    // and set_content deletes the previous one.
    if (!popover_) popover_ = new Popover(objectName() + QStringLiteral("-more"), more_);
    QWidget* content = build_more_content();
    popover_->set_content(content);
    popover_->request_open();
    // A popover whose state is forced may stay closed after the request. The lines below are for
    // the panel, not the menu, and need it on screen for its coordinates to hold.
    if (!popover_->is_open() || !rebuild_) return;
    // Scripts that drive the real window click the panel's controls by these lines (screen
    // coordinates), as they click the bar's by its trace.
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().isEmpty()) continue;
        const QPoint at = child->mapToGlobal(QPoint(0, 0));
        common::log_debug("ui::components",
                          "panel " + objectName().toStdString() + " " +
                              child->objectName().toStdString() + " " + std::to_string(at.x()) +
                              " " + std::to_string(at.y()) + " " + std::to_string(child->width()) +
                              " " + std::to_string(child->height()));
    }
}

void OverflowRow::close_more() {
    // Hiding leaves the content alive until the next opening replaces it, so a menu row whose
    // action leads here is not deleted while it runs.
    if (popover_) popover_->hide();
}

}  // namespace ui::components
