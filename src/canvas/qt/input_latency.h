#pragma once
// The time from an input event to the screen: for every key press (a modifier alone aside), button
// press or release, drag move and wheel turn the application hands out, the time from its arrival
// to the end of the canvas's paint that first shows a change it caused (first), and to the end of
// the last paint that changed the screen for it (settled). Made only when LUMARA_INPUT_LATENCY is
// set in the environment: then the canvas widget installs it, and without it nothing is watched.
// A value other than "1" names a file that gets a line "TYPE FIRST_MS SETTLED_MS" per answered
// input, and the same name with ".unchanged" after it a line "TYPE" per input that changed nothing.
//
// What an input caused is what changed while it was the newest input: a newer picture generation,
// a refreshed live stroke tile, or the view sent elsewhere. A paint shows a change when it draws
// other pixels or another view than the paint before it, and draws that change (a tile of a newer
// generation, the newer live tiles, the view moved); once the change is shown, the screen goes on
// changing for it only with pixels that look different (more than 2 % apart).
//
// An input after which nothing changed before the next one came changed nothing; so did one whose
// change reached the screen with the very pixels of before (a dab on pixels the stroke covered
// already). Such inputs are counted apart and have no figures. Work an input started that changes
// the picture only once the next input has come is that input's. An input's screen has settled
// once the next input changed something, or when no paint changed the screen for half a second
// and the last one was whole; only then is its settled figure known and its line written. Inputs
// whose change is not on screen after ten seconds are dropped unanswered.
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "canvas/view/view_state.h"

namespace canvas::qt {

class InputLatency : public QObject {
  public:
    using Clock = std::chrono::steady_clock;
    struct Sample {
        QEvent::Type type = QEvent::None;
        double first_ms = 0;     // to the paint that first showed its change
        double settled_ms = -1;  // to the last paint that changed the screen for it; -1 while
                                 // the screen may still change for it
    };

    // On when the environment asks for it: LUMARA_INPUT_LATENCY set and not "0" or empty.
    static bool wanted();

    InputLatency(const view::TileCanvas& canvas, std::string log_path);
    ~InputLatency() override;

    // Called by the canvas at the end of each paint, with the frame it painted.
    void frame_painted(const view::CanvasFrame& frame, bool complete);

    // Settles the inputs whose screen has been quiet long enough; its timer calls it.
    void look_quiet();

    // The samples answered so far (first change known; settled may still be -1), oldest first;
    // at most the last 4096.
    const std::deque<Sample>& samples() const { return samples_; }
    // The inputs that changed nothing so far.
    std::size_t unchanged() const { return unchanged_; }
    void clear() { samples_.clear(), waiting_.clear(), unchanged_ = 0; }
    // Inputs whose record is not finished: those that changed nothing yet, and those whose
    // change is not on screen or not settled.
    std::size_t waiting() const { return waiting_.size(); }
    // Of them, those that changed something.
    std::size_t unsettled() const;
    // The clock the record reads (a test's own).
    void use_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // What the canvas holds and where its view is headed.
    struct State {
        std::uint64_t generation = 0, live_epoch = 0;
        view::ViewTransform aim;
        friend bool operator==(const State&, const State&) = default;
    };
    struct Waiting {
        QEvent::Type type;
        Clock::time_point arrived;
        State at;                  // when it arrived
        view::ViewTransform view;  // where the view stood when it arrived
        std::optional<State> end;  // when the next input arrived
        bool shown = false;
        Clock::time_point last_change{};
        std::uint64_t sample = 0;  // number of its sample once shown (counted from the first)
    };
    State state() const;
    // What the input changed: the state at the end of its time as the newest input, or now.
    State end_of(const Waiting& w) const { return w.end ? *w.end : state(); }
    bool made_change(const Waiting& w) const { return !(end_of(w) == w.at); }
    // Whether the last paint drew all the input changed, with no paint showing a change of it.
    bool drew_unchanged(const Waiting& w, Clock::time_point now) const;
    void settle(const Waiting& w);
    void write_unchanged(QEvent::Type type);
    void write(const Sample& s);

    const view::TileCanvas& canvas_;
    std::string log_path_;
    std::deque<Waiting> waiting_;
    std::deque<Sample> samples_;
    std::size_t unchanged_ = 0;
    // What the last paint drew and its view, to tell a paint that changes the screen. Holding
    // the images keeps their pixels to compare; they go with the next paint.
    std::vector<view::TileDraw> last_draws_;
    view::ViewTransform last_view_;
    bool last_whole_ = false, last_complete_ = false;
    std::uint64_t last_generation_ = 0, last_live_epoch_ = 0;
    QTimer* quiet_ = nullptr;
    std::uint64_t popped_ = 0;  // samples dropped from the front so far
    const QEvent* last_event_ = nullptr;
    QEvent::Type last_type_ = QEvent::None;
    quint64 last_stamp_ = 0;
    QPointF last_place_;  // where on the screen a pointer event was, or the key pressed
    Clock::time_point last_arrival_{};
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

}  // namespace canvas::qt
