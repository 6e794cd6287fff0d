// The render pool at the end of the application: a canvas window ended while its tiles are
// being made leaves no render thread working once the application is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "canvas/pool/render_pool.h"
#include "canvas/qt/canvas_widget.h"
#include "canvas/qt/image_maker.h"

namespace canvas::qt {
namespace {

using namespace std::chrono_literals;

// Slow tiles, so that many are on the render threads when the window ends.
class SlowSource final : public view::TileSource {
  public:
    std::optional<view::TileBuffer> render_tile(const view::TileRequest& r,
                                                const std::function<bool()>&) const override {
        std::this_thread::sleep_for(20ms);
        std::vector<std::uint8_t> b(std::size_t(r.tile_side) * r.tile_side * 4, 200);
        return view::TileBuffer{std::move(b), r.tile_side, r.tile_side};
    }
};

// Exit code 0 when the job running on a render thread as the application ended finished while
// the application was still there, 3 when it went on after it, 4 when it never finished.
[[noreturn]] void end_a_window_mid_render() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "render-pool-exit";
    char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    std::atomic<bool> started{false};
    std::promise<bool> app_there_at_the_end;
    std::future<bool> answer = app_there_at_the_end.get_future();
    {
        CanvasWidget w(nullptr, true);
        w.canvas().view.view_width = 1200;
        w.canvas().view.view_height = 800;
        w.resize(1200, 800);
        w.canvas().set_source({0, 0, 8000, 6000}, std::make_shared<SlowSource>(), 2, std::nullopt);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) std::_Exit(5);
        w.repaint();
        // What a render thread does as it finishes a tile shown smaller: resample with a
        // painter, then tell the application.
        pool::canvas_render_pool()->post_ahead([&] {
            started = true;
            std::this_thread::sleep_for(300ms);
            const QImage copy =
                resampled_tile(QImage(256, 256, QImage::Format_ARGB32_Premultiplied), {180, 180});
            app_there_at_the_end.set_value(!copy.isNull() && QCoreApplication::instance());
        });
        while (!started) std::this_thread::sleep_for(1ms);
        w.repaint();
    }
    delete app;
    if (answer.wait_for(3s) != std::future_status::ready) std::_Exit(4);
    // No exit handlers: what the test looks at is the order at the application's end.
    std::_Exit(answer.get() ? 0 : 3);
}

TEST(RenderPoolAtExit, AWindowEndedMidRenderLeavesNoRenderThreadWorkingAfterTheApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(end_a_window_mid_render(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace canvas::qt
