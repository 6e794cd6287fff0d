/*
 * Carries pen input from Qt's event delivery to whoever drains the queue. PenHook filters its
 * window's tablet events, pen_sample_from_event converts each one, and the result goes into a
 * PenQueue shared through a shared_ptr. Pushing and taking hold the same mutex, so they may run on
 * different threads.
 */
#include "shell/qt/pen_input.h"

#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <algorithm>

namespace shell::qt {

void PenQueue::push(const PenSample& s) {
    std::lock_guard lock(mutex_);
    if (ring_.size() >= pen_queue_capacity) ring_.pop_front();
    ring_.push_back(s);
}

std::vector<PenSample> PenQueue::take() {
    std::lock_guard lock(mutex_);
    std::vector<PenSample> out;
    out.reserve(std::max<std::size_t>(4, ring_.size()));
    out.assign(ring_.begin(), ring_.end());
    ring_.clear();
    return out;
}

std::size_t PenQueue::size() const {
    std::lock_guard lock(mutex_);
    return ring_.size();
}

std::vector<PenSample> pen_take_samples(PenQueue& q) {
    return q.take();
}

bool pen_sample_from_event(const QTabletEvent& e, PenSample& out) {
    switch (e.type()) {
        case QEvent::TabletPress:
            out.phase = PenPhase::down;
            break;
        case QEvent::TabletMove:
            out.phase = PenPhase::move;
            break;
        case QEvent::TabletRelease:
            out.phase = PenPhase::up;
            break;
        default:
            return false;
    }
    // The phase has already been written by now, so out is meaningful only when the function
    // returns true.
    if (e.pointerType() == QPointingDevice::PointerType::Finger) return false;
    const QPointF p = e.position();
    out.x = float(p.x());
    out.y = float(p.y());
    // A tilt of 45 degrees becomes 0.5.
    out.tilt_x = std::clamp(float(e.xTilt()) / 90.0f, -1.0f, 1.0f);
    out.tilt_y = std::clamp(float(e.yTilt()) / 90.0f, -1.0f, 1.0f);
    // Qt's time stamp is a 64-bit millisecond count.
    out.time = double(e.timestamp()) / 1000.0;
    out.pressure = std::clamp(float(e.pressure()), 0.0f, 1.0f);
    out.rotation = float(e.rotation());
    out.eraser = e.pointerType() == QPointingDevice::PointerType::Eraser;
    return true;
}

PenHook::PenHook(QWidget* window, std::shared_ptr<PenQueue> queue)
    : QObject(window), window_(window), queue_(std::move(queue)) {
    // The filter sees events only while installed on the window itself. The queue must not be
    // null, as eventFilter uses it unchecked.
    if (window_) window_->installEventFilter(this);
}

PenHook::~PenHook() {
    // The window is also the QObject parent, so it may be the one deleting this hook; window_ is
    // null by then and the call is skipped.
    if (window_) window_->removeEventFilter(this);
}

bool PenHook::eventFilter(QObject*, QEvent* e) {
    const auto t = e->type();
    if (t == QEvent::TabletPress || t == QEvent::TabletMove || t == QEvent::TabletRelease) {
        PenSample s;
        if (pen_sample_from_event(*static_cast<QTabletEvent*>(e), s)) queue_->push(s);
        // Left unaccepted so Qt still delivers the matching mouse events.
        e->ignore();
    }
    return false;
}

}  // namespace shell::qt
