#include <gtest/gtest.h>

#include <map>

#include "support/fake_clock.h"
#include "ui/core/toast.h"

using namespace std::chrono_literals;
using ui::Toast;
using ui::ToastState;

namespace {
using test_support::FakeClock;

Toast timed(std::string text) {
    return Toast{std::move(text), std::nullopt, false};
}
Toast sticky(std::string text) {
    return Toast{std::move(text), std::nullopt, true};
}
}  // namespace

TEST(Toasts, ReplaceAndExpireEightSecondsAfterTheirOwnShow) {
    FakeClock clock;
    int redraws = 0;
    ToastState s(clock.scheduler(), [&] { ++redraws; });
    s.show(timed("first"));
    clock.advance(3s);
    EXPECT_EQ(s.show(timed("second")), 2u);
    EXPECT_EQ(s.current()->text, "second");
    clock.advance(5s);  // the first toast's timer fires and leaves the second alone
    ASSERT_TRUE(s.current());
    clock.advance(2999ms);
    ASSERT_TRUE(s.current());
    clock.advance(1ms);  // 11 s after the first, 8 s after the second
    EXPECT_FALSE(s.current());
    EXPECT_EQ(redraws, 3);
}

TEST(Toasts, ATimedToastGoesAfterItsOwnDuration) {
    struct Case {
        std::chrono::milliseconds duration, stays_until;
    };
    // No duration above zero falls back to the usual 8 s rather than closing at once.
    for (const Case c :
         {Case{8s, 8s}, Case{3s, 3s}, Case{20s, 20s}, Case{0ms, 8s}, Case{-5s, 8s}}) {
        FakeClock clock;
        ToastState s(clock.scheduler(), nullptr);
        Toast t = timed("Exported a.png.");
        t.duration = c.duration;
        s.show(t);
        clock.advance(c.stays_until - 1ms);
        EXPECT_TRUE(s.current()) << c.duration.count();
        clock.advance(1ms);
        EXPECT_FALSE(s.current()) << c.duration.count();
    }
    // A toast left without a duration takes 8 s, and a sticky one ignores its duration.
    EXPECT_EQ(timed("x").duration, 8s);
    FakeClock clock;
    ToastState s(clock.scheduler(), nullptr);
    Toast kept = sticky("The export failed: no room");
    kept.duration = 1s;
    s.show(kept);
    clock.advance(60s);
    EXPECT_TRUE(s.current());
}

TEST(Toasts, StickyStaysAndTimersOfReplacedToastsDoNothing) {
    FakeClock clock;
    ToastState s(clock.scheduler(), nullptr);
    s.show(timed("done"));
    s.show(sticky("Choose a layer first."));
    clock.advance(60s);
    ASSERT_TRUE(s.current());
    EXPECT_TRUE(s.current()->sticky);
    s.show(timed("after"));
    clock.advance(8s);
    EXPECT_FALSE(s.current());
    EXPECT_TRUE(clock.tasks.empty());
}

TEST(Toasts, ClosedByTheUserTheTimerRedrawsNothing) {
    FakeClock clock;
    int redraws = 0;
    ToastState s(clock.scheduler(), [&] { ++redraws; });
    s.show(timed("x"));
    s.dismiss();
    EXPECT_EQ(redraws, 2);
    clock.advance(8s);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(s.last_id(), 1u);
    // The same text again is a new toast with its own id and timer.
    EXPECT_EQ(s.show(timed("x")), 2u);
}

TEST(Toasts, ClosingByIdTakesOnlyTheToastStillShown) {
    FakeClock clock;
    ToastState s(clock.scheduler(), [] {});
    const std::uint64_t working = s.show(timed("Applying Picture size…"));
    const std::uint64_t exported = s.show(timed("Exported p.png."));
    s.close(working);  // the work ended after a newer toast came
    ASSERT_TRUE(s.current());
    EXPECT_EQ(s.current()->text, "Exported p.png.");
    s.close(exported);
    EXPECT_FALSE(s.current());
    s.close(exported);  // nothing left: nothing happens
    EXPECT_FALSE(s.current());
}

TEST(Toasts, ActionClosesBeforeItsCallbackRuns) {
    FakeClock clock;
    ToastState s(clock.scheduler(), nullptr);
    auto cb = std::make_shared<const std::function<void()>>([&] { s.show(timed("undone")); });
    s.show(Toast{"Auto tone", ui::ToastAction{"Undo", cb}, false});
    s.activate_action();
    ASSERT_TRUE(s.current());
    EXPECT_EQ(s.current()->text, "undone");
    EXPECT_EQ(s.last_id(), 2u);
}

TEST(Toasts, TimerAfterTheStateIsGoneDoesNothing) {
    FakeClock clock;
    int redraws = 0;
    {
        ToastState s(clock.scheduler(), [&] { ++redraws; });
        s.show(timed("x"));
    }
    ASSERT_EQ(redraws, 1);
    ASSERT_EQ(clock.tasks.size(), 1u);
    // The expiry timer still runs, but must neither redraw nor touch the destroyed state
    // (ASan would tell).
    clock.advance(8s);
    EXPECT_TRUE(clock.tasks.empty());
    EXPECT_EQ(redraws, 1);
}

TEST(ToastEase, EndsAndShape) {
    EXPECT_NEAR(ui::toast_ease(0), 0, 1e-6);
    EXPECT_NEAR(ui::toast_ease(1), 1, 1e-6);
    EXPECT_NEAR(ui::toast_ease(-3), 0, 1e-6);
    // An ease-out curve: ahead of linear in the middle, and monotone.
    EXPECT_GT(ui::toast_ease(0.5), 0.5);
    double prev = 0;
    for (int i = 1; i <= 100; ++i) {
        const double e = ui::toast_ease(i / 100.0);
        EXPECT_GE(e, prev - 1e-9);
        prev = e;
    }
}
