#pragma once
// What the editor asks of the world around it besides the canvas, the prompt and the files
// (editor/files.h): the clipboard, where work runs, the clocks, toasts, the preferences and
// repeating timers.
// Each is a small abstract port; the program fills them with Qt (editor/qt), the tests with
// fakes that answer when the test says so.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/preferences.h"

namespace corvel_app::editor {

// ---- clipboard ----

struct ClipboardContent {
    std::optional<std::vector<std::uint8_t>> picture;  // the first picture, as encoded bytes
    std::vector<std::filesystem::path> files;          // the first list of file paths
};
class ClipboardPort {
  public:
    virtual ~ClipboardPort() = default;
    virtual void put_png(std::vector<std::uint8_t> bytes) = 0;
    virtual ClipboardContent read() const = 0;
};

// ---- where work runs ----

// A background thread of its own queue (never a slot of the per-tile worker pool), and the UI
// thread's queue, now or after a delay. `background` is for work the user waits to see (a file
// opening, an operation); `background_low` for work nobody waits on (a preview's full run behind
// its first look), which yields the processors to the former; `background_idle` for low work
// that also waits to start until the window's interactive work in flight has ended (thumbnails,
// the autosave journal).
class ExecutorPort {
  public:
    virtual ~ExecutorPort() = default;
    virtual void background(std::function<void()> task) = 0;
    virtual void background_low(std::function<void()> task) { background(std::move(task)); }
    virtual void background_idle(std::function<void()> task) { background_low(std::move(task)); }
    virtual void foreground(std::function<void()> task) = 0;
    virtual void foreground_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// ---- clocks ----

class ClockPort {
  public:
    virtual ~ClockPort() = default;
    // The monotonic clock the tabs' change times and the coalescing use.
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t wall_seconds() const = 0;
};
// The machine's clocks.
ClockPort& system_clock();

// ---- toasts ----

// Confirmations and progress texts ("Applying {step}…", "Exported {name}.") go after this.
inline constexpr std::chrono::milliseconds timed_toast_duration{8000};

struct ToastRequest {
    std::string text;
    bool sticky = false;  // refusals and failures stay until replaced or closed
    std::string action_label;
    std::function<void()> action;
    std::chrono::milliseconds duration = timed_toast_duration;  // when not sticky
};
// A toast without an action that goes by itself after `duration`.
inline ToastRequest timed_toast(std::string text,
                                std::chrono::milliseconds duration = timed_toast_duration) {
    return ToastRequest{std::move(text), false, {}, {}, duration};
}
class ToastPort {
  public:
    virtual ~ToastPort() = default;
    // Returns an id for close (0 when the port keeps none).
    virtual std::uint64_t show(ToastRequest toast) = 0;
    // Takes the toast `id` away while it is still the one on screen; a newer toast stays.
    virtual void close(std::uint64_t id) { (void)id; }
};

// ---- preferences ----

// Dropping it ends the subscription.
using Subscription = std::shared_ptr<void>;
class PreferencesPort {
  public:
    virtual ~PreferencesPort() = default;
    // A copy of the record; the defaults when none is loaded.
    virtual shell::Preferences read() const = 0;
    // `changed` runs after every applied change of the preferences while the subscription
    // lives.
    virtual Subscription observe(std::function<void()> changed) = 0;
};

// ---- timers ----

// Dropping it stops the timer.
using TimerHandle = std::shared_ptr<void>;
class TimerPort {
  public:
    virtual ~TimerPort() = default;
    // Calls `tick` on the UI thread every `period` until the handle goes.
    virtual TimerHandle start_repeating(std::chrono::milliseconds period,
                                        std::function<void()> tick) = 0;
};

}  // namespace corvel_app::editor
