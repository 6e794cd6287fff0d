// Resizing a frameless window from its edges: the zones, and the resize the program does itself
// where the window system offers none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "support/widgets_test_app.h"
#include "ui/components/frame_edges.h"

namespace {

TEST(FrameEdges, ZonesAlongTheEdgesAndCornersNoneInsideOrWhileMaximised) {
    test_app();
    QWidget w;
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* edges = new ui::components::FrameEdges(&w);
    w.resize(400, 300);
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{200, 150}, {}},
        {{0, 150}, Qt::LeftEdge},
        {{5, 150}, Qt::LeftEdge},
        {{6, 150}, {}},
        {{394, 150}, Qt::RightEdge},
        {{393, 150}, {}},
        {{200, 0}, Qt::TopEdge},
        {{200, 299}, Qt::BottomEdge},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge},
        {{398, 298}, Qt::RightEdge | Qt::BottomEdge},
        {{400, 150}, {}},  // outside
        {{-1, 150}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edges->edges_at(c.at), c.edges) << c.at.x() << ", " << c.at.y();
    w.showMaximized();
    QTest::qWait(10);
    if (w.isMaximized()) {
        EXPECT_EQ(edges->edges_at({0, 150}), Qt::Edges());
    }
}

TEST(FrameEdges, ADragFromAnEdgeResizesWhereTheWindowSystemCannotAndStopsAtTheMinimum) {
    test_app();
    QWidget w;
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setMinimumSize(200, 150);
    new ui::components::FrameEdges(&w);
    auto* child = new QWidget(&w);  // presses land on what lies under the edge
    child->setGeometry(0, 0, 400, 300);
    w.setGeometry(100, 100, 400, 300);
    w.show();
    QTest::qWait(10);
    auto send = [&](QEvent::Type t, QPoint local, Qt::MouseButtons buttons) {
        const QPoint global = w.mapToGlobal(local);
        QMouseEvent e(t, QPointF(local), QPointF(global),
                      t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(child, &e);
    };
    const QRect start = w.geometry();
    // The right edge: 50 px wider.
    send(QEvent::MouseButtonPress, {398, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {448, 150}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {448, 150}, Qt::NoButton);
    EXPECT_EQ(w.geometry(), start.adjusted(0, 0, 50, 0));
    // The top-left corner pulled far in: the left and top edges stop at the minimum size.
    const QRect wide = w.geometry();
    send(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
    const QPoint far = w.mapFromGlobal(wide.topLeft() + QPoint(1000, 1000));
    send(QEvent::MouseMove, far, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, far, Qt::NoButton);
    EXPECT_EQ(w.geometry().bottomRight(), wide.bottomRight());
    EXPECT_EQ(w.geometry().size(), QSize(200, 150));
    // A press inside starts nothing.
    const QRect kept = w.geometry();
    send(QEvent::MouseButtonPress, {100, 75}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 75}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {150, 75}, Qt::NoButton);
    EXPECT_EQ(w.geometry(), kept);
}

}  // namespace
