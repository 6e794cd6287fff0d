#pragma once
// The editor's popup menus and tooltip card on Qt: a menu opened under its trigger in the
// program's popover (an entry closes it, then does its work), and the rich tooltip card.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/menu_model.h"

namespace ui::components {
class Popover;
}

namespace corvel_app::editor::tasks::qt {

// Opens `entries` in a popover named `id` under `trigger`; every entry first closes it.
ui::components::Popover* open_menu(const QString& id, QWidget* trigger,
                                   std::vector<ui::MenuEntry> entries);

struct TooltipCard {
    std::string title;
    std::optional<std::string> key_hint;
    std::optional<std::string> description;
};

// The card: at most 280 px wide, 8 px padding; the title in 13 px at weight 600, the key hint
// in a small rounded box, the description in 12/16 muted text. Children "card-title",
// "card-key", "card-description".
QWidget* tooltip_card(const TooltipCard& card, QWidget* parent = nullptr);

}  // namespace corvel_app::editor::tasks::qt
