// The approval view by its element ids: which buttons it offers, how long its preview is,
// that Enter does nothing and every dismissal denies, its German title, the call's arguments
// under the summary, names and texts too long for their place cut with "…", and the sheet frame
// it stands in, with the preview's ring.
#include "shell/ai/qt/approval_view.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include "l10n/l10n.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"
#include "ui/components/compositing.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/tooltip.h"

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

// The question stands in the sheets' frame: its card holds every control, the scrim dims the
// window behind it while it shows, and it is centred there; without a compositor its window is
// the card cut to the round corners, with one it floats with the shadow's room round the card.
TEST(ApprovalView, StandsInTheSheetFrameOverTheDimmedWindow) {
    l10n::set_ui_language(0);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "composited" : "opaque");
        ui::components::set_window_compositing_for_tests(composited);
        Window w;
        ASSERT_TRUE(w.open(content(3)));
        QApplication::processEvents();
        QWidget* d = w.dialog();
        ASSERT_TRUE(d && d->isVisible());
        auto* frame = d->findChild<QWidget*>(QStringLiteral("sheet-frame"));
        ASSERT_TRUE(frame);
        EXPECT_TRUE(ui::components::is_sheet_card(frame));
        for (const char* id : {"ai-allow-once", "ai-allow-session", "ai-deny"}) {
            QWidget* b = d->findChild<QWidget*>(QLatin1String(id));
            ASSERT_TRUE(b) << id;
            EXPECT_TRUE(frame->isAncestorOf(b)) << id;
        }
        QPointer<QWidget> scrim = w.main.findChild<QWidget*>(QStringLiteral("sheet-scrim"));
        ASSERT_TRUE(scrim);
        EXPECT_TRUE(scrim->isVisible());
        EXPECT_EQ(scrim->geometry(), w.main.rect());
        EXPECT_LE((d->geometry().center() - w.main.geometry().center()).manhattanLength(), 2);
        const int room = composited ? ui::components::sheet_shadow_room : 0;
        EXPECT_EQ(d->testAttribute(Qt::WA_TranslucentBackground), composited);
        EXPECT_EQ(frame->geometry(), d->rect().adjusted(room, room, -room, -room));
        EXPECT_EQ(frame->width(), shell::ai::qt::approval_width);
        if (!composited) {
            const QRegion shape = d->mask();
            EXPECT_TRUE(shape.contains(d->rect().center()));
            EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "square corner";
            EXPECT_FALSE(shape.contains(QPoint(d->width() - 1, d->height() - 1)));
        }
        // The preview is a Tab stop the arrow keys scroll: it shows its ring.
        auto* preview = d->findChild<QScrollArea*>("ai-approval-preview");
        ASSERT_TRUE(preview);
        QTest::keyClick(d, Qt::Key_Shift);  // the last input is a key
        const QRect round =
            QRect(preview->mapTo(d, QPoint(0, 0)), preview->size()).adjusted(-6, -6, 6, 6);
        const QImage plain = d->grab(round).toImage();
        preview->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_NE(d->grab(round).toImage(), plain) << "no ring round the preview";
        QTest::keyClick(d, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(scrim && scrim->isVisible()) << "the scrim goes with the question";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::components::set_window_compositing_for_tests(std::nullopt);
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

// The tip of a cut label, as the user reads it on hovering; none when the label has no tip.
std::optional<std::string> tip_of(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    auto* view = dynamic_cast<ui::components::TipView*>(ui::components::shown_tip());
    if (!view) return std::nullopt;
    std::string title = view->tip().title;
    view->close();
    delete view;
    return title;
}

// The lines the label shows, each checked to fit the label's own width.
QStringList shown_lines(QLabel* l) {
    const QStringList lines = l->text().split(QLatin1Char('\n'));
    const QFontMetricsF metrics(l->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), l->width() + 0.5) << line.toStdString();
    return lines;
}

struct Row {
    std::string label, value;
};
std::optional<Row> argument_row(QWidget* dialog, const char* key) {
    auto* row = dialog->findChild<QWidget*>(QString("ai-approval-arg-") + key);
    if (!row) return std::nullopt;
    auto* label = row->findChild<QLabel*>("label");
    auto* value = row->findChild<QLabel*>("value");
    if (!label || !value) return std::nullopt;
    return Row{label->text().toStdString(), value->text().toStdString()};
}

TEST(ApprovalView, TheArgumentsStandUnderTheSummary) {
    l10n::set_ui_language(0);
    struct Case {
        const char* summary;
        std::vector<ai_connect::tools::AiEditArgument> arguments;
    };
    const Case cases[] = {
        {"Add \u201cLevels\u201d",
         {{"kind", "Adjustment", "levels"},
          {"black", "Darkest input", "20"},
          {"white", "Brightest input", "235"},
          {"gamma", "Midtones", "1.25"}}},
        {"Crop to 10 \u00d7 12 px",
         {{"x", "From the left", "5"},
          {"y", "From the top", "6"},
          {"width", "Width", "10"},
          {"height", "Height", "12"}}},
        {"Apply \u201cBlur\u201d",
         {{"filter", "Filter", "gaussian_blur"}, {"settings-0", "Radius", "4.5 px"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        Window w;
        ApprovalContent content;
        content.client = "Claude";
        content.summary = c.summary;
        content.document = "a.png";
        content.arguments = c.arguments;
        ASSERT_TRUE(w.open(content));
        QWidget* d = w.dialog();
        QApplication::processEvents();
        auto* summary = d->findChild<QLabel*>("ai-approval-summary");
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->text().toStdString(), c.summary);
        auto* block = d->findChild<QWidget*>("ai-approval-arguments");
        ASSERT_NE(block, nullptr);
        EXPECT_GT(block->mapTo(d, QPoint(0, 0)).y(), summary->mapTo(d, QPoint(0, 0)).y());
        int previous_y = -1;
        for (const auto& a : c.arguments) {
            SCOPED_TRACE(a.key);
            const auto row = argument_row(d, a.key.c_str());
            ASSERT_TRUE(row);
            EXPECT_EQ(row->label, a.label);
            EXPECT_EQ(row->value, a.value);
            // In the order the assistant sent them, one under the other.
            const int y = d->findChild<QWidget*>(QString::fromStdString("ai-approval-arg-" + a.key))
                              ->mapTo(d, QPoint(0, 0))
                              .y();
            EXPECT_GT(y, previous_y);
            previous_y = y;
        }
        EXPECT_EQ(d->findChild<QWidget*>("ai-approval-arguments-more"), nullptr);
        w.port.close();
    }

    // More rows than shown are counted; a call without arguments has no block.
    Window w;
    ApprovalContent content;
    content.client = "Claude";
    content.summary = "Apply";
    content.arguments = {{"k", "Key", "1"}};
    content.arguments_left_out = 3;
    ASSERT_TRUE(w.open(content));
    auto* more = w.dialog()->findChild<QLabel*>("ai-approval-arguments-more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text().toStdString(), "and 3 more");
    w.port.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    content.arguments.clear();
    content.arguments_left_out = 0;
    ASSERT_TRUE(w.open(content));
    EXPECT_EQ(w.dialog()->findChild<QWidget*>("ai-approval-arguments"), nullptr);
    w.port.close();
}

TEST(ApprovalView, LongNamesAndTextsAreCutWithAnEllipsisAndWholeInTheTip) {
    l10n::set_ui_language(0);
    const std::string words_name =
        "Script Assistant of a Rather Verbose Kind With Many Words In It";
    const std::string one_word = std::string(64, 'W');
    // A text of one long word, which no wrapping at spaces could break.
    const std::string summary = "Add the text \u201c" + std::string(180, 'W') + "\u201d";
    const std::string long_value(150, '7');
    for (const std::string& client : {words_name, one_word}) {
        SCOPED_TRACE(client);
        Window w;
        ApprovalContent content;
        content.client = client;
        content.summary = summary;
        content.document = std::string(120, 'd') + ".png";
        content.arguments = {{"text", "Text", long_value}};
        ASSERT_TRUE(w.open(content));
        QWidget* d = w.dialog();
        QApplication::processEvents();

        auto* title = d->findChild<QLabel*>("ai-approval-title");
        ASSERT_NE(title, nullptr);
        const QStringList title_lines = shown_lines(title);
        const std::string shown_title = title_lines.join(' ').toStdString();
        const auto cut = shown_title.find("\u2026");
        ASSERT_NE(cut, std::string::npos) << shown_title;
        // The name is cut, the words after it stay.
        EXPECT_TRUE(shown_title.ends_with("\u2026 wants to do this")) << shown_title;
        const std::string kept = shown_title.substr(0, cut);
        EXPECT_TRUE(client.starts_with(kept)) << kept;
        if (client == words_name) {
            // At the end of a word.
            ASSERT_LT(kept.size(), client.size());
            EXPECT_EQ(client[kept.size()], ' ') << kept;
        }
        EXPECT_EQ(tip_of(title), client + " wants to do this");

        auto* s = d->findChild<QLabel*>("ai-approval-summary");
        const QStringList summary_lines = shown_lines(s);
        EXPECT_LE(summary_lines.size(), 3);
        EXPECT_TRUE(summary_lines.back().endsWith(QString::fromUtf8("\u2026")));
        EXPECT_EQ(tip_of(s), summary);

        auto* document = d->findChild<QLabel*>("ai-approval-document");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(shown_lines(document).size(), 1);
        EXPECT_TRUE(document->text().endsWith(QString::fromUtf8("\u2026")));
        EXPECT_EQ(tip_of(document), "Document: " + *content.document);

        auto* value = d->findChild<QWidget*>("ai-approval-arg-text")->findChild<QLabel*>("value");
        const QStringList value_lines = shown_lines(value);
        EXPECT_LE(value_lines.size(), 2);
        EXPECT_TRUE(value_lines.back().endsWith(QString::fromUtf8("\u2026")));
        EXPECT_EQ(tip_of(value), long_value);
        // Nothing reaches past the dialog's edge.
        for (QLabel* l : {title, s, document, value})
            EXPECT_LE(l->mapTo(d, QPoint(l->width(), 0)).x(), d->width());
        w.port.close();
    }

    // What fits is shown whole, with no tip.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window w;
    ASSERT_TRUE(w.open(content(0)));
    auto* title = w.dialog()->findChild<QLabel*>("ai-approval-title");
    EXPECT_EQ(title->text().toStdString(), "Claude wants to do this");
    EXPECT_FALSE(ui::components::has_tip(title));
    w.port.close();
}

}  // namespace
