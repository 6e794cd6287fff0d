#include "shell/qt/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/keymap/command.h"
#include "shell/qt/about_box.h"
#include "shell/qt/commands.h"
#include "ui/components/toast_view.h"

namespace shell::qt {

namespace {
QPointer<MainWindow>& main_slot() {
    static QPointer<MainWindow> w;
    return w;
}
}  // namespace

MainWindow* main_window() {
    return main_slot().data();
}
void set_main_window(MainWindow* w) {
    main_slot() = w;
}

void redraw_all_windows() {
    for (QWidget* w : QApplication::allWidgets()) {
        QEvent e(QEvent::LanguageChange);
        QApplication::sendEvent(w, &e);
        w->update();
    }
}

MainWindow::Bounds MainWindow::opening_bounds(const std::optional<WindowState>& stored) {
    if (stored) {
        const QRect r(int(stored->x), int(stored->y), int(stored->width), int(stored->height));
        const QRect title(r.x(), r.y(), r.width(), 40);
        for (const QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(title)) return {r, stored->maximized};
    }
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {QRect(0, 0, 1440, 900)};
    const QRect a = s->availableGeometry();
    const int w = qMin(1440, a.width()), h = qMin(900, a.height());
    return {QRect(a.x() + (a.width() - w) / 2, a.y() + (a.height() - h) / 2, w, h)};
}

MainWindow::MainWindow(std::string display_name, QWidget* parent)
    : QMainWindow(parent), display_name_(std::move(display_name)) {
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(QString::fromStdString(display_name_));
    setMinimumSize(960, 600);
    setGeometry(opening_bounds(std::nullopt).rect);
    root_ = new QWidget(this);
    root_->setObjectName(QStringLiteral("editor-root"));
    root_->setFocusPolicy(Qt::StrongFocus);
    root_->setAutoFillBackground(true);
    set_key_context(root_, keymap::CorvelEditor.data());
    auto* lay = new QVBoxLayout(root_);
    lay->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(root_);
    body_->setObjectName(QStringLiteral("editor-body"));
    lay->addWidget(body_);
    setCentralWidget(root_);
    toasts_ = new ui::components::ToastLayer(root_);

    namespace sc = keymap::shell_commands;
    auto& d = CommandDispatcher::instance();
    d.on_widget(root_, sc::About, [this](const Command&) { show_about(); });
    d.on_widget(root_, sc::Minimize, [this](const Command&) { showMinimized(); });
    d.on_widget(root_, sc::ZoomWindow,
                [this](const Command&) { isMaximized() ? showNormal() : showMaximized(); });
    // The editor's view takes ctrl-w for its documents; an empty body has none to close.
    d.on_widget(root_, sc::CloseDocument, [](const Command&) {});
}

void MainWindow::set_body(QWidget* body) {
    auto* lay = static_cast<QVBoxLayout*>(root_->layout());
    lay->removeWidget(body_);
    delete body_;
    body_ = body;
    body_->setParent(root_);
    lay->addWidget(body_);
    toasts_->raise();
}

void MainWindow::show_about() {
    if (!about_) about_ = new AboutBox(display_name_, this);
    about_->refresh();
    about_->show();
    about_->raise();
}

void MainWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange && toasts_) toasts_->refresh();
    QMainWindow::changeEvent(e);
}

}  // namespace shell::qt
