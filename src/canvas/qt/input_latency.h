#pragma once
// The time from an input event to the screen: for every key press (a modifier alone aside), button
// press or release, drag move and wheel turn the application hands out, the time from its arrival
// to the end of the canvas's paint that first shows a change of the picture made after it (a cached
// tile of a newer generation, a live stroke tile refreshed since, or the view itself moved, zoomed
// or turned), and to the end of the first paint after that whose tiles are all current and whose
// view no longer moves (settled). Made only when LUMARA_INPUT_LATENCY is set in the environment:
// then the canvas widget installs it, and without it nothing is watched. A value other than "1"
// names a file that gets a line per answered event.
//
// An event that changes nothing on the picture is answered by the next change that follows it; the
// benchmarks send only events that change it. Events waiting longer than ten seconds are dropped
// unanswered.
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "canvas/view/view_state.h"

namespace canvas::view {
struct CanvasFrame;
class TileCanvas;
}  // namespace canvas::view

namespace canvas::qt {

class InputLatency : public QObject {
  public:
    using Clock = std::chrono::steady_clock;
    struct Sample {
        QEvent::Type type = QEvent::None;
        double first_ms = 0;     // to the paint that first showed its change
        double settled_ms = -1;  // to the first complete paint after it; -1 while not yet
    };

    // On when the environment asks for it: LUMARA_INPUT_LATENCY set and not "0" or empty.
    static bool wanted();

    InputLatency(const view::TileCanvas& canvas, std::string log_path);
    ~InputLatency() override;

    // Called by the canvas at the end of each paint, with the frame it painted.
    void frame_painted(const view::CanvasFrame& frame, bool complete);

    // The samples answered so far (first change known; settled may still be -1), oldest first;
    // at most the last 4096.
    const std::deque<Sample>& samples() const { return samples_; }
    void clear() { samples_.clear(), waiting_.clear(); }
    // Events still waiting for their first change.
    std::size_t waiting() const { return waiting_.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Waiting {
        QEvent::Type type;
        Clock::time_point arrived;
        std::uint64_t generation, live_epoch;
        view::ViewTransform view;  // where the view stood when it arrived
        bool shown = false;
        std::uint64_t sample = 0;  // number of its sample once shown (counted from the first)
    };
    void write(const Sample& s);

    const view::TileCanvas& canvas_;
    std::string log_path_;
    std::deque<Waiting> waiting_;
    std::deque<Sample> samples_;
    std::uint64_t popped_ = 0;  // samples dropped from the front so far
    const QEvent* last_event_ = nullptr;
    QEvent::Type last_type_ = QEvent::None;
    quint64 last_stamp_ = 0;
    QPointF last_place_;  // where on the screen a pointer event was, or the key pressed
    Clock::time_point last_arrival_{};
};

}  // namespace canvas::qt
