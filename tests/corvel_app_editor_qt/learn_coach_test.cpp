// The Learn guides in the real editor window: "Show me" opens the guide's sample and points at
// its place a moment later, or opens the export sheet; a window or tab closed in that moment
// shows nothing; the running guide's checklist stands over the canvas and follows it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "shell/app_record.h"
#include "shell/learn/lesson_events.h"
#include "shell/learn/panel.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"
#include "ui/components/checklist.h"
#include "ui/components/tour.h"

namespace corvel_app::editor::qt {
namespace learn_coach_test {
namespace {

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host, QSize(1200, 800)); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    template <class W = QWidget>
    W* find(const char* id) {
        return window ? window->findChild<W*>(QLatin1String(id)) : nullptr;
    }
    // Opens the guide in the help panel and presses its "Show me".
    void show_me(const char* guide) {
        editor().panels_view_part().toggle_learn_panel();
        view()->refresh();
        shell::learn::app_learn_panel().open_guide(guide);
        QCoreApplication::processEvents();
        auto* button = find<QAbstractButton>("learn-show-me");
        ASSERT_TRUE(button && button->isVisible());
        button->click();
    }
    // The editor's own tour (the start screen has one too).
    ui::components::Tour* tour() {
        return window ? view()->frame()->findChild<ui::components::Tour*>(
                            QStringLiteral("tour"), Qt::FindDirectChildrenOnly)
                      : nullptr;
    }
    QWidget* coach() {
        return tour() ? tour()->findChild<QWidget*>(QStringLiteral("coach")) : nullptr;
    }
    bool coach_shown() { return coach() && coach()->isVisible(); }
    QString coach_title() {
        // The card's labels: the counter, the title, the body.
        const auto labels = coach()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        return labels.size() > 1 ? labels[1]->text() : QString();
    }
};

// Waits up to 20 s for the tool to become `tool` and tells whether the card was already showing
// at the moment it did: read as the change is announced, so a loaded machine that runs the
// card's timer before the wait looks again cannot make the card seem early.
struct ToolReached {
    bool reached = false;
    bool coach_was_shown = false;
};
ToolReached wait_for_tool(Window& w, Tool tool) {
    ToolReached r;
    const auto token = w.editor().changes().subscribe([&](const Change&) {
        if (!r.reached && w.editor().tool_state().tool() == tool) r = {true, w.coach_shown()};
    });
    (void)QTest::qWaitFor([&] { return r.reached; }, 20000);
    return r;
}

// Watches for `ms` and tells whether the card showed at any moment.
bool coach_shows_within(Window& w, int ms) {
    return QTest::qWaitFor([&] { return w.coach_shown(); }, ms);
}

TEST(LearnCoach, ShowMeSelectsCropAndPointsAtItAMomentLater) {
    DataFolder data;
    l10n::set_ui_language(0);
    Window w;
    w.show_me("crop");
    const ToolReached crop_chosen = wait_for_tool(w, Tool::crop);
    ASSERT_TRUE(crop_chosen.reached);
    ASSERT_EQ(w.editor().tabs.size(), 1u);
    EXPECT_EQ(w.editor().tabs[0].record.name.rfind("River valley", 0), 0u)
        << w.editor().tabs[0].record.name;
    EXPECT_FALSE(crop_chosen.coach_was_shown) << "the rail is laid out first";
    ASSERT_TRUE(coach_shows_within(w, 3000));
    EXPECT_EQ(w.coach_title(), QStringLiteral("Crop"));
    ui::components::Tour* tour = w.tour();
    ASSERT_TRUE(tour);
    ASSERT_EQ(tour->state().steps().size(), 1u);
    EXPECT_EQ(tour->state().steps()[0].anchor, "tool: crop");
    auto* next = tour->findChild<QAbstractButton*>(QStringLiteral("tour-next"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("Done"));
    // The card stands beside the crop button it points at.
    QWidget* crop = ui::components::find_tour_anchor(w.window, QStringLiteral("tool: crop"));
    ASSERT_TRUE(crop);
    const QRect anchor(crop->mapTo(w.window, QPoint(0, 0)), crop->size());
    const QRect card(w.coach()->mapTo(w.window, QPoint(0, 0)), w.coach()->size());
    EXPECT_EQ(card.left(), anchor.right() + 1 + 16);
    next->click();
    EXPECT_FALSE(w.coach_shown());
}

TEST(LearnCoach, ClosingTheWindowOrTheTabInThatMomentShowsNoCard) {
    DataFolder data;
    l10n::set_ui_language(0);
    {
        // The window goes while the card waits for its moment: the wait ends with it.
        Window w;
        w.show_me("crop");
        const ToolReached crop_chosen = wait_for_tool(w, Tool::crop);
        ASSERT_TRUE(crop_chosen.reached);
        EXPECT_FALSE(crop_chosen.coach_was_shown);
        delete w.window.data();
        QTest::qWait(500);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* coach = top->findChild<QWidget*>(QStringLiteral("coach"));
            EXPECT_FALSE(coach && coach->isVisible());
        }
    }
    {
        // The picture's tab goes: the crop button is gone with the workspace, the card with it.
        Window w;
        w.show_me("crop");
        ASSERT_TRUE(wait_for_tool(w, Tool::crop).reached);
        ASSERT_EQ(w.editor().tabs.size(), 1u);
        w.editor().close_document_tab(0);
        ASSERT_TRUE(w.editor().tabs.empty());
        EXPECT_FALSE(coach_shows_within(w, 800));
        ui::components::Tour* tour = w.tour();
        ASSERT_TRUE(tour);
        // The card's moment and its four misses are timers: a loaded machine runs them late.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tour->state().running(); }, 5000))
            << "its anchor missed four times: the tour ends";
        EXPECT_FALSE(w.coach_shown());
    }
}

TEST(LearnCoach, TheSaveGuidesShowMeOpensTheExportSheetWithoutACard) {
    DataFolder data;
    l10n::set_ui_language(0);
    Window w;
    w.show_me("save");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* sheet = w.find("export-sheet");
            return sheet && sheet->isVisible();
        },
        20000));
    EXPECT_EQ(w.editor().tabs.size(), 1u);
    EXPECT_FALSE(coach_shows_within(w, 800));
}

TEST(LearnCoach, TheRunningGuidesChecklistStandsOverTheCanvasAndFollowsIt) {
    DataFolder data;
    l10n::set_ui_language(0);
    Window w;
    shell::GuideProgress& progress = shell::learn::lesson_progress();
    progress.set_active_guide(shell::RunningGuide{
        {{"open", "Open a photo"}, {"select", "Select the subject"}}, "cut-out", "Cut out", {}});
    // A picture opened for no guide task shows no card.
    w.editor().add_document_tab(ops_test::document(64, 48), std::string("plain.png"), std::nullopt);
    w.view()->refresh();
    auto* card = w.find<ui::components::Checklist>("guide");
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isVisible());

    w.editor().add_document_tab(ops_test::document(64, 48), std::string("task.psd"), 0);
    w.view()->refresh();
    QWidget* canvas = ui::components::find_tour_anchor(w.window, QStringLiteral("canvas"));
    ASSERT_TRUE(canvas);
    auto corner = [&] {
        return canvas->mapTo(w.window, QPoint(16, 16)) == card->mapTo(w.window, QPoint(0, 0));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->isVisible() && corner(); }, 2000));
    EXPECT_EQ(card->width(), 288);

    // A smaller window: the card keeps to the canvas's corner.
    w.window->resize(900, 640);
    QTest::qWait(50);
    EXPECT_TRUE(corner());
    EXPECT_TRUE(card->isVisible());

    // A reported step is checked; the close button ends the guide and the card goes.
    shell::learn::report_lesson_event("open");
    ASSERT_EQ(card->items().size(), 2u);
    EXPECT_TRUE(card->items()[0].done);
    EXPECT_FALSE(card->items()[1].done);
    card->findChild<QAbstractButton*>(QStringLiteral("close"))->click();
    EXPECT_FALSE(progress.running());
    EXPECT_FALSE(card->isVisible());
}

}  // namespace
}  // namespace learn_coach_test
}  // namespace corvel_app::editor::qt
