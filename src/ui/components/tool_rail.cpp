/*
 * Builds and paints a vertical strip of tool buttons from a list of groups and separators, and
 * turns clicks, menu choices and navigation keys into one selection callback. The widgets in
 * children_ run parallel to items_, index for index, and a button reads its group from the rail
 * through that index. Selection is a round trip: an id goes out through on_select_, the owner
 * answers with set_active(), and refresh() then resizes, renames and repaints the buttons. New
 * texts, a new language or a new width mode take the same refresh(), while changed ids go through
 * rebuild() first.
 */
#include "ui/components/tool_rail.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {

namespace {

using common::qt::qs;

class RailSeparator : public QWidget {
  public:
    explicit RailSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(24, 13); }

  protected:
    void paintEvent(QPaintEvent*) override {
        // The line at y 6 of 13 leaves 6 px of space above and below it.
        QPainter(this).fillRect(QRect(0, 6, 24, 1), to_qcolor(current_ui_palette()[pal::divider]));
    }
};

}  // namespace

// One group's button: it shows the member the rules pick and asks the rail to select.
class RailButton : public QWidget {
  public:
    // `item` must be the index of a group in the rail's items_, not of a separator. Keyboard focus
    // stays with the rail as a whole, which handles the keys for all its buttons.
    RailButton(ToolRail* rail, std::size_t item) : QWidget(rail), rail_(rail), item_(item) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Passed as a function rather than a text, because the member on show and its label can
        // change after construction.
        set_tip(this, [this] { return tip(); });
    }

    // Looked up by index at each call instead of kept as a reference, so it still holds after
    // set_items() swaps in new entries with the same ids. Dereferencing a separator's empty
    // optional would be undefined.
    const ToolRailEntry& group() const { return *rail_->items_[item_]; }
    // Member 0 is the primary and member n is alternates[n - 1], so member 2 gives alternates[1].
    const ToolRailEntry& shown() const {
        const RailShown s = shown_state();
        return s.member == 0 ? group() : group().alternates[s.member - 1];
    }
    // Worked out afresh from the rail's active id at each call, so the button has no state of its
    // own to keep in step. The alternates' ids go in by their order in the entry, which lets
    // shown() map the member number back.
    RailShown shown_state() const {
        RailGroupIds ids{group().id, {}};
        for (const auto& a : group().alternates) ids.alternates.push_back(a.id);
        return rail_shown(ids, rail_->active_);
    }

    void refresh() {
        const bool compact = rail_->compact();
        if (compact)
            setFixedSize(40, 40);
        else
            setFixedWidth(64);
        if (!compact) {
            setMinimumHeight(52);
            setMaximumHeight(QWIDGETSIZE_MAX);
            // The limit of 60 is the tile's 64 px less the 2 px that paintEvent() leaves on each
            // side of the label.
            const QFontMetrics fm(label_font());
            // Icon, gap, up to two lines of 14 px, and 6 px above and below.
            const int lines = fm.horizontalAdvance(shown().label()) > 60 ? 2 : 1;
            // One line needs 6 + 20 + 2 + 14 + 6 = 48 px and is raised to 52; two lines need 62.
            setFixedHeight(std::max(52, 6 + 20 + 2 + lines * 14 + 6));
        }
        const ToolRailEntry& s = shown();
        setAccessibleName(s.label());
        // The object name keeps the primary's id, so these properties tell which member is on show
        // and whether it is active.
        setProperty("tour-anchor", QStringLiteral("tool: ") + qs(s.id));
        setProperty("shown-tool", qs(s.id));
        setProperty("selected", shown_state().active);
        update();
    }

    // An entry may leave tooltip and alias empty, as both are tested before the call. The label is
    // called untested here and in refresh(), so every entry needs one.
    Tip tip() const {
        const ToolRailEntry& s = shown();
        return rail_tip({s.label().toStdString(), s.tooltip ? s.tooltip().toStdString() : "",
                         s.shortcut, s.alias ? s.alias() : std::nullopt,
                         !group().alternates.empty()});
    }

    // The popover is created at the first opening and reused, but its menu is built anew each
    // time, so labels and icons are current. Returns null for a group without alternates.
    Popover* open_flyout() {
        if (group().alternates.empty()) return nullptr;
        if (!popover_) {
            popover_ = new Popover(rail_->objectName() + QStringLiteral("-") + qs(group().id) +
                                       QStringLiteral("-flyout"),
                                   this);
        }
        // The menu's callbacks hold both weakly and test them before use: a choice reaches the
        // rail's owner, who may set other groups, and that deletes this button.
        QPointer<Popover> pop = popover_;
        QPointer<ToolRail> rail = rail_;
        std::vector<MenuEntry> entries;
        auto add = [&](const ToolRailEntry& e) {
            MenuEntry m = MenuEntry::item(e.id, e.label().toStdString(), [rail, id = e.id] {
                if (rail) rail->select(id);
            });
            if (e.shortcut) m.shortcut = std::string(1, char(std::tolower(*e.shortcut)));
            m.icon = e.icon.toStdString();
            entries.push_back(dismiss_then(std::move(m), [pop] {
                if (pop) pop->hide();
            }));
        };
        // The primary comes first and the member now on show is listed too, so the menu offers the
        // whole group.
        add(group());
        for (const auto& a : group().alternates) add(a);
        auto* menu = new Menu(std::move(entries));
        menu->setContentsMargins(4, 4, 4, 4);
        popover_->set_content(menu);
        popover_->request_open();
        return popover_;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const UiPalette& pal = current_ui_palette();
        const bool active = shown_state().active;
        const bool hover = underMouse() && !active;
        // The half-pixel inset puts the 1 px outline on pixel centres, which keeps its straight
        // edges sharp under antialiasing.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (active) {
            p.setPen(QPen(pal.dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 13), 1));
            p.setBrush(to_qcolor(pal[pal::raised_surface]));
            p.drawRoundedRect(box, 8, 8);
        } else if (hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(pal[pal::hover_overlay]));
            p.drawRoundedRect(box, 8, 8);
        }
        const QColor text = to_qcolor(pal[active  ? pal::accent_text
                                          : hover ? pal::primary_text
                                                  : pal::secondary_text]);
        const bool compact = rail_->compact();
        const int icon = compact ? 18 : 20;
        const ToolRailEntry& s = shown();
        const QPixmap pm = icon_pixmap(s.icon, text, icon, devicePixelRatioF());
        if (compact) {
            p.drawPixmap(QPoint((width() - icon) / 2, (height() - icon) / 2), pm);
            // Without a label, a 4 px dot, 4 px from the right and bottom edges, marks a group
            // that has a menu.
            if (!group().alternates.empty()) {
                p.setPen(Qt::NoPen);
                p.setBrush(to_qcolor(pal[pal::tertiary_text]));
                p.drawEllipse(QRectF(width() - 8, height() - 8, 4, 4));
            }
            return;
        }
        p.drawPixmap(QPoint((width() - icon) / 2, 6), pm);
        p.setPen(active ? to_qcolor(pal[pal::primary_text]) : text);
        // Starts at 6 + 20 + 2 = 28, below the icon, and holds two lines of 14 px. refresh()
        // reserves height by the same figures, so change both together.
        const QRect area(2, 6 + icon + 2, width() - 4, 28);
        QString label = s.label();
        // One word too long for the tile (a German verb) is drawn up to 2 px smaller before it
        // is cut; a label with spaces takes a second line instead.
        QFont font = label_font();
        // Each step measures the current size before going one lower: from 12 px, the loop sets 11
        // if 12 is too wide, then 10 if 11 still is. A font set in points reports -1 here, and the
        // px > 0 test then skips the loop.
        const int base = font.pixelSize();
        if (!label.contains(QLatin1Char(' ')))
            for (int px = base - 1; px >= base - 2 && px > 0 &&
                                    QFontMetrics(font).horizontalAdvance(label) > area.width();
                 --px)
                font.setPixelSize(px);
        p.setFont(font);
        const QFontMetrics fm(font);
        // At most two lines, the second cut with an ellipsis.
        QString first = label, second;
        if (fm.horizontalAdvance(label) > area.width()) {
            const int space = label.lastIndexOf(QLatin1Char(' '), -1);
            int cut = -1;
            // Searches from the end for the last space whose left part fits. If "Magic Wand" fits
            // but "Magic Wand Tool" does not, cut is 10 and the second line is "Tool".
            for (int i = label.size(); i > 0; --i)
                if (label[i - 1] == QLatin1Char(' ') &&
                    fm.horizontalAdvance(label.left(i - 1)) <= area.width()) {
                    cut = i - 1;
                    break;
                }
            // When no left part fits, the label still breaks at its last space. Without a space,
            // or with one only at the very start, cut is not above 0 and the label is elided on
            // one line.
            if (cut < 0) cut = space;
            if (cut > 0) {
                first = label.left(cut);
                second = fm.elidedText(label.mid(cut + 1), Qt::ElideRight, area.width());
            } else {
                first = fm.elidedText(label, Qt::ElideRight, area.width());
            }
        }
        // The first line keeps the upper half even when it is alone, so labels start at the same
        // distance below the icon.
        p.drawText(QRect(area.left(), area.top(), area.width(), 14), Qt::AlignCenter, first);
        if (!second.isEmpty())
            p.drawText(QRect(area.left(), area.top() + 14, area.width(), 14), Qt::AlignCenter,
                       second);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Taken here, so the press does not give the rail keyboard focus.
        if (e->button() == Qt::LeftButton) {
            e->accept();
            pressed_ = true;
            return;
        }
        QWidget::mousePressEvent(e);
    }
    // Selects only when the press began on this button and the pointer is still over it, so
    // dragging off before the release cancels the click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && pressed_) {
            pressed_ = false;
            if (rect().contains(e->position().toPoint())) {
                // Copied, because select() hands on a reference and the owner may replace the
                // entries while still using it.
                const std::string id = shown().id;
                rail_->select(id);
            }
            e->accept();
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }
    // Ignoring the event passes it on to the parent widget, as this group has no menu to open.
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (group().alternates.empty()) {
            e->ignore();
            return;
        }
        e->accept();
        open_flyout();
    }
    // paintEvent() reads the hover from underMouse(), so entering and leaving must repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    // Shared by refresh(), which counts the lines, and paintEvent(), which draws them, so both
    // start from the same font.
    static QFont label_font() {
        QFont f = ui_font(type_styles::small);
        return f;
    }
    ToolRail* rail_;
    std::size_t item_;
    QPointer<Popover> popover_;
    bool pressed_ = false;
};

ToolRail::ToolRail(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(id);
    // The buttons scroll (by the wheel, and to the active tool) where the window is too short
    // for all of them; the footer stays whole at the rail's foot, below the last one in sight.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(2);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(id + QStringLiteral("-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip takes the viewport's width, which gives the column room to centre the buttons.
    scroll_->setWidgetResizable(true);
    auto* strip = new QWidget;
    column_ = new QVBoxLayout(strip);
    column_->setContentsMargins(0, 8, 0, 0);
    column_->setSpacing(2);
    column_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(strip);
    // The rail paints its own background under the buttons.
    strip->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setMinimumHeight(0);
    // The stretch gives the scroll area all the height the footer does not need, and so pushes the
    // footer to the foot.
    outer->addWidget(scroll_, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The mode decides the width; the observer list keeps no owner, so it holds the rail weakly.
    QPointer<ToolRail> self(this);
    Appearance::instance().advanced().on_change([self](bool) {
        if (self) self->refresh();
    });
    // There are no buttons yet, so this gives the rail its first width.
    refresh();
}

// Separators are left out, so a position in the result is not an index into items_.
std::vector<RailGroupIds> ToolRail::group_ids() const {
    std::vector<RailGroupIds> out;
    for (const auto& it : items_)
        if (it) {
            RailGroupIds g{it->id, {}};
            for (const auto& a : it->alternates) g.alternates.push_back(a.id);
            out.push_back(std::move(g));
        }
    return out;
}

void ToolRail::set_items(std::vector<ToolRailItem> items) {
    // Taken before items_ is overwritten, since the comparison needs both lists.
    const auto old_ids = group_ids();
    // Separators are compared on their own because group_ids() omits them: moving one from between
    // A and B to between B and C leaves the ids A, B, C equal but still needs a rebuild.
    std::vector<bool> old_seps, new_seps;
    for (const auto& it : items_) old_seps.push_back(!it);
    for (const auto& it : items) new_seps.push_back(!it);
    items_ = std::move(items);
    const auto new_ids = group_ids();
    const bool same = old_seps == new_seps && old_ids.size() == new_ids.size() &&
                      std::equal(old_ids.begin(), old_ids.end(), new_ids.begin(),
                                 [](const RailGroupIds& a, const RailGroupIds& b) {
                                     return a.primary == b.primary && a.alternates == b.alternates;
                                 });
    // With equal ids the existing buttons find the new entries under their old indices, so a
    // refresh is enough and an open menu's button survives.
    if (same && !children_.empty())
        refresh();
    else
        rebuild();
}

void ToolRail::rebuild() {
    // Deleting a widget also takes its item out of the layout; the loop below removes what is
    // left, such as the closing stretch.
    for (QWidget* w : children_) delete w;
    children_.clear();
    while (column_->count() > 0) delete column_->takeAt(0);
    ++builds_;
    // Separators get a widget too, which keeps children_[i] matched to items_[i]; the casts to
    // RailButton elsewhere rely on this.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QWidget* w = nullptr;
        if (items_[i]) {
            w = new RailButton(this, i);
            w->setObjectName(objectName() + QStringLiteral("-") + qs(items_[i]->id));
        } else {
            w = new RailSeparator(this);
        }
        // Moves the widget from the rail into the scrolled strip. Changing the parent hides a
        // widget, hence the show() after it.
        w->setParent(scroll_->widget());
        w->show();
        children_.push_back(w);
        column_->addWidget(w, 0, Qt::AlignHCenter);
    }
    column_->addStretch(1);
    refresh();
}

void ToolRail::set_active(std::string id) {
    if (id == active_) return;
    active_ = std::move(id);
    refresh();
}

void ToolRail::set_compact(std::optional<bool> compact) {
    compact_ = compact;
    refresh();
}

bool ToolRail::compact() const {
    return rail_compact(compact_, Appearance::instance().advanced().value());
}

// `w` must not be null. It is added without stretch after the scroll area, and the cast holds
// because the constructor installs a QVBoxLayout.
void ToolRail::set_footer(QWidget* w) {
    footer_ = w;
    w->setParent(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(w, 0, Qt::AlignHCenter);
    w->show();
}

// Matches primaries only: the id of an alternate gives null, even while that alternate is on show.
QWidget* ToolRail::button(const std::string& primary_id) const {
    for (std::size_t i = 0; i < items_.size() && i < children_.size(); ++i)
        if (items_[i] && items_[i]->id == primary_id) return children_[i];
    return nullptr;
}

// button() returns group widgets only, never a separator, so the cast holds; a null result stays
// null through it.
Popover* ToolRail::open_flyout(const std::string& primary_id) {
    auto* b = static_cast<RailButton*>(button(primary_id));
    return b ? b->open_flyout() : nullptr;
}

// The width is set first, then each button sizes itself by the same compact() answer. Scrolling
// comes last, as it depends on the new sizes.
void ToolRail::refresh() {
    setFixedWidth(compact() ? rail_compact_width : rail_labelled_width);
    for (std::size_t i = 0; i < children_.size() && i < items_.size(); ++i)
        if (items_[i]) static_cast<RailButton*>(children_[i])->refresh();
    show_active();
    update();
}

void ToolRail::show_active() {
    // Once the buttons are laid out: a new rail or a new height moves them first.
    QPointer<ToolRail> self(this);
    // The lists are read when the timer fires, not when it is set, so a rebuild in between is
    // already taken into account.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        for (std::size_t i = 0; i < self->children_.size() && i < self->items_.size(); ++i)
            if (self->items_[i] &&
                static_cast<RailButton*>(self->children_[i])->shown_state().active)
                self->scroll_->ensureWidgetVisible(self->children_[i], 0, 0);
    });
}

// A lower rail can push the active button out of sight, so it is scrolled back after each resize.
void ToolRail::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    show_active();
}

void ToolRail::select(const std::string& id) {
    if (on_select_) on_select_(id);
}

void ToolRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const UiPalette& pal = current_ui_palette();
    p.fillRect(rect(), to_qcolor(pal[pal::window_background]));
    p.fillRect(QRect(width() - 1, 0, 1, height()), to_qcolor(pal[pal::divider]));
    if (focus_visible(this)) {
        p.setRenderHint(QPainter::Antialiasing);
        // The right inset is 6 rather than 5 because the divider takes the last pixel column,
        // which leaves the ring centred in the rest.
        paint_focus_ring(p, QRectF(rect()).adjusted(5, 5, -6, -5), 8);
    }
}

// The target is worked out from the groups and the active id, so separators are passed over. A key
// that yields no target, or a rail without a callback, leaves the event to QWidget.
void ToolRail::keyPressEvent(QKeyEvent* e) {
    const char* key = navigation_key_name(e->key(), true);
    if (key && on_select_)
        if (auto to = rail_key_target(group_ids(), active_, key)) {
            e->accept();
            on_select_(*to);
            return;
        }
    QWidget::keyPressEvent(e);
}

void ToolRail::changeEvent(QEvent* e) {
    // Labels are functions, so a refresh asks for them in the new language and fits the button
    // heights to them.
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace ui::components
