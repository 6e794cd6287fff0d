#include "canvas/qt/input_latency.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/qt/image_maker.h"
#include "canvas/view/tile_canvas.h"

namespace canvas::qt {

namespace {

constexpr std::size_t most_samples = 4096;
constexpr auto longest_wait = std::chrono::seconds(10);
// No paint changed the screen for this long, the last one whole: the input's screen is settled.
constexpr auto quiet_period = std::chrono::milliseconds(500);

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

// How far apart two pixels' channels may be and still look alike (2 %, as the screen's own
// comparisons take it): a tile redrawn from the full-size picture over its first look, which
// differs from it by the rounding of a reduced picture, shows nothing new.
constexpr int alike_levels = 5;

bool bytes_alike(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, int levels) {
    if (levels == 0) return std::memcmp(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > levels) return false;
    return true;
}

// Whether two tile images show the same pixels, each channel within `levels`: the same image,
// or two of one size with such bytes (a tile redrawn as it was, a dab on pixels the stroke
// covered already).
bool same_pixels(const view::SharedTileImage& a, const view::SharedTileImage& b, int levels) {
    if (a == b || (a && b && a->id() == b->id())) return true;
    if (!a || !b || a->width() != b->width() || a->height() != b->height()) return false;
    if (const auto* qa = dynamic_cast<const QtTileImage*>(a.get()))
        if (const auto* qb = dynamic_cast<const QtTileImage*>(b.get())) {
            const QImage &ia = qa->image(), &ib = qb->image();
            if (ia.format() != ib.format() || ia.size() != ib.size()) return false;
            const std::size_t line = std::size_t(ia.width()) * std::size_t(ia.depth() / 8);
            for (int y = 0; y < ia.height(); ++y)
                if (!bytes_alike(ia.constScanLine(y), ib.constScanLine(y), line, levels))
                    return false;
            return true;
        }
    if (const auto* ba = dynamic_cast<const view::BufferImage*>(a.get()))
        if (const auto* bb = dynamic_cast<const view::BufferImage*>(b.get()))
            return ba->bytes.size() == bb->bytes.size() &&
                   bytes_alike(ba->bytes.data(), bb->bytes.data(), ba->bytes.size(), levels);
    return false;
}

}  // namespace

bool InputLatency::wanted() {
    const char* v = std::getenv("LUMARA_INPUT_LATENCY");
    return v && *v && std::strcmp(v, "0") != 0;
}

InputLatency::InputLatency(const view::TileCanvas& canvas, std::string log_path)
    : canvas_(canvas), log_path_(std::move(log_path)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    quiet_ = new QTimer(this);
    quiet_->setSingleShot(true);
    quiet_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(quiet_period));
    connect(quiet_, &QTimer::timeout, this, [this] { look_quiet(); });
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
    const Clock::time_point now = now_();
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
    const State at = state();
    // The input before it is the newest no more: what changed since it arrived is its change,
    // and one that changed nothing and showed nothing is done with.
    if (!waiting_.empty() && !waiting_.back().end) {
        Waiting& before = waiting_.back();
        before.end = at;
        if (!before.shown && !made_change(before)) {
            write_unchanged(before.type);
            waiting_.pop_back();
        }
    }
    while (!waiting_.empty() && now - waiting_.front().arrived > longest_wait) {
        const Waiting& w = waiting_.front();
        if (w.shown)
            settle(w);
        else if (!made_change(w))
            write_unchanged(w.type);
        waiting_.pop_front();
    }
    waiting_.push_back({e->type(), now, at, canvas_.view.transform, std::nullopt});
    return false;
}

InputLatency::State InputLatency::state() const {
    const view::ViewAnimation& a = canvas_.view.animation;
    return {canvas_.content_generation, canvas_.live_epoch,
            a.kind == view::ViewAnimationKind::idle ? canvas_.view.transform : a.to};
}

std::size_t InputLatency::unsettled() const {
    std::size_t n = 0;
    for (const Waiting& w : waiting_) n += w.shown || made_change(w);
    return n;
}

void InputLatency::frame_painted(const view::CanvasFrame& frame, bool complete) {
    const Clock::time_point now = now_();
    // Whether this paint shows anything other than the one before: another view, or other
    // pixels somewhere (a tile image that takes another's place may hold the same ones). Frames
    // list their tiles in one order. An input's change shows in any other pixel; once shown,
    // its screen goes on changing only by what looks different.
    const view::ViewTransform& view = canvas_.view.transform;
    bool changed = !(view == last_view_) || frame.draws.size() != last_draws_.size();
    bool looks_changed = changed;
    for (std::size_t i = 0; i < frame.draws.size() && !looks_changed; ++i) {
        const view::TileDraw& d = frame.draws[i];
        if (!(d.rect == last_draws_[i].rect)) {
            changed = looks_changed = true;
        } else if (!same_pixels(d.image, last_draws_[i].image, 0)) {
            changed = true;
            looks_changed = !same_pixels(d.image, last_draws_[i].image, alike_levels);
        }
    }
    last_draws_ = frame.draws;
    last_view_ = view;
    last_whole_ = complete && !frame.wants_another_frame;
    last_complete_ = complete;
    last_generation_ = frame.newest_generation;
    last_live_epoch_ = frame.live_epoch;
    const State now_state = state();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Waiting& w = *it;
        if (w.shown) {
            // Another input changed something since: what the screen shows from now on may be
            // its change.
            if (w.end && !(now_state == *w.end)) {
                settle(w);
                it = waiting_.erase(it);
                continue;
            }
            if (looks_changed) w.last_change = now;
            ++it;
            continue;
        }
        const State end = end_of(w);
        const bool new_picture = end.generation != w.at.generation;
        const bool new_live = end.live_epoch != w.at.live_epoch;
        const bool new_view = !(end.aim == w.at.aim);
        if (!new_picture && !new_live && !new_view) {
            ++it;
            continue;
        }
        // A turn, a zoom or a pan from the tiles cached shows no newer picture: the view moved
        // (a frame without a tile of the picture in it shows no change of it).
        const bool shows = (new_picture && frame.newest_generation > w.at.generation) ||
                           (new_live && frame.live_epoch > w.at.live_epoch) ||
                           (new_view && !(view == w.view) && !frame.draws.empty());
        if (shows && changed) {
            w.shown = true;
            w.last_change = now;
            if (samples_.size() == most_samples) samples_.pop_front(), ++popped_;
            w.sample = popped_ + samples_.size();
            samples_.push_back({w.type, ms_between(w.arrived, now), -1});
            ++it;
            continue;
        }
        if (!changed && drew_unchanged(w, now)) {
            write_unchanged(w.type);
            it = waiting_.erase(it);
            continue;
        }
        ++it;
    }
    // Started, not started over: paints that keep coming with nothing new (a window repainted
    // on and on) would otherwise put the look off for ever, and no input would settle. The look
    // goes on while something is still changing.
    if ((changed || !waiting_.empty()) && !quiet_->isActive()) quiet_->start();
}

bool InputLatency::drew_unchanged(const Waiting& w, Clock::time_point now) const {
    // While it is the newest input, more may come of it for a while.
    if (!w.end && now - w.arrived < quiet_period) return false;
    // Everything it changed is drawn, and the screen stayed as before: it changed nothing that
    // shows (a newer generation of tiles drawn with their old pixels, a dab on pixels the stroke
    // covered already).
    const State end = end_of(w);
    return (end.generation == w.at.generation ||
            (last_complete_ && last_generation_ >= end.generation)) &&
           (end.live_epoch == w.at.live_epoch || last_live_epoch_ >= end.live_epoch) &&
           (end.aim == w.at.aim || (last_view_ == end.aim && last_whole_));
}

void InputLatency::look_quiet() {
    const Clock::time_point now = now_();
    bool open = false;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!it->shown && made_change(*it) && drew_unchanged(*it, now)) {
            write_unchanged(it->type);
            it = waiting_.erase(it);
            continue;
        }
        // A view that never comes whole (its tiles failing) settles all the same, later.
        const auto still = now - it->last_change;
        if (it->shown && ((last_whole_ && still >= quiet_period) || still >= longest_wait)) {
            settle(*it);
            it = waiting_.erase(it);
        } else {
            open = open || it->shown || made_change(*it);
            ++it;
        }
    }
    if (open) quiet_->start();
}

void InputLatency::settle(const Waiting& w) {
    if (w.sample < popped_) return;
    Sample& s = samples_[std::size_t(w.sample - popped_)];
    s.settled_ms = ms_between(w.arrived, w.last_change);
    write(s);
}

void InputLatency::write_unchanged(QEvent::Type type) {
    ++unchanged_;
    if (log_path_.empty()) return;
    if (std::FILE* f = std::fopen((log_path_ + ".unchanged").c_str(), "a")) {
        std::fprintf(f, "%d\n", int(type));
        std::fclose(f);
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
