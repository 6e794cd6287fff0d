/*
 * Turns the published application menus into buttons and, at a click, into a drop-down. A click
 * goes through open and build_popup to fill, which walks the entries and calls itself for
 * submenus; a chosen entry is sent to the command dispatcher with the strip as its source. An
 * observer, held from constructor to destructor, queues a rebuild of the buttons when the menus
 * change.
 */
#include "ui/chrome/menu_strip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "shell/keymap/keystroke.h"
#include "shell/qt/commands.h"
#include "ui/components/button.h"
#include "ui/components/theme.h"
#include "ui/core/text_format.h"
#include "ui/widgets/icon_button.h"

namespace ui::chrome {

namespace {

using common::qt::qs;

// The key bound to `c` in the editor, in display form; the binding added last wins, as it does
// when a key is resolved.
QString key_hint(const shell::keymap::Command& c) {
    const auto& bindings = shell::qt::CommandDispatcher::instance().keymap().bindings();
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
        if (it->command == c)
            return qs(format_keystroke(shell::keymap::keystroke_text(it->keystroke)));
    // An unbound command gives an empty string, and fill then leaves out the tab as well.
    return {};
}

}  // namespace

MenuStrip::MenuStrip(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
    setObjectName(QStringLiteral("menu-strip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Checked twice, when the notice comes and when the queued call runs, since the strip may be
    // destroyed in between.
    QPointer<MenuStrip> self(this);
    // Menus may be published from anywhere, a chosen entry or a language change among them:
    // the buttons are replaced after that event, not under it.
    observer_ = observe_app_menus([self] {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->refresh();
                },
                Qt::QueuedConnection);
    });
    refresh();
}

MenuStrip::~MenuStrip() {
    forget_app_menus_observer(observer_);
}

void MenuStrip::refresh() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // A layout item does not own its widget, so both are deleted. The widgets go at once, so this
    // must not be called from within a button's own click handler.
    while (QLayoutItem* it = row->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // The compact button does not depend on the menus: it is there even when none are published.
    if (compact_) {
        auto* b = new ui::widgets::IconButton(QStringLiteral("app-menu"),
                                              QStringLiteral("icons/menu.svg"), this);
        b->set_tooltip_text([] { return qs(l10n::base().menu); });
        b->set_on_click([this, b] { open(-1, b); });
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        return;
    }
    const auto& menus = app_menus();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        auto* b = new ui::components::Button(QStringLiteral("app-menu%1").arg(i),
                                             ui::components::ButtonVariant::Ghost,
                                             ui::components::ButtonSize::Small, this);
        // The label callback keeps its own copy of the name, because the published list may be
        // replaced while the button lives.
        b->set_label([name = qs(menus[i].name)] { return name; });
        b->setCursor(Qt::PointingHandCursor);
        b->set_on_click([this, b, i] { open(int(i), b); });
        row->addWidget(b);
    }
}

// Submenus are filled by the same method, so the height limit applies at every depth.
void MenuStrip::fill(QMenu* menu, const std::vector<AppMenuItem>& items) const {
    const QWidget* top = window();
    menu->setMaximumHeight(int(popup_menu_max_height(top ? float(top->height()) : NAN)));
    // Scrolling, the card, the one highlight and the dimmed key column are the program's
    // style's (ui/components/program_style.h).
    QPointer<const MenuStrip> self(this);
    for (const AppMenuItem& item : popup_entries(items)) {
        switch (item.kind) {
            case AppMenuItem::Kind::separator:
                menu->addSeparator();
                break;
            case AppMenuItem::Kind::submenu: {
                QMenu* sub = menu->addMenu(qs(item.label));
                sub->setObjectName(qs(item.label));
                fill(sub, item.items);
                break;
            }
            case AppMenuItem::Kind::action: {
                QString text = qs(item.label);
                // A tab before the hint: the menu shows it right-aligned without binding it.
                if (const QString hint = key_hint(item.command); !hint.isEmpty())
                    text += '\t' + hint;
                QAction* a = menu->addAction(text);
                // Only an entry that is on becomes checkable; one that is off looks like an entry
                // without a state.
                a->setCheckable(item.checked);
                a->setChecked(item.checked);
                // Copied because the handler runs long after the loop's reference to the entry has
                // ended.
                const shell::keymap::Command c = item.command;
                // The menu is the connection's context, so the connection ends with it. The menu
                // has no parent and can outlive the strip, hence the guarded pointer. The cast is
                // needed because this method is const while the dispatcher is given a plain
                // pointer.
                QObject::connect(a, &QAction::triggered, menu, [self, c] {
                    if (self)
                        shell::qt::CommandDispatcher::instance().dispatch(
                            c, const_cast<MenuStrip*>(self.data()));
                });
                break;
            }
            case AppMenuItem::Kind::system:
                break;
        }
    }
}

QMenu* MenuStrip::build_popup(int index) const {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("app-menu-popup"));
    const auto menus = app_menus();  // a copy: choosing an entry may publish new menus
    // A negative index wraps each menu as a submenu, so one call to fill handles them all. An
    // index past the end, such as 3 with three menus, gives an empty drop-down; this can matter
    // when the menus shrink before the queued rebuild has run.
    if (index < 0) {
        std::vector<AppMenuItem> all;
        for (const auto& m : menus) all.push_back(AppMenuItem::submenu(m.name, m.items));
        fill(menu, all);
    } else if (std::size_t(index) < menus.size()) {
        fill(menu, menus[std::size_t(index)].items);
    }
    return menu;
}

void MenuStrip::open(int index, QWidget* under) {
    QMenu* menu = build_popup(index);
    // popup() returns at once, so nobody here is left to own the menu: it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's top left corner goes to the button's bottom left one, in screen coordinates.
    menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

}  // namespace ui::chrome
