#pragma once
// The one toast of the application: showing replaces, a timed toast closes itself its duration
// (8 s unless it says otherwise) after it was shown unless a newer one took its place, a sticky
// one stays until closed. The timer is
// handed to a scheduler so tests run it on a fake clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

struct ToastAction {
    std::string label;
    // Shared: copies call the same target.
    std::shared_ptr<const std::function<void()>> callback;
};

inline constexpr std::chrono::milliseconds toast_timeout{8000};

struct Toast {
    std::string text;
    std::optional<ToastAction> action;
    bool sticky = false;
    // How long a timed toast stays; none above zero counts as the usual 8 s.
    std::chrono::milliseconds duration = toast_timeout;
};

class ToastState {
  public:
    // Runs `fn` once after `delay` on the UI thread.
    using Scheduler =
        std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

    ToastState(Scheduler scheduler, std::function<void()> redraw)
        : scheduler_(std::move(scheduler)), redraw_(std::move(redraw)) {}

    std::uint64_t last_id() const { return last_id_; }
    const std::optional<Toast>& current() const { return current_; }

    // Returns the new toast's id.
    std::uint64_t show(Toast t);
    // Closes the current toast; nothing (no redraw) when none is shown.
    void dismiss();
    // Closes the toast `id` (from show) while it is still the one shown; a newer one stays.
    void close(std::uint64_t id);
    // The action button: closes first, so a callback that shows a toast keeps it on screen.
    void activate_action();

  private:
    Scheduler scheduler_;
    std::function<void()> redraw_;
    std::uint64_t last_id_ = 0;
    std::optional<Toast> current_;
    // The timers outlive nothing: they check a weak handle of this flag.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The entrance animation's easing: cubic Bezier (0.2, 0) (0, 1), found by 24 bisection steps.
double toast_ease(double progress);
// Duration of the entrance: 160 ms, 80 ms with reduced motion.
inline std::chrono::milliseconds toast_entrance(bool reduced_motion) {
    return std::chrono::milliseconds(reduced_motion ? 80 : 160);
}

}  // namespace ui
