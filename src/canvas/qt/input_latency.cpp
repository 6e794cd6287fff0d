#include "canvas/qt/input_latency.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/view/tile_canvas.h"

namespace canvas::qt {

namespace {

constexpr std::size_t most_samples = 4096;
constexpr auto longest_wait = std::chrono::seconds(10);

double ms_between(InputLatency::Clock::time_point a, InputLatency::Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

bool is_measured(const QEvent* e) {
    switch (e->type()) {
        // A modifier pressed alone changes nothing: the key it goes with is the input.
        case QEvent::KeyPress:
            switch (static_cast<const QKeyEvent*>(e)->key()) {
                case Qt::Key_Shift:
                case Qt::Key_Control:
                case Qt::Key_Alt:
                case Qt::Key_AltGr:
                case Qt::Key_Meta:
                    return false;
                default:
                    return true;
            }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        // A move without a button held only moves the brush outline.
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;
        default:
            return false;
    }
}

}  // namespace

bool InputLatency::wanted() {
    const char* v = std::getenv("LUMARA_INPUT_LATENCY");
    return v && *v && std::strcmp(v, "0") != 0;
}

InputLatency::InputLatency(const view::TileCanvas& canvas, std::string log_path)
    : canvas_(canvas), log_path_(std::move(log_path)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

InputLatency::~InputLatency() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool InputLatency::eventFilter(QObject*, QEvent* e) {
    if (!is_measured(e)) return false;
    // An event the first receiver leaves goes on to its parents: it arrived once. One for a
    // window goes on to its widget as another event object with the window system's time and
    // the same place on the screen: that too arrived once. Another event made at the same
    // address (a test's events live on the stack, and carry no time) comes later than a
    // delivery takes.
    const Clock::time_point now = Clock::now();
    const auto stamp = static_cast<const QInputEvent*>(e)->timestamp();
    QPointF place;
    if (e->type() == QEvent::KeyPress)
        place = QPointF(static_cast<const QKeyEvent*>(e)->key(), 0);
    else
        place = static_cast<const QSinglePointEvent*>(e)->globalPosition();
    const bool same_object_or_time = e == last_event_ || (stamp != 0 && place == last_place_);
    if (same_object_or_time && e->type() == last_type_ && stamp == last_stamp_ &&
        now - last_arrival_ < std::chrono::milliseconds(2))
        return false;
    last_event_ = e;
    last_type_ = e->type();
    last_stamp_ = stamp;
    last_place_ = place;
    last_arrival_ = now;
    while (!waiting_.empty() && now - waiting_.front().arrived > longest_wait) waiting_.pop_front();
    waiting_.push_back(
        {e->type(), now, canvas_.content_generation, canvas_.live_epoch, canvas_.view.transform});
    return false;
}

void InputLatency::frame_painted(const view::CanvasFrame& frame, bool complete) {
    if (waiting_.empty()) return;
    const Clock::time_point now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Waiting& w = *it;
        const bool live = frame.live_epoch != 0 && frame.live_epoch > w.live_epoch;
        // A turn, a zoom or a pan from the tiles cached shows no newer picture: the view moved
        // (a frame without a tile of the picture in it shows no change of it).
        const bool moved = !(canvas_.view.transform == w.view) && !frame.draws.empty();
        if (!w.shown && (frame.newest_generation > w.generation || live || moved)) {
            w.shown = true;
            if (samples_.size() == most_samples) samples_.pop_front(), ++popped_;
            w.sample = popped_ + samples_.size();
            const double ms = ms_between(w.arrived, now);
            // A stroke's dabs are drawn whole into its live tiles: shown is settled.
            samples_.push_back({w.type, ms, live ? ms : -1});
            if (live) {
                write(samples_.back());
                it = waiting_.erase(it);
                continue;
            }
        }
        // Settled: a complete frame of a picture newer than the one the event met, or of the
        // view it moved to once its animation has ended.
        if (w.shown && complete &&
            (canvas_.content_generation > w.generation || (moved && !frame.wants_another_frame))) {
            if (w.sample >= popped_) {
                Sample& s = samples_[std::size_t(w.sample - popped_)];
                s.settled_ms = ms_between(w.arrived, now);
                write(s);
            }
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
}

void InputLatency::write(const Sample& s) {
    if (log_path_.empty()) return;
    if (std::FILE* f = std::fopen(log_path_.c_str(), "a")) {
        std::fprintf(f, "%d %.3f %.3f\n", int(s.type), s.first_ms, s.settled_ms);
        std::fclose(f);
    }
}

}  // namespace canvas::qt
