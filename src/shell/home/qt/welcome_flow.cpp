// The welcome on the start screen: due while the preferences do not say the user was welcomed
// and an editor is registered; Start stores welcomed and the chosen mode (a simple start then
// shows the start screen's four-step tour), Skip and Escape store welcomed only.
#include <QLineEdit>
#include <QScrollBar>

#include "l10n/welcome_texts.h"
#include "shell/app_record.h"
#include "shell/home/qt/parts.h"
#include "shell/home/qt/start_screen.h"
#include "shell/home/qt/welcome_sheet.h"
#include "ui/components/tour.h"

namespace shell::home::qt {

using parts::host;

void StartScreen::update_welcome() {
    shell::qt::DocumentHost* h = host();
    const bool due = h && !held_shell_fields().welcomed;
    if (!due) {
        if (welcome_) welcome_->deleteLater();
        welcome_ = nullptr;
        return;
    }
    if (welcome_) {
        welcome_->set_craft(h->craft_word());
        welcome_->rebuild();
        welcome_->raise();
        return;
    }
    QPointer<StartScreen> weak(this);
    WelcomeSheet::Props props;
    props.app_name = std::string(shell::lumara_app_record().display_name);
    props.craft = h->craft_word();
    props.advanced_selected = welcome_advanced_;
    props.on_choose_start = [weak](bool advanced) {
        if (weak) weak->choose_start_mode(advanced);
    };
    props.on_finish = [weak](bool started) {
        if (weak) weak->finish_welcome(started);
    };
    welcome_ = new WelcomeSheet(std::move(props), this);
}

void StartScreen::choose_start_mode(bool advanced) {
    welcome_advanced_ = advanced;
    if (welcome_) welcome_->set_advanced_selected(advanced);
}

void StartScreen::finish_welcome(bool started) {
    const bool advanced = welcome_advanced_;
    if (welcome_) {
        welcome_->hide();
        welcome_->deleteLater();
        welcome_ = nullptr;
    }
    edit_shell_fields([&](shell::ShellPreferences& p) {
        p.welcomed = true;
        if (started) p.advanced = advanced;
    });
    if (started && !advanced) {
        set_tab(0);
        search_->clear();
        const l10n::WelcomeTexts& t = l10n::welcome();
        auto step = [](const char* anchor, l10n::Text title, l10n::Text body) {
            return ui::TourStep{anchor, std::string(title), std::string(body)};
        };
        tour_->start({step("start-tasks", t.tour_tasks_title, t.tour_tasks_body),
                      step("start-new", t.tour_new_title, t.tour_new_body),
                      step("start-recent", t.tour_recent_title, t.tour_recent_body),
                      step("start-search", t.tour_search_title, t.tour_search_body)});
        return;
    }
    setFocus(Qt::OtherFocusReason);
}

}  // namespace shell::home::qt
