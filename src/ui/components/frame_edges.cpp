/*
 * Watches mouse moves, presses and releases across the application and turns those near one
 * window's edges into cursor changes and resizes. `edges_at` sorts a point into edge flags;
 * `eventFilter` acts on them: it first carries on a resize of its own while `manual_` holds edges,
 * then sets the cursor, then starts a resize on a left press. The press point and the geometry
 * stored with it stay fixed through such a resize, and each move is worked out from them.
 */
#include "ui/components/frame_edges.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui::components {

namespace {

// Expects at least one edge, since an empty set would give the vertical cursor. Top left and
// bottom right share one diagonal, the other two corners the opposite one.
Qt::CursorShape cursor_for(Qt::Edges e) {
    const bool h = e & (Qt::LeftEdge | Qt::RightEdge), v = e & (Qt::TopEdge | Qt::BottomEdge);
    if (h && v)
        return ((e & Qt::LeftEdge) && (e & Qt::TopEdge)) ||
                       ((e & Qt::RightEdge) && (e & Qt::BottomEdge))
                   ? Qt::SizeFDiagCursor
                   : Qt::SizeBDiagCursor;
    return h ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

FrameEdges::FrameEdges(QWidget* window) : QObject(window), window_(window) {
    // Presses near the edges reach the window before the widgets under them.
    qApp->installEventFilter(this);
}

Qt::Edges FrameEdges::edges_at(QPoint p) const {
    Qt::Edges e;
    const QWidget* w = window_;
    if (w->isMaximized() || w->isFullScreen()) return e;
    // A point outside has no edges; without this test an x below 0 would count as the left edge.
    if (p.x() < 0 || p.y() < 0 || p.x() >= w->width() || p.y() >= w->height()) return e;
    if (p.x() < zone) e |= Qt::LeftEdge;
    if (p.x() >= w->width() - zone) e |= Qt::RightEdge;
    if (p.y() < zone) e |= Qt::TopEdge;
    if (p.y() >= w->height() - zone) e |= Qt::BottomEdge;
    return e;
}

bool FrameEdges::eventFilter(QObject* watched, QEvent* e) {
    const auto t = e->type();
    if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint global = me->globalPosition().toPoint();
    if (manual_) {
        if (t == QEvent::MouseButtonRelease) {
            manual_ = {};
            return true;
        }
        if (t == QEvent::MouseMove) {
            QRect g = geometry_at_press_;
            const QPoint d = global - press_global_;
            // The left edge stops where the minimum width is reached, so the right edge stays put:
            // with right 299 and a minimum of 100, left goes no further than 200, a width of 100.
            if (manual_ & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + d.x(), g.right() - window_->minimumWidth() + 1));
            if (manual_ & Qt::RightEdge) g.setRight(g.right() + d.x());
            if (manual_ & Qt::TopEdge)
                g.setTop(std::min(g.top() + d.y(), g.bottom() - window_->minimumHeight() + 1));
            if (manual_ & Qt::BottomEdge) g.setBottom(g.bottom() + d.y());
            window_->setGeometry(g.normalized());
            return true;
        }
    }
    const Qt::Edges edges = edges_at(window_->mapFromGlobal(global));
    if (t == QEvent::MouseMove && !me->buttons()) {
        if (edges) {
            window_->setCursor(cursor_for(edges));
            cursor_set_ = true;
        } else if (cursor_set_) {
            window_->unsetCursor();
            cursor_set_ = false;
        }
    }
    if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && edges) {
        QWindow* handle = window_->windowHandle();
        // With no native handle, or when the window system declines, the moves that follow resize
        // the window through `manual_`.
        if (!(handle && handle->startSystemResize(edges))) {
            manual_ = edges;
            press_global_ = global;
            geometry_at_press_ = window_->geometry();
        }
        return true;
    }
    return false;
}

}  // namespace ui::components
