#pragma once
// What the settings window's page bodies share: the small helpers their rows are made with and
// one builder per page. A builder appends its groups of cards; the window lays them out under
// the page's heading and rebuilds them whenever what they show changes.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/qt/qstring.h"
#include "shell/preferences.h"
#include "shell/settings/settings_model.h"
#include "ui/components/button.h"

namespace shell::update {
class Updates;
}

namespace shell::settings::qt::pages {

using common::qt::qs;
std::string app_name();
ui::components::Button* button(const QString& id, ui::components::ButtonVariant variant,
                               const QString& label, std::function<void()> click,
                               const QString& icon = {});
void set_disabled(QWidget* w, bool disabled);

// What a page reads from, or asks of, the window it is built for.
struct PageWindow {
    QWidget* window = nullptr;
    // Rebuilds the window's pages from the event loop.
    std::function<void()> rerender;
    // The model store the window follows, or none.
    ModelStoreView* store = nullptr;
    std::shared_ptr<shell::update::Updates> updates;
};

void general_page(const PageWindow& w, std::vector<QWidget*>& groups, const shell::Preferences& p,
                  std::vector<QWidget*> host_cards);
void appearance_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                     std::vector<QWidget*> host_cards);
void ai_page(std::vector<QWidget*>& groups);
void models_page(const PageWindow& w, std::vector<QWidget*>& groups);
QWidget* about_page(const PageWindow& w, const shell::Preferences& p);

}  // namespace shell::settings::qt::pages
