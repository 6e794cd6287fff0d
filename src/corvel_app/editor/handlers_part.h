#pragma once
// What the handlers keep between calls: the navigator drag and the play jobs. The hub builds it
// and hands it out as a part; only its operations write it. UI thread only; Qt-free.
#include <memory>
#include <utility>

namespace corvel_app::editor {

class HandlersPart {
  public:
    // On while a left-button drag that began on the navigator goes on
    // (editor/handlers/navigator_handlers.h).
    bool navigator_dragging() const { return navigator_drag_; }
    void start_navigator_drag() { navigator_drag_ = true; }
    void end_navigator_drag() { navigator_drag_ = false; }

    // The play jobs (editor/handlers/history_handlers.cpp): `make` builds them at the first
    // play, and every later play takes the same ones. `Jobs` is the type `make` returns.
    template <class Jobs, class Make>
    Jobs& play_jobs(Make&& make) {
        if (!play_jobs_) play_jobs_ = std::forward<Make>(make)();
        return *std::static_pointer_cast<Jobs>(play_jobs_);
    }

  private:
    bool navigator_drag_ = false;
    std::shared_ptr<void> play_jobs_;
};

}  // namespace corvel_app::editor
