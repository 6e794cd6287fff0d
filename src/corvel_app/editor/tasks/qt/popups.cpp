/*
 * Builds two pieces of editor interface: a menu inside a popover owned by its trigger, and a card
 * made of a title, an optional key hint and an optional description. The popover is looked up
 * among the trigger's children first, so opening the same menu again reuses it and only its
 * content is new. A card is built afresh on each call, and the two functions share no state.
 */
#include "corvel_app/editor/tasks/qt/popups.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::tasks::qt {

using common::qt::qs;

ui::components::Popover* open_menu(const QString& id, QWidget* trigger,
                                   std::vector<ui::MenuEntry> entries) {
    // Direct children only, so a popover with the same id deeper in the trigger's tree is not
    // taken for this one.
    auto* pop = trigger->findChild<ui::components::Popover*>(id, Qt::FindDirectChildrenOnly);
    if (!pop) pop = new ui::components::Popover(id, trigger);
    // The entries' callbacks can outlive the popover. QPointer turns null when its object is
    // destroyed, so a late call does nothing.
    QPointer<ui::components::Popover> weak(pop);
    for (auto& e : entries)
        e = ui::dismiss_then(std::move(e), [weak] {
            if (weak) weak->hide();
        });
    pop->set_content(new ui::components::Menu(std::move(entries)));
    pop->request_open();
    return pop;
}

QWidget* tooltip_card(const TooltipCard& card, QWidget* parent) {
    // The colours are written into the labels below as the card is built, so a card shows the
    // palette that was current then.
    const auto& pal = ui::current_ui_palette();
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("tooltip-card"));
    w->setMaximumWidth(280);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* title = new QLabel(qs(card.title), w);
    title->setObjectName(QStringLiteral("card-title"));
    title->setFont(ui::ui_font(ui::type_styles::title));
    title->setWordWrap(true);
    // Stretch 1 gives the title all the spare width; the key hint, at 0, keeps to the size it
    // needs.
    head->addWidget(title, 1);
    if (card.key_hint) {
        auto* key = new QLabel(qs(*card.key_hint), w);
        key->setObjectName(QStringLiteral("card-key"));
        key->setFont(ui::ui_font(ui::type_styles::small));
        key->setContentsMargins(5, 0, 5, 0);
        // HexArgb writes #AARRGGBB, so a translucent colour keeps its alpha, which a plain name()
        // would drop.
        key->setStyleSheet(
            QStringLiteral("QLabel { border-radius: 4px; background: %1; color: %2; }")
                .arg(ui::to_qcolor(pal[ui::pal::sunken_fill]).name(QColor::HexArgb),
                     ui::to_qcolor(pal[ui::pal::secondary_text]).name(QColor::HexArgb)));
        head->addWidget(key, 0);
    }
    col->addLayout(head);
    if (card.description) {
        auto* d = new QLabel(qs(*card.description), w);
        d->setObjectName(QStringLiteral("card-description"));
        d->setFont(ui::ui_font(ui::type_styles::small));
        d->setWordWrap(true);
        QPalette p = d->palette();
        p.setColor(QPalette::WindowText, ui::to_qcolor(pal[ui::pal::tertiary_text]));
        d->setPalette(p);
        col->addWidget(d);
    }
    return w;
}

}  // namespace corvel_app::editor::tasks::qt
