#include "corvel_app/editor/qt/prompt.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <vector>

#include "shell/qt/commands.h"
#include "ui/components/prompt_box.h"

namespace corvel_app::editor::qt {

void QtPrompt::ask(PromptRequest request, std::function<void(std::optional<std::size_t>)> answer) {
    QWidget* window = window_ ? window_() : nullptr;
    // The keys go back to what had them once the question is answered, before the answer runs
    // (it may open a dialog of its own, which then keeps them).
    auto focus = std::make_shared<shell::qt::FocusReturn>();
    focus->take(window);
    QMessageBox* box = ui::components::make_prompt(window, ui::components::PromptKind::warning);
    box->setObjectName(QStringLiteral("editor-prompt"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(QString::fromStdString(request.message));
    box->setInformativeText(QString::fromStdString(request.detail));
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    for (std::size_t i = 0; i < request.answers.size(); ++i) {
        const auto role = i == request.cancel_answer    ? QMessageBox::RejectRole
                          : i == request.default_answer ? QMessageBox::AcceptRole
                                                        : QMessageBox::DestructiveRole;
        QPushButton* b = box->addButton(QString::fromStdString(request.answers[i]), role);
        b->setObjectName(QStringLiteral("prompt-answer-%1").arg(i));
        buttons->push_back(b);
        if (i == request.default_answer) box->setDefaultButton(b);
        if (i == request.cancel_answer) box->setEscapeButton(b);
    }
    // One answer per question: the box reports the button clicked, or none when it was closed
    // another way.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, answer, answered, box, focus](QAbstractButton* clicked) {
                         if (*answered) return;
                         *answered = true;
                         box->hide();
                         focus->give_back();
                         for (std::size_t i = 0; i < buttons->size(); ++i)
                             if ((*buttons)[i] == clicked) return answer(i);
                         answer(std::nullopt);
                     });
    QObject::connect(box, &QDialog::finished, box, [answer, answered, focus](int) {
        if (*answered) return;
        *answered = true;
        focus->give_back();
        answer(std::nullopt);
    });
    box->open();
}

}  // namespace corvel_app::editor::qt
