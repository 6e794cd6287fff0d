/*
 * Helpers that the page builders share: the program's display name, with a fixed one when no app
 * record is set, and small buttons that look and behave alike.
 */
#include "shell/settings/qt/pages.h"

#include "shell/app_record.h"

namespace shell::settings::qt::pages {

using ui::components::Button;
using ui::components::ButtonSize;
using ui::components::ButtonVariant;

std::string app_name() {
    return shell::app_is_set() ? std::string(shell::app().display_name) : "Orvane Lumara";
}

Button* button(const QString& id, ButtonVariant variant, const QString& label,
               std::function<void()> click, const QString& icon) {
    auto* b = new Button(id, variant, ButtonSize::Small);
    b->set_label([label] { return label; });
    if (!icon.isEmpty()) b->set_icon_path(icon);
    b->setCursor(Qt::PointingHandCursor);
    b->set_on_click(std::move(click));
    return b;
}

void set_disabled(QWidget* w, bool disabled) {
    w->setEnabled(!disabled);
    // button gives its widgets a hand cursor; dropping it keeps a disabled one from looking
    // clickable.
    if (disabled) w->unsetCursor();
}

}  // namespace shell::settings::qt::pages
