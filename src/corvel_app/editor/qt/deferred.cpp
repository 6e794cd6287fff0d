#include "corvel_app/editor/qt/deferred.h"

namespace corvel_app::editor::qt {

DeferredUpdates::DeferredUpdates(QObject* context) : context_(context) {
    if (!context) return;
    // Qt drops the queued calls of a destroyed context; the payloads they would have run go
    // with them.
    std::weak_ptr<State> weak = state_;
    QObject::connect(context, &QObject::destroyed, [weak] {
        if (auto state = weak.lock()) state->bodies.clear();
    });
}

void DeferredUpdates::request(std::string key, std::function<void()> body) {
    if (!context_) return;
    auto& bodies = state_->bodies;
    if (auto it = bodies.find(key); it != bodies.end()) {
        it->second = std::move(body);  // the turn's run is already queued
        return;
    }
    bodies.emplace(key, std::move(body));
    std::weak_ptr<State> weak = state_;
    QMetaObject::invokeMethod(
        context_.data(),
        [weak, key = std::move(key)] {
            auto state = weak.lock();
            if (!state) return;
            auto node = state->bodies.extract(key);
            if (node.empty()) return;
            // Taken out first: the body may ask for its key again, which queues a new run.
            std::function<void()> run = std::move(node.mapped());
            run();
        },
        Qt::QueuedConnection);
}

}  // namespace corvel_app::editor::qt
