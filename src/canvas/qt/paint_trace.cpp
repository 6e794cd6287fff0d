/*
 * Times paints by delivering them itself: the single trace filters the whole application's events,
 * runs each widget's paint or sync inside the filter and writes a line once it returns. The depth
 * counter is raised around each delivery, so nested paints and the steps passed to note can be
 * told from what contains them.
 */
#include "canvas/qt/paint_trace.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <cstdlib>

namespace canvas::qt {

PaintTrace* PaintTrace::start_if_wanted() {
    // One trace for the application, however many canvases it makes.
    static PaintTrace* trace = []() -> PaintTrace* {
        const char* path = std::getenv("LUMARA_PAINT_TRACE");
        // This runs once and its answer is kept, null included, so the first call must come after
        // the application object exists.
        if (!path || !*path || !QCoreApplication::instance()) return nullptr;
        std::FILE* f = std::fopen(path, "w");
        return f ? new PaintTrace(f) : nullptr;
    }();
    return trace;
}

void PaintTrace::note(const char* what, Clock::time_point began, int count) {
    PaintTrace* t = start_if_wanted();
    if (!t) return;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::fprintf(t->out_, "%d %s %.3f %.3f %d\n", t->depth_ + 1, what, ms(began - t->begun_),
                 ms(Clock::now() - began), count);
}

PaintTrace::PaintTrace(std::FILE* out) : QObject(QCoreApplication::instance()), out_(out) {
    QCoreApplication::instance()->installEventFilter(this);
}

PaintTrace::~PaintTrace() {
    // When the application deletes this child, its instance pointer is already cleared, hence the
    // test.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    std::fclose(out_);
}

bool PaintTrace::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    const bool input = type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::Wheel;
    const bool sync = type == QEvent::UpdateRequest;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !(input || sync || type == QEvent::Paint)) return false;
    const double at = std::chrono::duration<double, std::milli>(Clock::now() - begun_).count();
    const QByteArray id = widget->objectName().toUtf8();
    const char* name = widget->metaObject()->className();
    if (input) {
        std::fprintf(out_, "0 input %.3f 0 %s %s %d\n", at, name, id.constData(), int(type));
        return false;
    }
    // The step is run here, inside the filter, to time it; the paints inside a sync come back
    // through this filter one level deeper.
    const QRect r = type == QEvent::Paint ? static_cast<QPaintEvent*>(e)->rect() : widget->rect();
    ++depth_;
    const Clock::time_point t0 = Clock::now();
    // Called through QObject, where event() is public; QWidget makes it protected. Returning true
    // below then keeps Qt from delivering the event a second time.
    static_cast<QObject*>(widget)->event(e);
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    --depth_;
    // Written after the step, so inner lines come first: a sync with one paint gives the paint at
    // depth 1, then the sync at 0.
    std::fprintf(out_, "%d %s %.3f %.3f %s %s %d %d %d %d\n", depth_, sync ? "sync" : "paint", at,
                 took, name, id.constData(), r.x(), r.y(), r.width(), r.height());
    // Flushing only at the outermost level keeps this flush out of every measured time.
    if (depth_ == 0) std::fflush(out_);
    return true;
}

}  // namespace canvas::qt
