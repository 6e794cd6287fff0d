#pragma once
// How controls, subscriptions and finished tasks reach the editor (or a sheet, a number
// field): through a handle that never keeps the target alive, and for deferred updates after
// the current event, once per event-loop turn however often they were asked for.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace corvel_app::editor::qt {

// A listener body run inside the target when it still exists; a target that has gone makes
// the call do nothing (the argument is dropped, nothing is reported).
template <class Target, class Body>
auto weak_listener(std::weak_ptr<Target> target, Body body) {
    return [target = std::move(target), body = std::move(body)](auto&&... args) {
        if (auto t = target.lock()) body(*t, std::forward<decltype(args)>(args)...);
    };
}

// Runs `body` once on the UI thread after the current event, with the target when it still
// exists. When `context` goes first the body never runs and its captures are released then.
template <class Target>
void defer_update(std::weak_ptr<Target> target, std::function<void(Target&)> body,
                  QObject* context) {
    QMetaObject::invokeMethod(
        context,
        [target = std::move(target), body = std::move(body)] {
            if (auto t = target.lock()) body(*t);
        },
        Qt::QueuedConnection);
}

// Deferred updates coalesced by key: however many times a key is asked for within one turn of
// the event loop, its body runs once, after the current event, and it is the body asked for
// last (so it sees the newest payload). Asked for again while it runs, it runs again in the
// next turn. UI thread only.
class DeferredUpdates {
  public:
    // `context` bounds the updates' lives: when it goes, pending bodies are dropped unrun.
    explicit DeferredUpdates(QObject* context);

    template <class Target>
    void after_frame(std::string key, std::weak_ptr<Target> target,
                     std::function<void(Target&)> body) {
        request(std::move(key), [target = std::move(target), body = std::move(body)] {
            if (auto t = target.lock()) body(*t);
        });
    }
    void request(std::string key, std::function<void()> body);

    bool pending(const std::string& key) const { return state_->bodies.count(key) != 0; }

  private:
    struct State {
        std::unordered_map<std::string, std::function<void()>> bodies;
    };
    QPointer<QObject> context_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace corvel_app::editor::qt
