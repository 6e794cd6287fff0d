// The input-to-screen record of the canvas widget: off without the environment's word, and on
// with it each measured event is answered by the first paint that shows a change made after it.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <thread>

#include "canvas/qt/canvas_widget.h"
#include "canvas/qt/input_latency.h"
#include "shell_qt/qt_app.h"

namespace canvas::qt {
namespace {

// Renders every tile in one grey, `grey` of the source that asked.
class GreySource final : public view::TileSource {
  public:
    explicit GreySource(std::uint8_t g) : grey(g) {}
    std::uint8_t grey;
    std::optional<view::TileBuffer> render_tile(const view::TileRequest& r,
                                                const std::function<bool()>&) const override {
        const std::size_t n = r.tile_side;
        return view::TileBuffer{std::vector<std::uint8_t>(n * n * 4, grey), r.tile_side,
                                r.tile_side};
    }
};

struct Canvas {
    CanvasWidget w{nullptr, false};
    std::uint64_t generation = 1;
    Canvas() {
        w.resize(300, 200);
        w.canvas().view.view_width = 300;
        w.canvas().view.view_height = 200;
        change();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        paint();
    }
    void change() {
        ++generation;
        w.canvas().set_source({0, 0, 300, 200},
                              std::make_shared<GreySource>(std::uint8_t(generation * 20)),
                              generation, std::nullopt);
    }
    void paint() {
        w.update();
        for (int i = 0; i < 5; ++i) QTest::qWait(5);
    }
};

// A canvas made while the environment asks for the record, and its record.
struct Probed {
    std::unique_ptr<Canvas> canvas;
    InputLatency* probe = nullptr;
    Probed() {
        test_support::qt_app();
        setenv("LUMARA_INPUT_LATENCY", "1", 1);
        canvas = std::make_unique<Canvas>();
        unsetenv("LUMARA_INPUT_LATENCY");
        probe = canvas->w.input_latency();
    }
};

TEST(InputLatency, OffUnlessTheEnvironmentAsks) {
    test_support::qt_app();
    for (const char* v : {"", "0"}) {
        setenv("LUMARA_INPUT_LATENCY", v, 1);
        Canvas c;
        EXPECT_FALSE(c.w.input_latency()) << '"' << v << '"';
    }
    unsetenv("LUMARA_INPUT_LATENCY");
    Canvas c;
    EXPECT_FALSE(c.w.input_latency());
}

TEST(InputLatency, AnEventIsAnsweredByThePaintThatShowsTheChangeAfterIt) {
    Probed p;
    Canvas& c = *p.canvas;
    InputLatency* probe = p.probe;
    ASSERT_TRUE(probe);
    // A move without a button and a key release are not measured; a key press is, once, however
    // many widgets it passes through.
    QTest::mouseMove(&c.w, QPoint(50, 50));
    QTest::keyRelease(&c.w, Qt::Key_A);
    EXPECT_EQ(probe->waiting(), 0u);
    // Nor is a modifier pressed alone, before the key it goes with.
    for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta})
        QTest::keyPress(&c.w, k);
    EXPECT_EQ(probe->waiting(), 0u);
    for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta})
        QTest::keyRelease(&c.w, k);
    QTest::keyPress(&c.w, Qt::Key_A);
    EXPECT_EQ(probe->waiting(), 1u);
    // Paints that show nothing new leave it waiting.
    c.paint();
    EXPECT_EQ(probe->waiting(), 1u);
    EXPECT_TRUE(probe->samples().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change();
    c.paint();
    ASSERT_EQ(probe->samples().size(), 1u);
    const InputLatency::Sample s = probe->samples().front();
    EXPECT_EQ(s.type, QEvent::KeyPress);
    EXPECT_GE(s.first_ms, 20.0) << "from the press, not from the change";
    EXPECT_GE(s.settled_ms, s.first_ms);
    EXPECT_EQ(probe->waiting(), 0u);
    // A drag's move is measured; a live tile of its stroke answers it at once, settled.
    QTest::mousePress(&c.w, Qt::LeftButton, {}, QPoint(40, 40));
    c.change();
    c.paint();
    probe->clear();
    QTest::mouseMove(&c.w, QPoint(60, 40));
    EXPECT_EQ(probe->waiting(), 1u);
    c.w.canvas().refresh_live_tiles({0, 0, 20, 20}, [](const view::TileRequest& r) {
        return std::optional<view::TileBuffer>(view::TileBuffer{
            std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, 200), r.tile_side,
            r.tile_side});
    });
    c.paint();
    ASSERT_EQ(probe->samples().size(), 1u);
    EXPECT_EQ(probe->samples().front().type, QEvent::MouseMove);
    EXPECT_EQ(probe->samples().front().settled_ms, probe->samples().front().first_ms);
    QTest::mouseRelease(&c.w, Qt::LeftButton, {}, QPoint(60, 40));
}

TEST(InputLatency, AViewTurnedFromTheCachedTilesAnswersItsKey) {
    Probed p;
    Canvas& c = *p.canvas;
    InputLatency* probe = p.probe;
    ASSERT_TRUE(probe);
    QTest::keyPress(&c.w, Qt::Key_R);
    c.paint();
    EXPECT_TRUE(probe->samples().empty()) << "nothing changed yet";
    c.w.canvas().view.transform.rotation = 0.4;
    c.paint();
    ASSERT_EQ(probe->samples().size(), 1u);
    EXPECT_EQ(probe->samples().front().type, QEvent::KeyPress);
    EXPECT_GE(probe->samples().front().settled_ms, probe->samples().front().first_ms);
    EXPECT_EQ(probe->waiting(), 0u);
}

TEST(InputLatency, APressTheWindowHandsOnToItsWidgetArrivedOnce) {
    Probed p;
    Canvas& c = *p.canvas;
    InputLatency* probe = p.probe;
    ASSERT_TRUE(probe);
    // The window system's press reaches the window, which makes the widget's own event of it:
    // two objects with one time and one place on the screen. A press later, or elsewhere at the
    // same time, is another.
    const auto press = [](QPointF at, quint64 stamp) {
        auto e = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(10, 10), at,
                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        e->setTimestamp(stamp);
        return e;
    };
    struct Case {
        QPointF second_at;
        quint64 second_stamp;
        std::size_t waiting;
    };
    for (const Case& k :
         {Case{{110, 210}, 5000, 1}, Case{{110, 210}, 5001, 2}, Case{{111, 210}, 5000, 2}}) {
        probe->clear();
        const auto first = press({110, 210}, 5000);
        const auto second = press(k.second_at, k.second_stamp);
        QCoreApplication::sendEvent(&c.w, first.get());
        QCoreApplication::sendEvent(&c.w, second.get());
        EXPECT_EQ(probe->waiting(), k.waiting) << k.second_at.x() << " " << k.second_stamp;
        c.change();
        c.paint();
        QTest::mouseRelease(&c.w, Qt::LeftButton, {}, QPoint(10, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

}  // namespace
}  // namespace canvas::qt
