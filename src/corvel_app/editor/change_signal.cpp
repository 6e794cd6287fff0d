#include "corvel_app/editor/change_signal.h"

#include <algorithm>

namespace corvel_app::editor {

ChangeSignal::Token ChangeSignal::subscribe(Listener listener) {
    auto held = std::make_shared<Listener>(std::move(listener));
    // Tokens already dropped leave their slots here; they go when a new listener comes.
    std::erase_if(listeners_, [](const std::weak_ptr<Listener>& w) { return w.expired(); });
    listeners_.push_back(held);
    return held;
}

Change Change::joined(const Change& o) const {
    Change out{kinds | o.kinds, std::nullopt};
    const bool mine = kinds.has(ChangeKind::picture), theirs = o.kinds.has(ChangeKind::picture);
    if (mine && theirs) {
        if (picture_rect && o.picture_rect)
            out.picture_rect = picture_rect->united(*o.picture_rect);
    } else if (mine) {
        out.picture_rect = picture_rect;
    } else if (theirs) {
        out.picture_rect = o.picture_rect;
    }
    return out;
}

void ChangeSignal::announce(const Change& change) {
    if (change.kinds.empty()) return;
    if (holds_ > 0) {
        kept_ = kept_ ? kept_->joined(change) : change;
        return;
    }
    call_listeners(change);
}

ChangeSignal::Hold ChangeSignal::hold() {
    ++holds_;
    return Hold(this);
}

ChangeSignal::Hold::~Hold() {
    if (!signal_ || --signal_->holds_ > 0) return;
    if (std::optional<Change> kept = std::exchange(signal_->kept_, std::nullopt))
        signal_->call_listeners(*kept);
}

void ChangeSignal::call_listeners(const Change& change) {
    // A listener may subscribe or drop a token (its own or another's) while it runs: the walk
    // goes over the listeners of the moment and asks each slot again just before its call.
    const std::vector<std::weak_ptr<Listener>> now = listeners_;
    for (const std::weak_ptr<Listener>& w : now)
        if (std::shared_ptr<Listener> l = w.lock()) (*l)(change);
}

std::size_t ChangeSignal::listener_count() const {
    return std::size_t(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [](const std::weak_ptr<Listener>& w) { return !w.expired(); }));
}

}  // namespace corvel_app::editor
