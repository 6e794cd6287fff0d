// The download question on Qt: its texts, its answers in the order given whatever the
// desktop's button layout, and exactly one answer however it closes.
#include "models/store/qt/ml_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "l10n/l10n.h"
#include "models/store/store.h"
#include "support/widgets_test_app.h"
#include "ui/components/program_style.h"
#include "ui/components/prompt_box.h"
#include "ui/components/theme.h"

namespace {

namespace mq = models::store::qt;

// Opens the model download question over a real window and checks it through its widgets and
// through the answers its callback receives. One shared request feeds the tests, and an answer
// arrives as an index into that request's answer list: 0 for Download, 1 for Cancel, or nullopt
// when the window goes away first. The callbacks push into local vectors by reference, and
// comparing the whole vector also proves that the answer came once. The application object must
// exist before a widget is built, so test_app() comes first.
models::store::QuestionRequest subject_question() {
    return {"Download the subject finder?",
            "177 MB, once. It then works offline on this computer, and nothing you open leaves "
            "it.",
            {"Download", "Cancel"}};
}

TEST(DownloadQuestion, ShowsItsTextsAndAnswersInOrder) {
    test_app();
    QWidget window;
    window.show();
    std::vector<std::optional<std::size_t>> answers;
    QMessageBox* box = mq::open_download_question(
        &window, subject_question(), [&](std::optional<std::size_t> a) { answers.push_back(a); });
    EXPECT_EQ(box->objectName(), "model-download-question");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->text(), "Download the subject finder?");
    EXPECT_EQ(box->informativeText(),
              "177 MB, once. It then works offline on this computer, and nothing you open leaves "
              "it.");
    // Left to right as laid out.
    auto* row = box->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(row);
    // Lets the pending layout run first; until then the buttons' x() need not be their final
    // positions.
    QApplication::processEvents();
    const QList<QAbstractButton*> buttons = row->buttons();
    std::vector<QAbstractButton*> shown(buttons.begin(), buttons.end());
    // buttons() need not follow the order on screen, since the button box places buttons by role
    // and desktop style, so the test sorts by position.
    std::sort(shown.begin(), shown.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->text(), "Download");
    EXPECT_EQ(shown[1]->text(), "Cancel");
    EXPECT_EQ(box->defaultButton()->text(), "Download");

    // The number in the object name is the answer's index, so this click must report 0.
    QTest::mouseClick(box->findChild<QAbstractButton*>("model-answer-0"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{0}));
}

TEST(DownloadQuestion, IsTheProgramsPromptWithDownloadFilledAndCentred) {
    test_app();
    ui::apply_theme(false);
    QWidget window;
    window.setGeometry(30, 40, 700, 500);
    window.show();
    QMessageBox* box =
        mq::open_download_question(&window, subject_question(), [](std::optional<std::size_t>) {});
    QApplication::processEvents();
    EXPECT_TRUE(dynamic_cast<ui::components::PromptBox*>(box));
    EXPECT_EQ(ui::components::button_variant(box->findChild<QPushButton*>("model-answer-0")),
              ui::components::ButtonVariant::Primary);
    EXPECT_EQ(ui::components::button_variant(box->findChild<QPushButton*>("model-answer-1")),
              ui::components::ButtonVariant::Secondary);
    // Centres are whole pixels, so odd and even sizes can differ by rounding; a total of 2 across
    // both axes is allowed.
    const QPoint off = box->frameGeometry().center() - window.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2);
    box->close();
}

TEST(DownloadQuestion, EscapeCancelsAndAClosedWindowAnswersNone) {
    test_app();
    {
        QWidget window;
        window.show();
        std::vector<std::optional<std::size_t>> answers;
        QMessageBox* box =
            mq::open_download_question(&window, subject_question(),
                                       [&](std::optional<std::size_t> a) { answers.push_back(a); });
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{1}));
    }
    // Declared outside the block because the callback runs while the window is being destroyed and
    // must still find the vector alive.
    std::vector<std::optional<std::size_t>> answers;
    {
        QWidget window;
        window.show();
        mq::open_download_question(&window, subject_question(),
                                   [&](std::optional<std::size_t> a) { answers.push_back(a); });
    }
    EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{std::nullopt}));
}

TEST(DownloadQuestion, TheHostAsksInTheWindowItIsGivenOnly) {
    test_app();
    mq::install_qt_ml_host();
    std::vector<std::optional<std::size_t>> answers;
    auto window = std::make_unique<QWidget>();
    const models::store::WindowRef ref = mq::window_ref(window.get());
    EXPECT_EQ(mq::window_widget(ref), window.get());
    // The reference now outlives its widget, and it must report the window as gone instead of
    // reaching for it.
    window.reset();
    EXPECT_FALSE(models::store::window_alive(ref));
    // No event loop runs before the check, so the host has to call back with nullopt within ask()
    // itself.
    models::store::ml_host().ask(ref, subject_question(),
                                 [&](std::optional<std::size_t> a) { answers.push_back(a); });
    EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{std::nullopt}));
    // The host is shared by the whole process; an empty one is put back so that later tests don't
    // inherit this one.
    models::store::set_ml_host({});
}

}  // namespace
