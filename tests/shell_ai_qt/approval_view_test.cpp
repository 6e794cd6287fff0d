// The approval view by its element ids: which buttons it offers, how long its preview is,
// that Enter does nothing and every dismissal denies, and its German title.
#include "shell/ai/qt/approval_view.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include "l10n/l10n.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"

namespace {

using namespace shell::ai;
using shell::ai::qt::QtApprovalPort;

struct Window {
    QApplication& app = test_app();
    QWidget main;
    QtApprovalPort port{[this] { return &main; }};
    std::vector<ApprovalDecision> decisions;
    Window() {
        main.resize(1000, 700);
        main.show();
    }
    QWidget* dialog() const { return main.findChild<QWidget*>("ai-approval"); }
    bool open(ApprovalContent c) {
        return port.open(std::move(c), [this](ApprovalDecision d) { decisions.push_back(d); });
    }
};

ApprovalContent content(std::size_t preview, bool offer_session = true) {
    ApprovalContent c;
    c.summary = "Apply levels";
    c.client = "Claude";
    c.document = "a.png";
    c.lines = {"Levels"};
    for (std::size_t i = 0; i < preview; ++i) c.preview.push_back("line " + std::to_string(i));
    c.offer_session = offer_session;
    return c;
}

TEST(ApprovalView, ButtonsAndPreviewLength) {
    l10n::set_ui_language(0);
    struct Case {
        std::size_t preview;
        bool session;
        const char* more;  // nullptr: no count line
    };
    for (const Case c : {Case{12, true, nullptr}, Case{13, false, "and 1 more"},
                         Case{112, true, "and 100 more"}, Case{0, true, nullptr}}) {
        Window w;
        ASSERT_TRUE(w.open(content(c.preview, c.session)));
        QWidget* d = w.dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_LE(d->width(), shell::ai::qt::approval_width);
        EXPECT_NE(d->findChild<QWidget*>("ai-allow-once"), nullptr);
        EXPECT_NE(d->findChild<QWidget*>("ai-deny"), nullptr);
        EXPECT_EQ(d->findChild<QWidget*>("ai-allow-session") != nullptr, c.session);
        auto* preview = d->findChild<QScrollArea*>("ai-approval-preview");
        EXPECT_EQ(preview != nullptr, c.preview > 0);
        auto* more = d->findChild<QLabel*>("ai-approval-more");
        if (c.more) {
            ASSERT_NE(more, nullptr);
            EXPECT_EQ(more->text().toStdString(), c.more);
        } else {
            EXPECT_EQ(more, nullptr);
        }
        w.port.close();
    }
}

TEST(ApprovalView, EnterIsInertEscapeAndClosingDeny) {
    l10n::set_ui_language(0);
    Window w;
    ASSERT_TRUE(w.open(content(1)));
    QTest::keyClick(w.dialog(), Qt::Key_Return);
    QTest::keyClick(w.dialog(), Qt::Key_Enter);
    EXPECT_TRUE(w.decisions.empty());
    EXPECT_TRUE(w.dialog()->isVisible());
    EXPECT_TRUE(w.port.has_open_dialog());
    QTest::keyClick(w.dialog(), Qt::Key_Escape);
    ASSERT_EQ(w.decisions.size(), 1u);
    EXPECT_EQ(w.decisions[0], ApprovalDecision::Deny);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.dialog(), nullptr);

    // A click answers once; the closing that follows adds nothing.
    ASSERT_TRUE(w.open(content(1)));
    QTest::mouseClick(w.dialog()->findChild<QWidget*>("ai-allow-once"), Qt::LeftButton);
    ASSERT_EQ(w.decisions.size(), 2u);
    EXPECT_EQ(w.decisions[1], ApprovalDecision::AllowOnce);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Closed by the flow: no answer from the dialog.
    ASSERT_TRUE(w.open(content(1)));
    w.port.close();
    EXPECT_EQ(w.decisions.size(), 2u);

    // No visible main window: nothing to ask in.
    w.main.hide();
    EXPECT_FALSE(w.open(content(1)));
}

TEST(ApprovalView, TitleFollowsTheLanguage) {
    l10n::set_ui_language(1);
    Window w;
    ASSERT_TRUE(w.open(content(0)));
    auto* title = w.dialog()->findChild<QLabel*>("ai-approval-title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "Claude möchte Folgendes tun");
    w.port.close();
    l10n::set_ui_language(0);
}

}  // namespace
