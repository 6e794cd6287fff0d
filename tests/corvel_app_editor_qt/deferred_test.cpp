// Deferred updates and weak listeners on the Qt event loop: they run after the current event,
// once per turn however often they were asked for, never on a target that has gone, and a
// dropped update releases what it carried. The editor's timers tick on the same loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "ai_connect/tools/tool_types.h"
#include "corvel_app/editor/qt/deferred.h"
#include "corvel_app/editor/qt/ports_qt.h"
#include "corvel_app/editor/qt/timers.h"
#include "corvel_app/editor/tasks/qt/qt_executor.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace deferred_test {
namespace {

struct Target {
    std::vector<int> seen;
};

void turn() {
    QCoreApplication::processEvents();
}

TEST(DeferredUpdates, CoalescePerTurnAndRunTheNewestBodyAfterTheCurrentEvent) {
    test_support::qt_app();
    QObject context;
    DeferredUpdates updates(&context);
    auto target = std::make_shared<Target>();
    for (int i = 1; i <= 3; ++i)
        updates.after_frame<Target>("layer-ops", target, [i](Target& t) { t.seen.push_back(i); });
    updates.after_frame<Target>("text-style", target, [](Target& t) { t.seen.push_back(10); });
    EXPECT_TRUE(target->seen.empty());  // nothing runs inside the event that asked
    EXPECT_TRUE(updates.pending("layer-ops"));
    turn();
    EXPECT_EQ(target->seen, (std::vector<int>{3, 10}));
    EXPECT_FALSE(updates.pending("layer-ops"));

    // Asked for again from inside its own run, it runs again in the next turn, not at once.
    target->seen.clear();
    updates.after_frame<Target>("layer-ops", target, [&](Target& t) {
        t.seen.push_back(1);
        if (t.seen.size() == 1)
            updates.after_frame<Target>("layer-ops", target,
                                        [](Target& t2) { t2.seen.push_back(2); });
    });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target->seen, (std::vector<int>{1}));
    turn();
    EXPECT_EQ(target->seen, (std::vector<int>{1, 2}));
}

TEST(DeferredUpdates, AGoneTargetOrContextRunsNothingAndReleasesThePayload) {
    test_support::qt_app();
    auto payload = std::make_shared<int>(7);
    {
        QObject context;
        DeferredUpdates updates(&context);
        auto target = std::make_shared<Target>();
        updates.after_frame<Target>("k", target,
                                    [payload](Target& t) { t.seen.push_back(*payload); });
        std::weak_ptr<Target> weak = target;
        target.reset();  // the editor closed before the frame ended
        turn();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(payload.use_count(), 1);
    }
    bool ran = false;
    {
        auto* context = new QObject();
        DeferredUpdates updates(context);
        auto target = std::make_shared<Target>();
        updates.after_frame<Target>("k", target, [payload, &ran](Target&) { ran = true; });
        defer_update<Target>(
            target, [payload, &ran](Target&) { ran = true; }, context);
        EXPECT_EQ(payload.use_count(), 3);
        delete context;  // the window went before its updates ran
        EXPECT_EQ(payload.use_count(), 1);
        turn();
        // Further requests against a gone context are dropped at once.
        updates.after_frame<Target>("k", target, [payload, &ran](Target&) { ran = true; });
        EXPECT_EQ(payload.use_count(), 1);
    }
    EXPECT_FALSE(ran);
}

TEST(DeferredUpdates, AnAiCallWhoseWindowClosedIsAnsweredAsClosedUnfinished) {
    test_support::qt_app();
    std::vector<ai_connect::tools::ToolResult> answers;
    auto* window = new QObject();
    DeferredUpdates updates(window);
    auto editor = std::make_shared<Target>();
    {
        ai_connect::tools::ToolReply reply(
            [&](ai_connect::tools::ToolResult r) { answers.push_back(std::move(r)); });
        updates.after_frame<Target>("ai-edit", editor, [reply](Target&) {
            reply.send(ai_connect::tools::ToolOutput{"done", {}, {}});
        });
    }
    delete window;  // closed before the finished call could be applied
    turn();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<ai_connect::tools::ToolError>(answers[0]));
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(answers[0]).code,
              ai_connect::tools::ToolErrorCode::Cancelled);
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(answers[0]).message,
              "The user closed it without finishing.");
}

TEST(DeferredUpdates, WeakListenersDoNothingOnceTheirTargetHasGone) {
    auto target = std::make_shared<Target>();
    auto on_slider =
        weak_listener(std::weak_ptr<Target>(target), [](Target& t, int v) { t.seen.push_back(v); });
    on_slider(4);
    EXPECT_EQ(target->seen, std::vector<int>{4});
    std::weak_ptr<Target> weak = target;
    target.reset();
    on_slider(5);  // a slider event after its sheet closed
    EXPECT_TRUE(weak.expired());
}

TEST(EditorTimers, TickOnTheEventLoopUntilTheHandleGoes) {
    test_support::qt_app();
    QtTimers timers;
    int ticks = 0;
    TimerHandle handle = timers.start_repeating(std::chrono::milliseconds(10), [&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 5000) QTest::qWait(5);
    EXPECT_GE(ticks, 3);
    handle.reset();
    turn();  // the timer is deleted after the current event
    const int stopped_at = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stopped_at);
}

TEST(EditorExecutor, BackgroundWorkRunsOffTheUiThreadAndComesBackOnIt) {
    test_support::qt_app();
    ExecutorPort& executor = tasks::qt::app_executor();
    tasks::StepExecutor& jobs = executor;  // the step jobs take the same executor
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> off_ui{false};
    std::vector<int> order;
    executor.background([&] {
        off_ui = std::this_thread::get_id() != ui;
        jobs.foreground([&] {
            EXPECT_EQ(std::this_thread::get_id(), ui);
            order.push_back(1);
        });
    });
    executor.foreground_after(std::chrono::milliseconds(30), [&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());  // nothing runs inside the asking event
    QElapsedTimer clock;
    clock.start();
    while (order.size() < 2 && clock.elapsed() < 5000) QTest::qWait(5);
    EXPECT_TRUE(off_ui);
    std::sort(order.begin(), order.end());  // a loaded machine may start the thread late
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace deferred_test
}  // namespace corvel_app::editor::qt
