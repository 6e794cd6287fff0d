#include "corvel_app/editor/tasks/sheet_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "corvel_app_ops/fixtures.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::tasks {
namespace sheet_preview_test {
namespace {

using namespace std::chrono_literals;

TabSnapshot snapshot(std::uint64_t change_count = 5) {
    return TabSnapshot{ops_test::document(16, 16), change_count, 1, std::nullopt, std::nullopt};
}

// Counts its runs; changes nothing but says it changed the whole picture.
StepOperation counting(std::shared_ptr<int> runs) {
    return std::make_shared<const StepFunction>(
        [runs](raster::Document&, const StepContext&) -> ops::EditResult<StepOutcome> {
            ++*runs;
            return StepOutcome{};
        });
}

struct Fixture {
    ManualExecutor exec;
    SheetPreview preview{exec};
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    std::vector<std::uint64_t> shown;
    void ask() {
        preview.request(snapshot(), counting(runs),
                        [this](const PreviewResult& r) { shown.push_back(r.request); });
    }
    void settle() {
        exec.advance(1000ms);
        exec.drain();
    }
};

TEST(SheetPreview, ASliderDragComputesOnePreviewWhenItRests) {
    Fixture f;
    for (int i = 0; i < 10; ++i) {
        f.ask();
        f.exec.advance(20ms);  // faster than the pause
    }
    EXPECT_EQ(*f.runs, 0);
    f.settle();
    EXPECT_EQ(*f.runs, 1);
    EXPECT_EQ(f.shown, std::vector<std::uint64_t>{10});
    auto kept = f.preview.take_current();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->request, 10u);
    EXPECT_EQ(kept->change_count, 5u);
    EXPECT_FALSE(f.preview.take_current());  // taken once
}

// Once a full run came back quicker than the pause, the next waits only as long as that run
// took; after a run slower than the pause, a drag again computes one result when it rests.
TEST(SheetPreview, ThePauseIsNoLongerThanTheLatestFullRunTook) {
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        Fixture f;
        auto op = std::make_shared<const StepFunction>(
            [runs = f.runs, slow](raster::Document&,
                                  const StepContext&) -> ops::EditResult<StepOutcome> {
                ++*runs;
                if (slow) std::this_thread::sleep_for(SheetPreview::pause + 20ms);
                return StepOutcome{};
            });
        auto ask = [&] {
            f.preview.request(snapshot(), op,
                              [&](const PreviewResult& r) { f.shown.push_back(r.request); });
        };
        ask();
        f.exec.advance(SheetPreview::pause - 1ms);
        EXPECT_TRUE(f.exec.back.empty()) << "the first run waits the whole pause";
        f.settle();
        ASSERT_EQ(*f.runs, 1);
        ask();
        f.exec.advance(slow ? SheetPreview::pause - 1ms : 2ms);
        EXPECT_EQ(f.exec.back.size(), slow ? 0u : 1u);
        f.settle();
        EXPECT_EQ(*f.runs, 2);
        EXPECT_EQ(f.shown, (std::vector<std::uint64_t>{1, 2}));
    }
}

TEST(SheetPreview, ANewerRequestDiscardsARunningOne) {
    Fixture f;
    f.ask();
    f.exec.advance(60ms);  // the first is handed to the background
    ASSERT_EQ(f.exec.back.size(), 1u);
    f.exec.advance(40ms);
    f.ask();  // 100 ms after the first, which is still computing
    f.exec.run_background();
    f.exec.run_foreground();
    EXPECT_TRUE(f.shown.empty());  // the first result never reaches the sheet
    EXPECT_FALSE(f.preview.take_current());
    f.settle();
    EXPECT_EQ(f.shown, std::vector<std::uint64_t>{2});
}

TEST(SheetPreview, TheFullRunBehindAFirstLookYieldsToTheWindow) {
    // With a first look, the full run is finishing behind it and goes as work nobody waits on,
    // unless the caller says it is cheap enough to be what the user waits for next (then it
    // follows the look in the look's own task); without one, the full run is what the user
    // waits for.
    struct Case {
        bool with_quick, yields;
        std::vector<bool> posted_low;
    };
    for (const Case& c : {Case{true, true, {false, true}}, Case{true, false, {false}},
                          Case{false, true, {false}}}) {
        SCOPED_TRACE(testing::Message() << c.with_quick << c.yields);
        Fixture f;
        auto quick_runs = std::make_shared<int>(0);
        std::vector<std::uint64_t> looks;
        f.preview.request(
            snapshot(), counting(f.runs),
            [&](const PreviewResult& r) { f.shown.push_back(r.request); },
            c.with_quick ? counting(quick_runs) : nullptr,
            [&](const PreviewResult& r) { looks.push_back(r.request); }, nullptr, c.yields);
        f.settle();
        EXPECT_EQ(*f.runs, 1);
        EXPECT_EQ(f.shown, std::vector<std::uint64_t>{1});
        EXPECT_EQ(*quick_runs, c.with_quick ? 1 : 0);
        EXPECT_EQ(f.exec.posted_low, c.posted_low);
    }
}

TEST(SheetPreview, ACheapFullRunBehindAFirstLookStartsOnceTheLookIsShownWithoutThePause) {
    // A run as cheap as an 8-bit table adjustment is what the user waits for next: it starts as
    // soon as the first look is on screen. One that yields still waits for the pause.
    for (const bool cheap : {true, false}) {
        SCOPED_TRACE(cheap);
        Fixture f;
        auto quick_runs = std::make_shared<int>(0);
        std::function<void()> shown_release;
        f.preview.request(
            snapshot(), counting(f.runs),
            [&](const PreviewResult& r) { f.shown.push_back(r.request); }, counting(quick_runs),
            [](const PreviewResult&) {},
            [&](std::function<void()> release) { shown_release = std::move(release); }, !cheap);
        f.exec.advance(0ms);
        ASSERT_EQ(f.exec.back.size(), 1u) << "the first look starts at once";
        f.exec.run_background();
        f.exec.run_foreground();
        ASSERT_TRUE(shown_release);
        EXPECT_TRUE(f.exec.back.empty()) << "the full run waits for the look on screen";
        shown_release();
        f.exec.advance(0ms);
        EXPECT_EQ(f.exec.back.size(), cheap ? 1u : 0u);
        f.exec.advance(SheetPreview::pause);
        EXPECT_EQ(f.exec.back.size(), 1u);
        f.settle();
        EXPECT_EQ(*f.runs, 1);
        EXPECT_EQ(f.shown, std::vector<std::uint64_t>{1});
    }
    // A newer request before the look is shown keeps the older full run from starting at all.
    Fixture f;
    auto quick_runs = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i)
        f.preview.request(
            snapshot(), counting(f.runs),
            [&](const PreviewResult& r) { f.shown.push_back(r.request); }, counting(quick_runs),
            [](const PreviewResult&) {}, nullptr, false);
    f.settle();
    EXPECT_EQ(*f.runs, 1);
    EXPECT_EQ(f.shown, std::vector<std::uint64_t>{3});
}

TEST(SheetPreview, ACheapFullRunThatNothingHoldsFollowsItsFirstLookInTheSameTask) {
    // No pause, no turn through the UI thread: the look's task works the full run right after
    // it, the look still reaches the UI thread first, and no timer starts a second run. A request
    // superseded before its task starts works neither.
    Fixture f;
    auto quick_runs = std::make_shared<int>(0);
    std::vector<std::string> order;
    for (int i = 0; i < 2; ++i)
        f.preview.request(
            snapshot(), counting(f.runs),
            [&](const PreviewResult& r) { order.push_back("full " + std::to_string(r.request)); },
            counting(quick_runs),
            [&](const PreviewResult& r) { order.push_back("look " + std::to_string(r.request)); },
            nullptr, false);
    ASSERT_EQ(f.exec.back.size(), 2u);
    f.exec.run_background();
    EXPECT_EQ(*quick_runs, 0) << "the superseded request works nothing";
    f.exec.run_background();
    EXPECT_EQ(*quick_runs, 1);
    EXPECT_EQ(*f.runs, 1);
    EXPECT_TRUE(f.exec.back.empty());
    f.exec.run_foreground();
    EXPECT_EQ(order, (std::vector<std::string>{"look 2", "full 2"}));
    f.settle();
    EXPECT_EQ(*f.runs, 1);
    EXPECT_EQ(f.exec.posted_low, (std::vector<bool>{false, false}));
    const auto kept = f.preview.take_current();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->request, 2u);
}

TEST(SheetPreview, ApplyWhileWaitingFindsNoResultAndAResetForgetsEverything) {
    Fixture f;
    f.ask();
    EXPECT_TRUE(f.preview.running());
    EXPECT_FALSE(f.preview.take_current());
    f.exec.advance(60ms);
    EXPECT_FALSE(f.preview.take_current());  // computing
    f.preview.reset();
    EXPECT_EQ(f.preview.latest_request(), 0u);
    f.settle();
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(*f.runs, 0);  // superseded before it started: it never ran

    // After the reset, numbers start again at 1 and only the new request's result counts.
    f.ask();
    f.settle();
    EXPECT_EQ(f.shown, std::vector<std::uint64_t>{1});

    // Without an active tab nothing runs.
    f.preview.request(std::nullopt, counting(f.runs), {});
    EXPECT_FALSE(f.preview.running());
    f.settle();
    EXPECT_EQ(*f.runs, 1);
}

}  // namespace
}  // namespace sheet_preview_test
}  // namespace corvel_app::editor::tasks
