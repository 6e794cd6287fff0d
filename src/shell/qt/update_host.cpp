/*
 * Carries out the update check's requests with Qt: work goes to the background pool, tasks come
 * back through the event loop, and messages open as window-modal boxes. It also holds the
 * process's one shared pointer to the update check, which is null until set_update_check is
 * called.
 */
#include "shell/qt/update_host.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "common/pool.h"
#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/shell_texts.h"
#include "shell/qt/main_window.h"
#include "ui/components/prompt_box.h"

namespace shell::qt {

void QtUpdateHost::run_in_background(std::function<void()> work) {
    common::spawn_background(std::move(work));
}

void QtUpdateHost::post_to_main(std::function<void()> task) {
    // Queued even when the caller is already on the main thread, so the task never runs inside
    // this call.
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
}

QWidget* message_parent() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    return main_window();
}

void QtUpdateHost::show_message(std::string message, std::string detail, std::string link) {
    QWidget* parent = message_parent();
    // With no window to open over, the message is dropped.
    if (!parent) return;
    QMessageBox* box = ui::components::make_prompt(parent, ui::components::PromptKind::info);
    box->setObjectName("update-message");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(QString::fromStdString(message));
    box->setInformativeText(QString::fromStdString(detail));
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(common::qt::qs(l10n::base().ok));
    if (!link.empty()) {
        const QUrl url(QString::fromStdString(link));
        if (url.scheme() == "https") {
            const auto label = l10n::shell().download;
            QPushButton* open = box->addButton(common::qt::qs(label), QMessageBox::ActionRole);
            QObject::connect(open, &QPushButton::clicked, box,
                             [url] { QDesktopServices::openUrl(url); });
        }
    }
    box->setWindowModality(Qt::WindowModal);
    // Returns at once without waiting for an answer; the delete-on-close attribute frees the box
    // later.
    box->open();
}

namespace {
std::shared_ptr<shell::update::Updates>& slot() {
    static std::shared_ptr<shell::update::Updates> u;
    return u;
}
}  // namespace

std::shared_ptr<shell::update::Updates> update_check() {
    return slot();
}

void set_update_check(std::shared_ptr<shell::update::Updates> u) {
    slot() = std::move(u);
}

}  // namespace shell::qt
