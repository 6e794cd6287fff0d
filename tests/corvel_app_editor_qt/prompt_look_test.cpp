// The editor's questions (save changes, replace, revert, …) are the program's prompt: its box
// over the window it belongs to, centred there, the default answer filled and the others quiet,
// the cancel answer on Escape, one answer however it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "corvel_app/editor/qt/prompt.h"
#include "shell_qt/qt_app.h"
#include "ui/components/program_style.h"
#include "ui/components/prompt_box.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::qt {
namespace prompt_look_test {
namespace {

using ui::components::ButtonVariant;

// Puts three sample questions to the editor's prompt, each over two windows of different place and
// size, and inspects the box that opens. For each pair a fresh window and prompt are made, the
// question is asked, the box and its buttons are found by name, and Escape closes it. The answers
// arrive through a callback after ask has returned, so events are processed once before the box is
// inspected and once after the key.
struct Question {
    const char* what;
    PromptRequest request;
};

TEST(EditorPrompt, EveryQuestionIsTheProgramsPromptCentredOnItsWindow) {
    test_support::qt_app();
    ui::apply_theme(false);
    const Question questions[] = {
        {"save changes",
         {"Save the changes to “a.png” before closing?",
          "Changes you have not saved will be lost.",
          {"Save", "Don't Save", "Cancel"},
          0,
          2}},
        {"revert",
         {"Revert to the saved version?",
          "Every change since the last save is lost, and the history starts again from the file.",
          {"Revert", "Cancel"},
          0,
          1}},
        {"replace", {"“a.png” already exists. Replace it?", "", {"Cancel", "Replace"}, 1, 0}},
    };
    // The two rectangles differ in position and size, so a box placed at a fixed spot or centred
    // on the screen could not pass for both.
    for (const QRect at : {QRect(10, 20, 700, 500), QRect(120, 60, 600, 480)}) {
        for (const Question& q : questions) {
            QWidget window;
            window.setGeometry(at);
            window.show();
            QtPrompt prompt([&] { return &window; });
            // The answers are collected in a list, so a second call of the callback would show up
            // as an extra entry.
            std::vector<std::optional<std::size_t>> answers;
            prompt.ask(q.request, [&](std::optional<std::size_t> a) { answers.push_back(a); });
            QApplication::processEvents();
            auto* box = window.findChild<QMessageBox*>(QStringLiteral("editor-prompt"));
            ASSERT_TRUE(box) << q.what;
            EXPECT_TRUE(dynamic_cast<ui::components::PromptBox*>(box)) << q.what;
            EXPECT_TRUE(box->isVisible()) << q.what;
            const QPoint off = box->frameGeometry().center() - window.frameGeometry().center();
            // Halving odd and even sizes can move a centre by a pixel, so a small offset is
            // allowed: (1, 1) adds up to 2 and passes, (2, 1) does not.
            EXPECT_LE(off.manhattanLength(), 2) << q.what;
            for (std::size_t i = 0; i < q.request.answers.size(); ++i) {
                auto* b = box->findChild<QPushButton*>(QStringLiteral("prompt-answer-%1").arg(i));
                ASSERT_TRUE(b) << q.what << " " << i;
                // The filled button follows the request's index and not the order: in "replace"
                // the default is 1, so "Replace" is filled and "Cancel" at 0 is quiet.
                EXPECT_EQ(ui::components::button_variant(b), i == q.request.default_answer
                                                                 ? ButtonVariant::Primary
                                                                 : ButtonVariant::Secondary)
                    << q.what << " " << i;
                EXPECT_GE(b->width(), b->sizeHint().width()) << q.what << ": label cut";
            }
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            // Escape must give the cancel index exactly once: 2 for "save changes", 1 for "revert"
            // and 0 for "replace".
            EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{q.request.cancel_answer}))
                << q.what;
        }
    }
}

}  // namespace
}  // namespace prompt_look_test
}  // namespace corvel_app::editor::qt
