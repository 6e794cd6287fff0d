#include "corvel_app/editor/qt/timers.h"

#include <QCoreApplication>
#include <QTimer>

namespace corvel_app::editor::qt {

TimerHandle QtTimers::start_repeating(std::chrono::milliseconds period,
                                      std::function<void()> tick) {
    auto* timer = new QTimer();
    // Coarse timers may drift by 5 %, which neither the autosave check nor the dashes notice,
    // and they let the machine sleep longer between ticks.
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(period);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
    timer->start();
    // deleteLater: a tick may be the one dropping the last handle. Without an application
    // (an editor outliving the event loop at exit) nothing would ever delete it later.
    return TimerHandle(static_cast<void*>(timer), [](void* t) {
        auto* timer = static_cast<QTimer*>(t);
        timer->stop();
        if (QCoreApplication::instance())
            timer->deleteLater();
        else
            delete timer;
    });
}

}  // namespace corvel_app::editor::qt
