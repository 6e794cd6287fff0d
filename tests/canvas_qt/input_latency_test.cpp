// The input-to-screen record of the canvas widget: off without the environment's word, and on
// with it each measured event is answered by the first paint that shows a change made after it.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "canvas/qt/canvas_widget.h"
#include "canvas/qt/input_latency.h"
#include "canvas/view/tile_canvas.h"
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
        if (probe) probe->use_clock([this] { return InputLatency::Clock::now() + skipped; });
    }
    // The screen left alone long enough for the record to call it settled.
    void quiet() {
        skipped += std::chrono::seconds(1);
        probe->look_quiet();
    }
    InputLatency::Clock::duration skipped{};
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
    EXPECT_EQ(probe->samples().front().settled_ms, -1) << "the screen may change on";
    p.quiet();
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
    p.quiet();
    ASSERT_EQ(probe->samples().size(), 1u);
    EXPECT_EQ(probe->samples().front().type, QEvent::MouseMove);
    EXPECT_EQ(probe->samples().front().settled_ms, probe->samples().front().first_ms);
    QTest::mouseRelease(&c.w, Qt::LeftButton, {}, QPoint(60, 40));
}

// The record fed synthetic inputs and paints on a clock of its own, to the millisecond. A step:
// 'k' a key press, 'b' a button press, 'd' a drag move, 'g' a new generation drawn anew at once
// (a first look), 'n' a new generation only renumbering the tiles shown, 'f' the tiles of the
// generation redrawn (the full-size tiles after a first look), 'l' a stroke's live tiles
// redrawn, 'L' them redrawn with the pixels they had (the stroke covered them whole already),
// 's' the tiles redrawn with the pixels they had, 'r' them redrawn a few levels off (rounding),
// 'p' a paint, 'q' the record looking whether the
// screen is quiet.
struct Step {
    char what;
    int ms;
};
struct Answer {
    QEvent::Type type;
    double first_ms, settled_ms;
};
struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<Answer> answers;
    std::size_t unchanged;
};

class Fed {
  public:
    explicit Fed(std::string log = "") : probe_(canvas_, std::move(log)) {
        probe_.use_clock([this] { return now_; });
        tile_ = image(tile_shade_ = shade_ += 16);
        step({'p', 0});  // the screen before the first input
    }
    void step(const Step& s) {
        now_ = start_ + std::chrono::milliseconds(s.ms);
        switch (s.what) {
            case 'k': {
                QKeyEvent e(QEvent::KeyPress, Qt::Key_1 + (key_++ % 9), Qt::NoModifier);
                QCoreApplication::sendEvent(&target_, &e);
                break;
            }
            case 'b':
            case 'd': {
                const QPointF at(10 + s.ms, 10);
                QMouseEvent e(s.what == 'b' ? QEvent::MouseButtonPress : QEvent::MouseMove, at, at,
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                e.setTimestamp(quint64(s.ms + 1));
                QCoreApplication::sendEvent(&target_, &e);
                break;
            }
            case 'g':
                ++canvas_.content_generation;
                tile_ = image(tile_shade_ = shade_ += 16);
                break;
            case 'n':
                ++canvas_.content_generation;
                break;
            case 'f':
                tile_ = image(tile_shade_ = shade_ += 16);
                break;
            case 's':
                tile_ = image(tile_shade_);
                break;
            case 'r':
                tile_ = image(std::uint8_t(tile_shade_ + 4));
                break;
            case 'l':
                ++canvas_.live_epoch;
                live_ = image(live_shade_ = shade_ += 16);
                break;
            case 'L':
                ++canvas_.live_epoch;
                live_ = image(live_ ? live_shade_ : live_shade_ = shade_ += 16);
                break;
            case 'p': {
                view::CanvasFrame f;
                f.draws.push_back({{0, 0, 256, 256}, tile_});
                f.newest_generation = canvas_.content_generation;
                if (live_) {
                    f.draws.push_back({{0, 0, 256, 256}, live_});
                    f.live_epoch = canvas_.live_epoch;
                }
                probe_.frame_painted(f, true);
                break;
            }
            case 'q':
                probe_.look_quiet();
                break;
        }
    }
    InputLatency& probe() { return probe_; }

  private:
    // Every image of its own pixels, unless it is to repeat those of the last one.
    view::SharedTileImage image() { return image(shade_ += 16); }
    static view::SharedTileImage image(std::uint8_t shade) {
        return view::rgba8_to_image_buffer(std::vector<std::uint8_t>(16 * 16 * 4, shade), 16, 16);
    }
    view::TileCanvas canvas_;
    InputLatency probe_;
    QObject target_;
    InputLatency::Clock::time_point start_ = InputLatency::Clock::now(), now_ = start_;
    view::SharedTileImage tile_, live_;
    int key_ = 0;
    std::uint8_t shade_ = 0, tile_shade_ = 0, live_shade_ = 0;
};

TEST(InputLatency, AnInputIsAnsweredOnlyByTheScreenItChanged) {
    test_support::qt_app();
    const auto key = QEvent::KeyPress, press = QEvent::MouseButtonPress, move = QEvent::MouseMove;
    const std::vector<Row> rows = {
        {"a click on the tab shown, then one on the other tab",
         {{'b', 0}, {'p', 5}, {'b', 100}, {'g', 110}, {'p', 120}, {'q', 2000}},
         {{press, 20, 20}},
         1},
        {"digits typed into a field, then Enter",
         {{'k', 0},
          {'p', 3},
          {'k', 50},
          {'k', 100},
          {'k', 150},
          {'g', 160},
          {'p', 170},
          {'q', 2000}},
         {{key, 20, 20}},
         3},
        {"brush moves that lay no dab, or one the stroke covered whole already",
         {{'b', 0},
          {'l', 1},
          {'p', 5},
          {'d', 20},
          {'L', 21},
          {'p', 25},
          {'d', 40},
          {'p', 45},
          {'d', 60},
          {'l', 61},
          {'p', 68},
          {'q', 2000}},
         {{press, 5, 5}, {move, 8, 8}},
         2},
        {"a first look, then the full-size tiles: settled is the last change",
         {{'k', 0}, {'g', 10}, {'p', 20}, {'p', 100}, {'f', 300}, {'p', 310}, {'q', 2000}},
         {{key, 20, 310}},
         0},
        {"full-size tiles with the first look's very pixels change nothing on screen",
         {{'k', 0}, {'g', 10}, {'p', 20}, {'s', 300}, {'p', 310}, {'q', 2000}},
         {{key, 20, 20}},
         0},
        {"full-size tiles a few levels off the first look's pixels: settled is the first look",
         {{'k', 0}, {'g', 10}, {'p', 20}, {'r', 300}, {'p', 310}, {'q', 2000}},
         {{key, 20, 20}},
         0},
        {"a key whose new generation redraws the tiles with their old pixels, nothing after it",
         {{'k', 0}, {'n', 1}, {'s', 2}, {'p', 10}, {'p', 600}, {'q', 2000}},
         {},
         1},
        {"a new generation that only renumbers the tiles shown is no change on screen",
         {{'k', 0}, {'n', 1}, {'p', 5}, {'f', 200}, {'p', 210}, {'q', 2000}},
         {{key, 210, 210}},
         0},
        {"the next input's change ends the screen's changes for the one before",
         {{'k', 0},
          {'g', 1},
          {'p', 10},
          {'f', 100},
          {'p', 110},
          {'k', 200},
          {'g', 201},
          {'p', 210},
          {'f', 250},
          {'p', 260},
          {'q', 2000}},
         {{key, 10, 110}, {key, 10, 60}},
         0},
        {"keys faster than the paints: one paint answers both",
         {{'k', 0}, {'g', 1}, {'k', 5}, {'g', 6}, {'p', 16}, {'q', 2000}},
         {{key, 16, 16}, {key, 11, 11}},
         0},
    };
    for (const Row& row : rows) {
        Fed fed;
        for (const Step& s : row.steps) fed.step(s);
        const auto& got = fed.probe().samples();
        EXPECT_EQ(fed.probe().unchanged(), row.unchanged) << row.name;
        EXPECT_EQ(got.size(), row.answers.size()) << row.name;
        if (got.size() != row.answers.size()) continue;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, row.answers[i].type) << row.name << " #" << i;
            EXPECT_NEAR(got[i].first_ms, row.answers[i].first_ms, 0.01) << row.name << " #" << i;
            EXPECT_NEAR(got[i].settled_ms, row.answers[i].settled_ms, 0.01)
                << row.name << " #" << i;
        }
        EXPECT_EQ(fed.probe().waiting(), 0u) << row.name;
    }
}

// The file gets a line per answered input, written once its screen settled, and the one beside
// it a line per input that changed nothing.
TEST(InputLatency, TheFileTellsAnsweredInputsFromThoseThatChangedNothing) {
    test_support::qt_app();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("input-latency-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "record.txt").string();
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        Fed fed(log);
        for (const Step& s : std::vector<Step>{
                 {'k', 0}, {'k', 50}, {'b', 100}, {'g', 110}, {'p', 120}, {'f', 300}, {'p', 340}})
            fed.step(s);
        EXPECT_EQ(read(log), "") << "not settled yet";
        fed.step({'q', 2000});
    }
    EXPECT_EQ(read(log), "2 20.000 240.000\n");
    EXPECT_EQ(read(log + ".unchanged"), "6\n6\n");
    std::filesystem::remove_all(dir);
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
    p.quiet();
    ASSERT_EQ(probe->samples().size(), 1u);
    EXPECT_EQ(probe->samples().front().type, QEvent::KeyPress);
    EXPECT_GE(probe->samples().front().settled_ms, probe->samples().front().first_ms);
    EXPECT_EQ(probe->waiting(), 0u);
}

// A window repainted on and on with nothing new (as one that keeps its canvas painting while it
// waits) still lets an input's screen settle half a second after its last change, on the
// record's own timer: the paints do not put the look off for ever.
TEST(InputLatency, AnInputSettlesWhileTheWindowGoesOnRepaintingNothingNew) {
    Probed p;
    Canvas& c = *p.canvas;
    InputLatency* probe = p.probe;
    ASSERT_TRUE(probe);
    QTest::keyPress(&c.w, Qt::Key_Right);
    c.change();
    c.paint();
    ASSERT_EQ(probe->samples().size(), 1u);
    const auto start = InputLatency::Clock::now();
    while (probe->samples().front().settled_ms < 0 &&
           InputLatency::Clock::now() - start < std::chrono::seconds(3)) {
        c.w.update();
        QTest::qWait(5);
    }
    EXPECT_GE(probe->samples().front().settled_ms, probe->samples().front().first_ms)
        << "never settled while the paints went on";
    EXPECT_EQ(probe->unsettled(), 0u);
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
        // One that came before another and changed nothing is counted apart.
        EXPECT_EQ(probe->waiting() + probe->unchanged(), k.waiting)
            << k.second_at.x() << " " << k.second_stamp;
        c.change();
        c.paint();
        QTest::mouseRelease(&c.w, Qt::LeftButton, {}, QPoint(10, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

}  // namespace
}  // namespace canvas::qt
