#include "canvas/qt/canvas_widget.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "canvas/pool/render_pool.h"
#include "canvas/qt/image_maker.h"
#include "canvas/qt/input_latency.h"
#include "canvas/qt/paint_trace.h"
#include "canvas/qt/tile_draw.h"

namespace canvas::qt {

namespace {

// Called first thing as the application ends, before its windows, platform and painters go: a
// render thread that is still making a tile finishes it while Qt is whole, and none starts after.
void stop_render_pool() {
    if (pool::RenderPool* p = pool::canvas_render_pool()) p->stop();
}

}  // namespace

CanvasWidget::CanvasWidget(QWidget* parent, bool use_pool) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    canvas_.maker = std::make_shared<QtImageMaker>();
    // The render threads resample tiles with a painter. Qt makes what a painter needs on first
    // use and undoes it at exit in reverse order: made here, before the pool, it is undone only
    // after the pool's stop at exit has joined those threads.
    static const bool painter_ready =
        !resampled_tile(QImage(2, 2, QImage::Format_ARGB32_Premultiplied), QSize(1, 1)).isNull();
    (void)painter_ready;
    if (use_pool && QCoreApplication::instance()) {
        static const bool stops_with_the_application = [] {
            qAddPostRoutine(stop_render_pool);
            return true;
        }();
        (void)stops_with_the_application;
    }
    if (pool::RenderPool* p = use_pool ? pool::canvas_render_pool() : nullptr) {
        canvas_.use_pool([p](std::function<void()> job) { p->post(std::move(job)); },
                         p->thread_count(),
                         [p](std::function<void()> job) { p->post_ahead(std::move(job)); },
                         [p](std::function<void()> job) { p->post_behind(std::move(job)); });
        canvas_.post_requests_together([p](std::vector<std::function<void()>> on_screen,
                                           std::vector<std::function<void()>> behind) {
            p->post_many(std::move(on_screen), std::move(behind));
        });
        canvas_.post_help_together(
            [p](std::size_t n, const std::function<void()>& job) { p->post_ahead_copies(n, job); });
    }
    QPointer<CanvasWidget> self(this);
    // Runs on a render thread: it only posts; the widget is looked at on the UI thread.
    canvas_.results->set_notifier([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) self->results_arrived();
            },
            Qt::QueuedConnection);
    });
    if (InputLatency::wanted()) {
        const char* v = std::getenv("LUMARA_INPUT_LATENCY");
        latency_ = std::make_unique<InputLatency>(canvas_, std::strcmp(v, "1") == 0 ? "" : v);
    }
    if (PaintTrace::start_if_wanted())
        canvas_.on_step = [](const char* what, std::chrono::steady_clock::time_point began,
                             std::size_t count) { PaintTrace::note(what, began, int(count)); };
}

CanvasWidget::~CanvasWidget() {
    canvas_.results->set_notifier(nullptr);
    canvas_.drop_all_tiles();
}

void CanvasWidget::set_backdrop(QColor colour) {
    if (colour == backdrop_) return;
    backdrop_ = colour;
    update();
}

QRect CanvasWidget::view_rect_of(const view::Box& b) const {
    if (!(b.right > b.left) || !(b.bottom > b.top)) return {};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const auto& [x, y] : {std::pair{b.left, b.top}, std::pair{b.right, b.top},
                               std::pair{b.left, b.bottom}, std::pair{b.right, b.bottom}}) {
        const view::Point v = canvas_.picture_to_view_point(x, y);
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return rect();
        x0 = first ? v.x : std::min(x0, v.x), x1 = first ? v.x : std::max(x1, v.x);
        y0 = first ? v.y : std::min(y0, v.y), y1 = first ? v.y : std::max(y1, v.y);
        first = false;
    }
    // Clamped to the widget before the conversion, so a far-away box cannot overflow an int.
    const QRectF widget(rect());
    const QRectF area = QRectF(QPointF(x0 - 2, y0 - 2), QPointF(x1 + 2, y1 + 2)) & widget;
    if (area.isEmpty()) return {};
    return area.toAlignedRect();
}

void CanvasWidget::update_picture_area(const view::Box& picture) {
    const QRect r = view_rect_of(picture);
    if (!r.isEmpty()) update(r);
}

void CanvasWidget::results_arrived() {
    if (canvas_.take_results_shown()) update();
}

void CanvasWidget::write_bounds() {
    const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint(0, 0);
    const view::CanvasBounds b{float(origin.x()), float(origin.y()), float(width()),
                               float(height())};
    if (*canvas_.bounds != b) {
        *canvas_.bounds = b;
        update();
    }
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    write_bounds();
}

void CanvasWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    unfinished_.reset();
}

// Only a frame waiting for tiles in flight on the render pool holds background work back: not a
// frame waiting for a result of background work itself (a preview's full run behind its first
// look, a stroke's full-size end), which must not hold that work, nor the pool's prefetch once the
// frame is whole. A frame that stays unfinished holds nothing back for long.
void CanvasWidget::hold_background_while_unfinished() {
    const auto now = std::chrono::steady_clock::now();
    if (canvas_.last_frame_complete() || canvas_.pending.empty()) {
        unfinished_.reset();
        held_too_long_ = false;
    } else if (!unfinished_ && !held_too_long_) {
        unfinished_.emplace();
        unfinished_since_ = now;
    } else if (unfinished_ && now - unfinished_since_ > std::chrono::seconds(2)) {
        unfinished_.reset();
        held_too_long_ = true;
    }
}

void CanvasWidget::tell_shown_whole() {
    const std::uint64_t g = canvas_.last_frame_generation();
    if (!shown_whole || !canvas_.last_frame_complete() || g == told_whole_) return;
    told_whole_ = g;
    // Queued on the widget itself: a widget gone by then is told nothing.
    QMetaObject::invokeMethod(
        this,
        [this, g] {
            if (shown_whole) shown_whole(g);
        },
        Qt::QueuedConnection);
}

void CanvasWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    write_bounds();
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
    ++paints_;
    if (!*canvas_.bounds) write_bounds();
    auto t0 = std::chrono::steady_clock::now();
    if (before_frame) before_frame();
    PaintTrace::note("before-frame", t0, 0);
    t0 = std::chrono::steady_clock::now();
    const view::CanvasFrame frame = canvas_.prepare_frame(devicePixelRatioF(), view::mono_now());
    PaintTrace::note("prepare", t0, int(frame.draws.size()));
    t0 = std::chrono::steady_clock::now();
    QPainter p(this);
    // Tiles shown smaller than their level are resampled smoothly; at their own size they are
    // drawn as they are.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A band's repaint (the marching ants) draws only the tiles under the band; the painter is
    // clipped to it, so the backdrop goes only where the band has no opaque tile.
    const QRectF asked = e ? QRectF(e->rect()) : QRectF(rect());
    scaled_.draw(
        p, frame.draws, asked,
        [this](std::size_t n, const std::function<void(std::size_t)>& job) {
            canvas_.run_side_by_side(n, job);
        },
        &backdrop_);
    last_tiles_ = frame.draws.size();
    PaintTrace::note("draw", t0, int(scaled_.made_last()));
    t0 = std::chrono::steady_clock::now();
    p.setClipRect(rect());
    if (paint_overlays) paint_overlays(p);
    PaintTrace::note("overlays", t0, 0);
    if (latency_) {
        p.end();
        latency_->frame_painted(frame, canvas_.last_frame_complete());
    }
    hold_background_while_unfinished();
    tell_shown_whole();
    // Another frame comes on the next turn of the event loop, not from inside this paint.
    if (frame.wants_another_frame && !frame_queued_) {
        frame_queued_ = true;
        QTimer::singleShot(0, this, [this] {
            frame_queued_ = false;
            update();
        });
    }
}

}  // namespace canvas::qt
