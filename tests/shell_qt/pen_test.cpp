/*
 * Sends hand-built tablet events to a widget and checks the samples that a hook on that widget
 * leaves in a queue. The hook and the test share the queue through a shared pointer, so the test
 * can drain it or look at its reference count after the hook is gone. The queue is also tested
 * alone for its size limit.
 */
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <memory>

#include "qt_app.h"
#include "shell/qt/pen_input.h"

namespace pen_test {

using namespace shell::qt;

namespace {
const QPointingDevice* pen_device(QPointingDevice::PointerType type) {
    // Kept to the end of the process: Qt's device registry outlives static destructors.
    static auto* pen = new QPointingDevice(
        "test pen", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
            QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
            QInputDevice::Capability::Rotation,
        1, 3);
    // Announces neither tilt nor rotation, so the event sent with it carries zeros for both.
    static auto* eraser = new QPointingDevice(
        "test eraser", 2, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return type == QPointingDevice::PointerType::Eraser ? eraser : pen;
}

// Counts the tablet events that still reach the widget with the hook in place.
struct Recorder : QWidget {
    int tablet_events = 0;
    void tabletEvent(QTabletEvent* e) override {
        ++tablet_events;
        // Events start out accepted, so without this the acceptance check in the test would fail
        // even if the hook consumed nothing.
        e->ignore();
    }
};

std::unique_ptr<QTabletEvent> tablet(
    QEvent::Type t, QPointF pos, qreal pressure, float xtilt, float ytilt, qreal rotation,
    quint64 ms, QPointingDevice::PointerType type = QPointingDevice::PointerType::Pen) {
    // A move names no changed button but keeps the left one held; a release names the left one and
    // holds none.
    auto e = std::make_unique<QTabletEvent>(
        t, pen_device(type), pos, pos, pressure, xtilt, ytilt, 0, rotation, 0, Qt::NoModifier,
        t == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
        t == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    // Milliseconds here, seconds in the sample: 1016 comes out as 1.016.
    e->setTimestamp(ms);
    return e;
}
}  // namespace

TEST(PenInput, TabletSequenceBecomesSamples) {
    test_support::qt_app();
    Recorder w;
    auto q = std::make_shared<PenQueue>();
    // Declared after the widget, so it is destroyed first and the widget never tries to delete a
    // hook on the stack.
    PenHook hook(&w, q);
    auto down = tablet(QEvent::TabletPress, {300, 150}, 0.25, 45, -90, 30, 1000);
    auto move = tablet(QEvent::TabletMove, {301, 151}, 1.0, -120, 10, 359, 1016);
    auto up = tablet(QEvent::TabletRelease, {302, 152}, 0.0, 0, 0, 0, 1032,
                     QPointingDevice::PointerType::Eraser);
    for (QTabletEvent* e : {down.get(), move.get(), up.get()}) {
        QCoreApplication::sendEvent(&w, e);
        // Never consumed: the widget saw it, and it stays unaccepted so mouse events follow.
        EXPECT_FALSE(e->isAccepted());
    }
    EXPECT_EQ(w.tablet_events, 3);
    const auto s = pen_take_samples(*q);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].phase, PenPhase::down);
    EXPECT_EQ(s[1].phase, PenPhase::move);
    EXPECT_EQ(s[2].phase, PenPhase::up);
    EXPECT_FLOAT_EQ(s[0].x, 300);
    EXPECT_FLOAT_EQ(s[0].y, 150);
    EXPECT_FLOAT_EQ(s[0].pressure, 0.25f);
    // Tilt is degrees divided by 90: 45 gives 0.5 and -90 gives -1.
    EXPECT_FLOAT_EQ(s[0].tilt_x, 0.5f);
    EXPECT_FLOAT_EQ(s[0].tilt_y, -1.0f);
    EXPECT_FLOAT_EQ(s[1].tilt_x, -1.0f);  // beyond 90 degrees is clamped
    EXPECT_FLOAT_EQ(s[1].pressure, 1.0f);
    EXPECT_FLOAT_EQ(s[1].rotation, 359.0f);
    EXPECT_DOUBLE_EQ(s[1].time, 1.016);
    EXPECT_FALSE(s[1].eraser);
    EXPECT_TRUE(s[2].eraser);
    EXPECT_TRUE(pen_take_samples(*q).empty());
}

TEST(PenInput, QueueKeepsTheNewest1024) {
    PenQueue q;
    // Times 0 to 1024 are one more than the queue holds, so only the first sample, time 0, is
    // dropped.
    for (int i = 0; i < 1025; ++i) {
        PenSample s;
        s.time = i;
        q.push(s);
    }
    EXPECT_EQ(q.size(), 1024u);
    const auto all = q.take();
    ASSERT_EQ(all.size(), 1024u);
    EXPECT_EQ(all.front().time, 1.0);
    EXPECT_EQ(all.back().time, 1024.0);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_TRUE(q.take().empty());
}

TEST(PenInput, OtherEventsAndADeadWindow) {
    test_support::qt_app();
    auto q = std::make_shared<PenQueue>();
    {
        auto* w = new Recorder;
        new PenHook(w, q);  // owned by the window
        // A plain mouse press must leave no sample.
        QMouseEvent m(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &m);
        EXPECT_EQ(q->size(), 0u);
        delete w;
    }
    EXPECT_EQ(q.use_count(), 1);  // the hook went with its window and let go of the queue
}

}  // namespace pen_test
