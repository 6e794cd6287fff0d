// The canvas widget holds background work back while the frame it shows is not complete: the
// shown view's tiles go ahead of thumbnails, autosave and full-resolution finishing.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "canvas/qt/canvas_widget.h"
#include "common/pool.h"
#include "shell_qt/qt_app.h"

namespace canvas::qt {
namespace {

// A source whose tiles wait until it is opened.
class GatedSource final : public view::TileSource {
  public:
    // Blocks the calling thread until the gate opens, and ignores the callback it is handed, so
    // nothing but open() lets a waiting tile finish.
    std::optional<view::TileBuffer> render_tile(const view::TileRequest& r,
                                                const std::function<bool()>&) const override {
        {
            // The inner scope drops the lock before the pixels are filled, so waiting renders
            // don't build their buffers one after another.
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return open_; });
        }
        return view::TileBuffer{
            std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, 255), r.tile_side,
            r.tile_side};
    }
    void open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        // Wakes every waiter, as several tiles may be blocked here at once; open_ stays true, so
        // later requests pass straight through.
        cv_.notify_all();
    }

  private:
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    bool open_ = false;
};

TEST(CanvasWidget, ABackgroundTaskPostedWhileTheFrameIsUnfinishedStartsOnceItIsWholeOrHidden) {
    test_support::qt_app();
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "the widget hidden" : "the frame completed");
        auto source = std::make_shared<GatedSource>();
        CanvasWidget w(nullptr, true);
        w.canvas().view.view_width = 600;
        w.canvas().view.view_height = 300;
        w.resize(600, 300);
        w.canvas().set_source({0, 0, 600, 300}, source, 2, std::nullopt);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.repaint();
        ASSERT_FALSE(w.canvas().last_frame_complete());
        EXPECT_TRUE(common::background_held());
        // Atomic because the task may set it on another thread while this one polls it.
        std::atomic<bool> started{false};
        common::spawn_background([&] { started = true; }, common::Priority::background,
                                 common::Start::after_roads);
        QTest::qWait(100);
        EXPECT_FALSE(started.load()) << "started while the shown tiles were still coming";
        if (hide) {
            w.hide();
        } else {
            source->open();
            // Each round paints, then runs the event loop for 5 ms; the cap of 300 rounds, about
            // 1.5 s of waiting, turns a stuck frame into a failure instead of a hang.
            for (int i = 0; i < 300 && !w.canvas().last_frame_complete(); ++i) {
                w.repaint();
                QTest::qWait(5);
            }
            ASSERT_TRUE(w.canvas().last_frame_complete());
        }
        // In the hidden pass the gate is still closed here, so hiding alone must have lifted the
        // hold.
        EXPECT_FALSE(common::background_held());
        for (int i = 0; i < 300 && !started; ++i) QTest::qWait(5);
        EXPECT_TRUE(started.load());
        // Needed after the hidden pass, whose renders may still be blocked on the gate; opening it
        // again after the other pass changes nothing.
        source->open();
    }
}

}  // namespace
}  // namespace canvas::qt
