// The welcome on the start screen: due while the preferences do not say the user was welcomed
// and an editor is registered; Start stores welcomed and the chosen mode (a simple start then
// shows the start screen's four-step tour), Skip and Escape store welcomed only.
#include <QApplication>
#include <QDialog>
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

QWidget* StartScreen::key_target() {
    if (welcome_) return welcome_;
    return this;
}

bool StartScreen::question_open() const {
    // The window's own questions (work to recover) come first; the welcome follows them.
    QWidget* w = window();
    if (!w || w == this) return false;
    for (QDialog* d : w->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible() && d->isModal()) return true;
    return false;
}

void StartScreen::watch_window() {
    QWidget* w = window();
    if (w == this || w == watched_window_) return;
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = w;
    w->installEventFilter(this);
    for (QDialog* d : w->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        d->installEventFilter(this);
}

void StartScreen::schedule_welcome_update() {
    if (welcome_update_pending_) return;
    welcome_update_pending_ = true;
    QPointer<StartScreen> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (!weak) return;
            weak->welcome_update_pending_ = false;
            weak->update_welcome();
        },
        Qt::QueuedConnection);
}

bool StartScreen::eventFilter(QObject* watched, QEvent* e) {
    const auto t = e->type();
    if (watched == watched_window_ && (t == QEvent::ChildAdded || t == QEvent::ChildRemoved)) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (t == QEvent::ChildAdded && child->isWidgetType()) child->installEventFilter(this);
        if (t == QEvent::ChildRemoved) schedule_welcome_update();
    } else if (watched != watched_window_ && qobject_cast<QDialog*>(watched) &&
               (t == QEvent::Show || t == QEvent::Hide)) {
        schedule_welcome_update();
    }
    return QWidget::eventFilter(watched, e);
}

void StartScreen::update_welcome() {
    shell::qt::DocumentHost* h = host();
    // A file being opened (one named on the command line) keeps its "Opening…" in sight; the
    // welcome waits for the start screen to be what the user sees.
    const bool due = h && !held_shell_fields().welcomed && !question_open() && !h->opening_text();
    if (!due) {
        if (welcome_) welcome_->deleteLater();
        welcome_ = nullptr;
        return;
    }
    if (welcome_) {
        // Behind an open picture nobody sees it: rebuilt there on every change of the window
        // (a step of the layer's opacity), it cost the window's thread more than the step.
        if (!isVisible()) {
            welcome_stale_ = true;
            return;
        }
        welcome_stale_ = false;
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
    if (isVisible()) {
        QWidget* f = QApplication::focusWidget();
        if (!f || f == this || isAncestorOf(f)) welcome_->setFocus(Qt::OtherFocusReason);
    }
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
