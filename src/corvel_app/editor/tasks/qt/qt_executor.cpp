/*
 * Hands tasks to the common background queue, or to the application object's thread through its
 * event loop. Foreground tasks are queued even when the caller is on that thread already, so they
 * run after the caller has returned to the loop and not inside the call.
 */
#include "corvel_app/editor/tasks/qt/qt_executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "common/pool.h"

namespace corvel_app::editor::tasks::qt {
namespace {

class QtExecutor final : public StepExecutor {
  public:
    void background(std::function<void()> task) override {
        common::spawn_background(std::move(task));
    }
    void background_low(std::function<void()> task) override {
        common::spawn_background(std::move(task), common::Priority::background);
    }
    void background_idle(std::function<void()> task) override {
        common::spawn_background(std::move(task), common::Priority::background,
                                 common::Start::after_roads);
    }
    void foreground(std::function<void()> task) override {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
    void foreground_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        // Timers belong to the UI thread: a call from elsewhere is posted there first.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // The delay counts from the moment the event loop runs this lambda. With `app` as context,
        // the timer's task is dropped if the application object goes first.
        QMetaObject::invokeMethod(
            app, [app, delay, task = std::move(task)] { QTimer::singleShot(delay, app, task); },
            Qt::QueuedConnection);
    }
};

}  // namespace

StepExecutor& app_executor() {
    // The static is a pointer, so no destructor runs at exit; C++ makes its first initialisation
    // safe across threads.
    static auto* executor = new QtExecutor;
    return *executor;
}

}  // namespace corvel_app::editor::tasks::qt
