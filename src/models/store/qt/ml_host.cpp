/*
 * Connects the Qt-free model store to Qt by filling an MlHost with callbacks and installing it.
 * Windows travel through the store as opaque handles, which are turned back into widgets when a
 * toast or question needs one. A question's answer comes back through a callback that runs once,
 * whether the box is answered, closed or destroyed. The handles and boxes are widgets' companions
 * and belong on the UI thread, while posted tasks reach it through the event queue.
 */
#include "models/store/qt/ml_host.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "common/qt/qstring.h"
#include "shell/qt/main_window.h"
#include "ui/components/prompt_box.h"
#include "ui/components/toast_view.h"

namespace models::store::qt {

namespace {

// QPointer turns null by itself when the widget is destroyed, so a handle kept by a waiter can
// outlive its window without dangling.
class QtWindow : public WindowHandle {
  public:
    explicit QtWindow(QWidget* w) : widget(w) {}
    bool alive() const override { return !widget.isNull(); }
    QPointer<QWidget> widget;
};

using common::qt::qs;

}  // namespace

WindowRef window_ref(QWidget* window) {
    return std::make_shared<QtWindow>(window);
}

// The cast gives null for an empty handle and for one of another class, so callers need a single
// null test.
QWidget* window_widget(const WindowRef& window) {
    auto* w = dynamic_cast<const QtWindow*>(window.get());
    return w ? w->widget.data() : nullptr;
}

QMessageBox* open_download_question(QWidget* parent, const QuestionRequest& question,
                                    std::function<void(std::optional<std::size_t>)> answered) {
    QMessageBox* box = ui::components::make_prompt(parent, ui::components::PromptKind::download);
    box->setObjectName("model-download-question");
    // The box deletes itself once closed, so the returned pointer must not be kept beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(qs(question.message));
    box->setInformativeText(qs(question.detail));
    // One role for every answer keeps them in the order given on every desktop's layout.
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        QPushButton* b = box->addButton(qs(question.answers[i]), QMessageBox::ActionRole);
        b->setObjectName(QString("model-answer-%1").arg(i));
        buttons.push_back(b);
    }
    if (!buttons.empty()) {
        box->setDefaultButton(buttons.front());
        box->setEscapeButton(buttons.back());
    }
    // Shared by the two handlers below: whichever runs first takes the function and leaves it
    // empty for the other.
    auto once =
        std::make_shared<std::function<void(std::optional<std::size_t>)>>(std::move(answered));
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, once](int) {
        if (!*once) return;
        std::optional<std::size_t> answer;
        // The answer is found by comparing buttons. With two answers, Escape stands for the last
        // button and so gives 1, not none.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (box->clickedButton() == buttons[i]) answer = i;
        // Moved out and cleared before the call, so that closing or destroying the box from inside
        // the callback cannot answer twice. A moved-from std::function need not be empty, hence
        // the explicit null.
        auto f = std::move(*once);
        *once = nullptr;
        f(answer);
    });
    // Closed some other way (its window went): still one answer, none.
    QObject::connect(box, &QObject::destroyed, [once] {
        if (!*once) return;
        auto f = std::move(*once);
        *once = nullptr;
        f(std::nullopt);
    });
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

// Builds a fresh MlHost and replaces the whole one in place, so fields set earlier do not carry
// over.
void install_qt_ml_host() {
    MlHost host;
    host.post = [](std::function<void()> task) {
        // Queued even when called on the UI thread: the store counts on the task running after the
        // current code has made its changes.
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    };
    host.redraw_all_windows = [] { shell::qt::redraw_all_windows(); };
    host.toast = [](const WindowRef& window, std::string text, bool sticky) {
        ui::components::show_toast_in(window_widget(window),
                                      {std::move(text), std::nullopt, sticky});
    };
    host.ask = [](const WindowRef& window, QuestionRequest question,
                  std::function<void(std::optional<std::size_t>)> answered) {
        QWidget* parent = window_widget(window);
        // The window may have closed since the request. The answer then comes before ask returns,
        // so callers must have their state ready first.
        if (!parent) {
            answered(std::nullopt);
            return;
        }
        open_download_question(parent, question, std::move(answered));
    };
    host.pick_window = []() -> std::optional<WindowRef> {
        if (QWidget* w = QApplication::activeWindow()) return window_ref(w);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible()) return window_ref(w);
        return std::nullopt;
    };
    set_ml_host(std::move(host));
}

}  // namespace models::store::qt
