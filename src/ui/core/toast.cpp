/*
 * Keeps at most one toast and numbers each one shown, so that a timer or caller holding an older
 * number cannot close its successor. Closing ends in dismiss(), which redraws only if a toast was
 * there; toast_ease does not touch that state.
 */
#include "ui/core/toast.h"

#include <algorithm>

namespace ui {

std::uint64_t ToastState::show(Toast t) {
    ++last_id_;
    const bool sticky = t.sticky;
    const std::chrono::milliseconds after =
        t.duration > std::chrono::milliseconds::zero() ? t.duration : toast_timeout;
    current_ = std::move(t);
    const std::uint64_t id = last_id_;
    if (redraw_) redraw_();
    if (!sticky && scheduler_) {
        std::weak_ptr<int> alive = alive_;
        scheduler_(after, [this, alive, id] {
            if (alive.expired()) return;
            if (last_id_ == id) dismiss();
        });
    }
    return id;
}

void ToastState::dismiss() {
    if (!current_) return;
    current_.reset();
    if (redraw_) redraw_();
}

void ToastState::close(std::uint64_t id) {
    if (id == last_id_) dismiss();
}

void ToastState::activate_action() {
    if (!current_ || !current_->action) return;
    // Copied first, since dismiss() destroys the toast that holds this handle.
    auto cb = current_->action->callback;
    dismiss();
    if (cb && *cb) (*cb)();
}

double toast_ease(double p) {
    p = std::clamp(p, 0.0, 1.0);
    auto x = [](double t) { return 3 * (1 - t) * (1 - t) * t * 0.2 + t * t * t; };
    double lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        // x rises steadily with t, so halving the interval 24 times pins t to within about 6e-8.
        const double mid = (lo + hi) / 2;
        if (x(mid) < p)
            lo = mid;
        else
            hi = mid;
    }
    const double t = (lo + hi) / 2;
    return 3 * (1 - t) * t * t + t * t * t;
}

}  // namespace ui
